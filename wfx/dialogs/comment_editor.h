// The comment editor: a small modal dialog in which the comment of a pinned
// entry or a text block is read, and after Ctrl+E edited, then saved with
// Ctrl+S or discarded with Escape. Only the comment changes, never the text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "wfx/store/entry_store.h"

// Which entry's comment: kind 1 a pinned entry, 2 a text block.
struct CommentTarget {
    uint32_t kind = 0;
    uint32_t id = 0;
};

// The comment field of the entry inside the store and the label the title
// shows: a text block's name; a pinned entry's category, " / " and the name
// it is listed under.
struct CommentHolder {
    std::wstring* comment = nullptr;
    std::wstring label;
};

// The first text block (kind 2) or pinned entry (kind 1) with the
// identifier; nothing for another kind or when there is no such entry. The
// editor looks it up at every use, so it never holds on to a record that may
// have gone in the meantime.
std::optional<CommentHolder> findCommentHolder(EntryStore& s, const CommentTarget& target);

enum class CommentKeyAction { PassOn, EnterEditMode, Save, CloseEditor, Discard };

// What a key press in the editor does. Ctrl+E (read mode) and Ctrl+S (edit
// mode) act only with Ctrl held and Alt not: Windows reports AltGr as
// Ctrl+Alt, and AltGr+E types the euro sign on a German keyboard. Escape
// closes the editor in read mode and discards the change in edit mode.
CommentKeyAction commentKeyAction(WPARAM key, bool ctrlHeld, bool altHeld, bool editMode);

// Opens the editor, modal to `owner`, and returns when it is closed.
void showCommentEditor(HWND owner, const CommentTarget& target);
