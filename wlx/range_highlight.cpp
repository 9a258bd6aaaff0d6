/*
 * Turns a one-shot range file into a selection in the editor. The entry's file name yields an id,
 * the id a path, and the file's bytes a pair of offsets. If a step gives nothing, the caret goes
 * to the start instead.
 */
#include "wlx/range_highlight.h"

#include <richedit.h>

#include "shared/file_name_id.h"
#include "shared/plugin_paths.h"
#include "shared/win_handles.h"
#include "wlx/edit_distance.h"

namespace {
// At most 63 bytes of the file, which is deleted afterwards; nullopt when it
// cannot be opened.
std::optional<std::string> takeRangeFile(const std::wstring& path) {
    std::string bytes(63, '\0');
    DWORD read = 0;
    {
        // The handle lives only in this inner block, so it is released before the delete below.
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return std::nullopt;
        // A failed read counts as zero bytes, so the file is still deleted and an empty string
        // goes to the parser.
        if (!ReadFile(file.get(), bytes.data(), 63, &read, nullptr)) read = 0;
    }
    DeleteFileW(path.c_str());
    bytes.resize(read);
    return bytes;
}

void caretAtStart(HWND editor) {
    SendMessageW(editor, EM_SETSEL, 0, 0);
}
}  // namespace

void applyRangeHighlight(ListerWindow& record, const std::wstring& storedText) {
    if (!record.editor) return;
    const uint32_t id = idFromFileName(record.filePath);
    // Id 0 leaves the path empty, so no file is opened or deleted.
    const std::wstring path = id == 0 ? std::wstring() : rangeFilePath(id);
    const std::optional<std::string> bytes = path.empty() ? std::nullopt : takeRangeFile(path);
    const auto range = bytes ? parseRangeText(*bytes) : std::nullopt;
    if (!range) {
        caretAtStart(record.editor);
        return;
    }
    SendMessageW(record.editor, EM_SETSEL, static_cast<WPARAM>(toEditorPosition(storedText, range->first)),
                 static_cast<LPARAM>(toEditorPosition(storedText, range->second)));
    SendMessageW(record.editor, EM_SCROLLCARET, 0, 0);
}
