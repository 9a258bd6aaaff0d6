// Reading a copied text off the clipboard: the CF_UNICODETEXT block, read
// safely whatever it holds, with the program it came from. What is kept of
// it is decided by the capture chain (wfx/capture/capture_chain.h).
#pragma once
#include "shared/settings_table.h"

#include <cstddef>
#include <optional>
#include <string>

// The text of a clipboard memory block of `byteSize` bytes: the UTF-16 code
// units up to the first zero, never beyond the block (a block without a
// terminator gives all its whole code units; an odd last byte is ignored).
// A null block gives the empty string.
std::wstring textOfClipboardBlock(const void* data, size_t byteSize);
// The length textOfClipboardBlock would return, without copying.
size_t textLengthOfClipboardBlock(const void* data, size_t byteSize);

// Whether a text of `length` code units is over [history] max_chars (0 or
// below: no limit), or longer than an entry file can hold (maxEntryTextChars)
// whatever the limit.
bool exceedsMaxChars(size_t length, int maxChars);

// A copied text and the program it came from.
struct FoundText {
    std::wstring text;
    std::wstring source;      // file name of the owner's executable; may be empty
    std::wstring sourcePath;  // its full path; may be empty
};

// The clipboard's Unicode text with the clipboard owner as its source.
// Nothing when the clipboard cannot be opened or holds no text data, when its
// content is the plug-in's own write, when privacy marks keep it out (and
// [Settings] RespectClipboardExclude is on), or when the text is longer than
// [history] max_chars: such a text is not copied at all, it may be huge.
// The text may be empty.
std::optional<FoundText> findClipboardText(const TindralSettings& options);
