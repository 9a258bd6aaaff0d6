// The changes of the text blocks: a fragment appended to a draft (or a new
// draft), a block renamed, finished or reopened, a block deleted; and the
// comment of a pinned entry or a text block.
#pragma once
#include "wfx/store/store_change.h"

#include <cstdint>
#include <string>

// blankLines (clamped to 0..3) + 1 CR LF pairs.
std::wstring fragmentSeparator(int blankLines);

// Adds the text to the first draft named exactly blockName, after the
// separator of [textbaustein] separator_blank_lines, and moves the range of
// the last fragment onto it; without such a draft creates one. Writes the
// block's text file, then saves the text-block index. Refused when a new
// draft would start with an empty text (the start-up load would drop it);
// an empty fragment for an existing draft is taken. A Done result that made
// a new draft carries its identifier.
StoreChange appendFragment(EntryStore& s, const std::wstring& blockName, const std::wstring& text);

// Gives the block with the identifier the name and draft flag (renaming,
// finishing a draft, reopening a block as a draft); its text, fragments and
// range stay. Refused when another block of that draft state has the name.
StoreChange renameTextBlock(EntryStore& s, uint32_t id, const std::wstring& name, bool draft);

// Removes the block with the identifier, then its text and comment files.
StoreChange deleteTextBlock(EntryStore& s, uint32_t id);

// Sets the comment of the pinned entry (searched first) or text block with
// the identifier: only its comment file is written, an empty comment deletes
// it. NotFound when neither has the identifier.
StoreChange setComment(EntryStore& s, uint32_t id, const std::wstring& comment);
