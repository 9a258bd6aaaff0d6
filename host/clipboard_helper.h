// Clipboard writes "as another program would": the stand-in starts a copy of
// itself ("tindral_host.exe --clip ...") that owns the clipboard change, so
// the plug-in sees a foreign owner process. Plus reading the clipboard.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the helper puts on the clipboard. Lock puts nothing: the helper only
// keeps the clipboard open for holdMilliseconds, as a busy program would.
enum class ClipKind { Text, TextExcluded, Files, Dib, Bitmap, Lock };

// A registered format the helper puts beside the content, as programs mark
// secret content for clipboard monitors: with a 32-bit value (four bytes,
// little-endian) or, without one, a single zero byte.
struct ClipMark {
    std::wstring format;
    std::optional<uint32_t> value;
};

struct ClipRequest {
    ClipKind kind = ClipKind::Text;
    std::wstring text;                // Text, TextExcluded
    long long repeat = 1;             // Text: the text this many times over, made by the helper
    std::vector<std::wstring> files;  // Files
    std::wstring bitmapFile;          // Dib: a BMP file
    int width = 0, height = 0;        // Bitmap
    COLORREF color = 0;               // Bitmap
    DWORD holdMilliseconds = 0;       // the helper keeps its owner window this long after writing
                                      // (Lock: keeps the clipboard open this long)
    std::vector<ClipMark> marks;      // put beside the content (not with Lock)
};

// Starts the helper and waits (serving only sent messages) until it has
// written the clipboard (Lock: opened it). Returns an empty string on success, else the reason.
std::string writeClipboardFromHelper(const ClipRequest& request);

// The helper's side: `arguments` are those after "--clip". Returns the
// process exit code (0 written; 2 bad arguments; 3 unreadable input;
// 4 clipboard not opened; 5 a format refused; 6 no memory or bitmap).
int clipboardHelperMain(const std::vector<std::wstring>& arguments);

// The CF_UNICODETEXT text of the clipboard; nullopt with `error` set when the
// clipboard cannot be opened or holds no text.
std::optional<std::wstring> readClipboardText(HWND owner, std::string& error);
// The formats on the clipboard as "number name"; empty when it cannot be opened.
std::vector<std::string> clipboardFormatList(HWND owner);
