// Unit-test helper: replaces the clipboard's content with one raw block, as
// another program would write it (no checks on what the bytes say).
#pragma once
#include "shared/win_handles.h"

#include <windows.h>
#include <cstring>

// Empties the clipboard as `owner` and sets `size` bytes as `format`. False
// when the clipboard cannot be opened or the block is not taken.
inline bool putClipboardBlock(HWND owner, UINT format, const void* bytes, size_t size) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    bool set = false;
    if (memory) {
        {
            LockedGlobal locked(memory.get());
            if (locked.data() && size != 0) std::memcpy(locked.data(), bytes, size);
        }
        set = SetClipboardData(format, memory.get()) != nullptr;
        if (set) memory.release();  // the clipboard owns it now
    }
    CloseClipboard();
    return set;
}
