// Unit-test helpers: replace the clipboard's content with raw blocks, as
// another program would write them (no checks on what the bytes say), and the
// privacy marks such a program may put beside its content.
#pragma once
#include "shared/win_handles.h"

#include <windows.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Empties the clipboard as `owner` and sets each block (format, bytes). False
// when the clipboard cannot be opened or a block is not taken.
inline bool putClipboardBlocks(HWND owner, const std::vector<std::pair<UINT, std::string>>& blocks) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool set = true;
    for (const auto& [format, bytes] : blocks) {
        UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
        if (!memory) {
            set = false;
            continue;
        }
        {
            LockedGlobal locked(memory.get());
            if (locked.data() && !bytes.empty()) std::memcpy(locked.data(), bytes.data(), bytes.size());
        }
        if (SetClipboardData(format, memory.get()))
            memory.release();  // the clipboard owns it now
        else
            set = false;
    }
    CloseClipboard();
    return set;
}

// One block of `size` bytes as `format`.
inline bool putClipboardBlock(HWND owner, UINT format, const void* bytes, size_t size) {
    return putClipboardBlocks(owner, {{format, std::string(static_cast<const char*>(bytes), size)}});
}

inline std::string dwordBytes(DWORD value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A registered format beside the content, and whether it keeps the content
// out of the history.
struct PrivacyMarkCase {
    const char* what;
    const wchar_t* formatName;
    std::string value;
    bool keepsOut;
};

inline std::vector<PrivacyMarkCase> privacyMarkCases() {
    return {
        {"exclusion format", L"ExcludeClipboardContentFromMonitorProcessing", std::string(1, '\0'), true},
        {"viewer ignore", L"Clipboard Viewer Ignore", std::string(1, '\0'), true},
        {"history not allowed", L"CanIncludeInClipboardHistory", dwordBytes(0), true},
        {"history allowed", L"CanIncludeInClipboardHistory", dwordBytes(1), false},
        {"history value unreadable", L"CanIncludeInClipboardHistory", std::string(2, '\0'), true},
        {"cloud not allowed", L"CanUploadToCloudClipboard", dwordBytes(0), true},
        {"cloud allowed", L"CanUploadToCloudClipboard", dwordBytes(1), false},
        {"another registered format", L"Tindral test format", dwordBytes(0), false},
    };
}

// The mark's block as it goes beside the content.
inline std::pair<UINT, std::string> privacyMarkBlock(const PrivacyMarkCase& mark) {
    return {RegisterClipboardFormatW(mark.formatName), mark.value};
}
