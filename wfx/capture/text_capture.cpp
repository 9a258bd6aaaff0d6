#include "wfx/capture/text_capture.h"

#include "shared/win_handles.h"
#include "wfx/capture/clipboard_access.h"
#include "wfx/capture/source.h"
#include "wfx/store/storage.h"

#include <algorithm>

size_t textLengthOfClipboardBlock(const void* data, size_t byteSize) {
    if (!data) return 0;
    const size_t units = byteSize / sizeof(wchar_t);
    const auto* chars = static_cast<const wchar_t*>(data);
    const wchar_t* end = std::find(chars, chars + units, L'\0');
    return static_cast<size_t>(end - chars);
}

std::wstring textOfClipboardBlock(const void* data, size_t byteSize) {
    const size_t length = textLengthOfClipboardBlock(data, byteSize);
    if (length == 0) return L"";
    return std::wstring(static_cast<const wchar_t*>(data), length);
}

bool exceedsMaxChars(size_t length, int maxChars) {
    // Whatever max_chars allows, a text its entry file cannot hold would be
    // dropped at the next start.
    if (length > maxEntryTextChars) return true;
    return maxChars > 0 && length > static_cast<size_t>(maxChars);
}

namespace {
// The clipboard's text, read while it is open; false when it is not to be taken.
bool readOpenClipboardText(const TindralSettings& options, std::wstring& text) {
    OpenClipboardScope clipboard(openClipboardWithRetry(backgroundWindow()));
    if (!clipboard.opened()) return false;
    if (!claimClipboardContent()) return false;
    if (clipboardContentPrivate(options.respectClipboardExclude)) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return false;
    LockedGlobal locked(data);
    const size_t length = textLengthOfClipboardBlock(locked.data(), locked.size());
    if (exceedsMaxChars(length, options.maxChars)) return false;
    if (length > 0) text.assign(static_cast<const wchar_t*>(locked.data()), length);
    return true;
}
}  // namespace

std::optional<FoundText> findClipboardText(const TindralSettings& options) {
    FoundText found;
    if (!readOpenClipboardText(options, found.text)) return std::nullopt;
    // The owner is asked once: its name is the file name of its path, as
    // clipboardOwnerName() gives it, without a second round of process calls.
    found.sourcePath = sourceCalls().ownerPath();
    found.source = fileNameOfPath(found.sourcePath);
    return found;
}
