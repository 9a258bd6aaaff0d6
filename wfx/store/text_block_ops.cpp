/*
 * Carries out the changes of text blocks and of comments on the in-memory store and its files.
 * Each operation finds its record, checks access, then writes, with an undo armed after each step
 * that a later failure must take back. Appending either grows an existing draft or starts a new
 * one; both write the text file before the index. A comment touches no index, so it is stored by
 * its own file alone.
 */
#include "wfx/store/text_block_ops.h"

#include "wfx/core/plugin_settings.h"
#include "wfx/store/clock.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <algorithm>

namespace {

// Appends the fragment in memory first, then writes the text file and the index. One undo covers
// all fields, and it rewrites the file only when the longer text had already reached it.
StoreChange growDraft(EntryStore& s, TextBlock& draft, const std::wstring& fragment) {
    if (StoreChange refused = checkAccess(s, {Collection::TextBlocks}); !refused.done()) return refused;
    const std::wstring separator = fragmentSeparator(settings().separatorBlankLines);
    const std::wstring path = textBlockTextPath(draft.id);
    const size_t oldLength = draft.text.size();
    // A block its entry file could not hold is refused before its memory is
    // asked for: in a 32-bit process that request alone could fail.
    if (fragment.size() > maxEntryTextChars - std::min(maxEntryTextChars, oldLength + separator.size()))
        return changeFailed(ChangeStatus::WriteFailed);
    const FILETIME oldTime = draft.time;
    const uint32_t oldFragments = draft.fragments;
    const uint32_t oldStart = draft.appendStart;
    const uint32_t oldEnd = draft.appendEnd;
    // Reserved while the draft is still unchanged: a failing allocation leaves nothing to undo,
    // and the appends below need no further memory.
    draft.text.reserve(oldLength + separator.size() + fragment.size());
    bool fileWritten = false;
    UndoUnlessKept restore([&] {
        draft.text.resize(oldLength);
        draft.time = oldTime;
        draft.fragments = oldFragments;
        draft.appendStart = oldStart;
        draft.appendEnd = oldEnd;
        if (fileWritten) writeTextFile(path, draft.text);
    });
    // The range leaves out the separator and its end is exclusive: 5 characters of old text, a
    // separator of 4 and a fragment of 3 give 9 to 12.
    draft.appendStart = static_cast<uint32_t>(oldLength + separator.size());
    draft.text += separator;
    draft.text += fragment;
    draft.appendEnd = static_cast<uint32_t>(draft.text.size());
    draft.fragments += 1;
    draft.time = currentTime();
    if (!writeTextFile(path, draft.text)) return changeFailed(ChangeStatus::WriteFailed);
    fileWritten = true;
    if (!saveTextBlockIndex(s)) return changeFailed(ChangeStatus::WriteFailed);
    restore.keep();
    return changeDone();
}

StoreChange startDraft(EntryStore& s, const std::wstring& name, const std::wstring& text) {
    if (text.empty()) return changeFailed(ChangeStatus::Refused);
    if (StoreChange refused = checkAccess(s, {Collection::TextBlocks}); !refused.done()) return refused;
    const std::optional<uint32_t> id = allocateId(s);
    if (!id) return changeFailed(ChangeStatus::WriteFailed);
    TextBlock block;
    block.name = name;
    block.text = text;
    block.id = *id;
    block.time = currentTime();
    block.fragments = 1;
    block.entwurf = true;
    block.appendStart = 0;
    block.appendEnd = static_cast<uint32_t>(text.size());
    if (!writeTextFile(textBlockTextPath(*id), block.text)) return changeFailed(ChangeStatus::WriteFailed);
    // Armed once the text file exists, so a failed index save leaves no file behind for a record
    // that is not listed.
    UndoUnlessKept removeFiles([&] { deleteTextBlockFiles(*id); });
    if (!appendSaved(s, s.textbaustein, std::move(block), saveTextBlockIndex))
        return changeFailed(ChangeStatus::WriteFailed);
    removeFiles.keep();
    return changeDone(*id);
}

bool nameTakenByOtherBlock(const EntryStore& s, const TextBlock& self, const std::wstring& name, bool draft) {
    return std::any_of(s.textbaustein.begin(), s.textbaustein.end(), [&](const TextBlock& other) {
        // The block itself is skipped by address, so keeping its name is no clash. A draft and a
        // finished block may share a name.
        return &other != &self && other.entwurf == draft && other.name == name;
    });
}

// The comment file of the record, written before memory takes the comment.
template <typename Record>
StoreChange writeComment(EntryStore& s, Record& record, Collection collection, const std::wstring& path,
                         const std::wstring& comment) {
    if (StoreChange refused = checkAccess(s, {collection}); !refused.done()) return refused;
    if (!writeOrDeleteTextFile(path, comment)) return changeFailed(ChangeStatus::WriteFailed);
    record.comment = comment;
    return changeDone();
}

}  // namespace

std::wstring fragmentSeparator(int blankLines) {
    std::wstring separator;
    // The <= makes one pair more than the blank lines: 0 gives one CR LF, 2 gives three, and 9 is
    // clamped to 3 and gives four.
    for (int i = 0; i <= std::clamp(blankLines, 0, 3); ++i) separator += L"\r\n";
    return separator;
}

StoreChange appendFragment(EntryStore& s, const std::wstring& blockName, const std::wstring& text) {
    // Only drafts match: a finished block of this name is left alone and a new draft is started
    // beside it.
    auto draft = std::find_if(s.textbaustein.begin(), s.textbaustein.end(),
                              [&](const TextBlock& b) { return b.entwurf && b.name == blockName; });
    if (draft != s.textbaustein.end()) return growDraft(s, *draft, text);
    return startDraft(s, blockName, text);
}

StoreChange renameTextBlock(EntryStore& s, uint32_t id, const std::wstring& name, bool draft) {
    TextBlock* block = findTextBlock(s, id);
    if (!block) return changeFailed(ChangeStatus::NotFound);
    if (nameTakenByOtherBlock(s, *block, name, draft)) return changeFailed(ChangeStatus::Refused);
    if (StoreChange refused = checkAccess(s, {Collection::TextBlocks}); !refused.done()) return refused;
    // The flag changes before the name so that the single index save in assignSaved stores both.
    // When that save fails, assignSaved puts the name back and restoreDraft the flag.
    const bool wasDraft = std::exchange(block->entwurf, draft);
    UndoUnlessKept restoreDraft([&] { block->entwurf = wasDraft; });
    if (!assignSaved(s, block->name, name, saveTextBlockIndex)) return changeFailed(ChangeStatus::WriteFailed);
    restoreDraft.keep();
    return changeDone();
}

StoreChange deleteTextBlock(EntryStore& s, uint32_t id) {
    const TextBlock* block = findTextBlock(s, id);
    if (!block) return changeFailed(ChangeStatus::NotFound);
    if (StoreChange refused = checkAccess(s, {Collection::TextBlocks}); !refused.done()) return refused;
    // The pointer's distance from the start of the vector is the position to erase. The erase
    // shifts the later records, so block must not be used afterwards; the files are deleted by id.
    if (!eraseSaved(s, s.textbaustein, static_cast<size_t>(block - s.textbaustein.data()), saveTextBlockIndex))
        return changeFailed(ChangeStatus::WriteFailed);
    // Reached only after the index was saved without the block; a failed save puts the record back
    // with its files still in place.
    deleteTextBlockFiles(id);
    return changeDone();
}

StoreChange setComment(EntryStore& s, uint32_t id, const std::wstring& comment) {
    if (StickyEntry* entry = findSticky(s, id))
        return writeComment(s, *entry, Collection::Pinned, stickyCommentPath(id), comment);
    if (TextBlock* block = findTextBlock(s, id))
        return writeComment(s, *block, Collection::TextBlocks, textBlockCommentPath(id), comment);
    return changeFailed(ChangeStatus::NotFound);
}
