/*
 * Supplies the host's content columns in two stages: fieldValue works out a value for an entry and
 * a column index, and copyFieldValue writes it into the host's buffer. contentValue joins them
 * after resolving the file name to an entry. Special results travel in the same type member as
 * real field types, so a missing value passes through the copying stage with the buffer untouched.
 * Nothing is remembered between calls here.
 */
#include "wfx/frame/content_fields.h"

#include "wfx/frame/linked_entries.h"
#include "wfx/frame/panel_entry.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>

namespace {

struct FieldInfo {
    const char* name;
    int type;
};

// In the order of ContentField, because the host's index subscripts the table directly. Each type
// must also agree with what fieldValue produces for that index, or the host would misread the
// buffer.
const FieldInfo fields[contentFieldCount] = {
    {"Edited", ftDateTime}, {"Diff", ftNumeric32}, {"Source", ftStringW}, {"Age", ftDateTime},
    {"Verknuepft", ftStringW},
};

// The result code takes the place of the type. The codes passed here are negative and the real
// types are positive, so the two cannot be confused.
FieldValue special(int result) {
    FieldValue value;
    value.type = result;
    return value;
}

FieldValue timeValue(const FILETIME& time) {
    FieldValue value;
    value.type = ftDateTime;
    value.time = time;
    return value;
}

FieldValue textValue(std::wstring text) {
    FieldValue value;
    value.type = ftStringW;
    value.text = std::move(text);
    return value;
}

// The host reads a signed 32-bit number; a distance beyond it (only a
// hand-edited index holds one) shows as the largest it can.
FieldValue numberValue(uint32_t number) {
    FieldValue value;
    value.type = ftNumeric32;
    // A distance of 3,000,000,000 becomes 2,147,483,647. The limit is applied while the number is
    // still unsigned; casting first would turn it negative.
    value.number = static_cast<int32_t>(std::min<uint32_t>(number, INT32_MAX));
    return value;
}

FieldValue sourceValue(const std::wstring& source) {
    if (source.empty()) return special(ftFieldEmpty);
    return textValue(sourceColumnText(source));
}

// The edit and source columns of the two kinds of text entry that keep them.
template <typename Entry>
FieldValue editedEntryValue(const Entry& entry, int index) {
    switch (index) {
    case fieldEdited:
        // The edit time and the distance are read only when the entry is marked as edited, so an
        // unedited entry shows an empty column, not a distance of 0.
        return entry.edited ? timeValue(entry.editedTime) : special(ftFieldEmpty);
    case fieldDiff:
        return entry.edited ? numberValue(entry.dist) : special(ftFieldEmpty);
    case fieldSource:
        return sourceValue(entry.source);
    case fieldAge:
        return timeValue(entry.time);
    // fieldLinked ends here, since only screenshots have a value for it.
    default:
        return special(ftFieldEmpty);
    }
}

FieldValue screenshotValue(const EntryStore& s, const ScreenshotEntry& shot, int index) {
    switch (index) {
    case fieldSource:
        return sourceValue(shot.source);
    case fieldAge:
        return timeValue(shot.time);
    case fieldLinked: {
        // The link is found through the screenshot's category and shown as the file name built
        // from the pinned entry's text and id.
        const StickyEntry* entry = linkedPinnedEntry(s, shot.category);
        return entry ? textValue(entryFileName(entry->text, entry->id)) : special(ftFieldEmpty);
    }
    default:
        return special(ftFieldEmpty);
    }
}

}  // namespace

int supportedField(int index, char* name, char* units, int maxlen) {
    if (units && maxlen > 0) units[0] = '\0';
    if (index < 0 || index >= contentFieldCount) return ftNoMoreFields;
    if (name && maxlen > 0) {
        // maxlen includes the terminator: with 5, "Source" is cut to the 4 characters "Sour". The
        // test for a positive maxlen keeps the subtraction from wrapping round at 0.
        const size_t length = std::min(std::strlen(fields[index].name), static_cast<size_t>(maxlen) - 1);
        std::memcpy(name, fields[index].name, length);
        name[length] = '\0';
    }
    return fields[index].type;
}

std::wstring sourceColumnText(const std::wstring& source) {
    static const wchar_t extension[] = L".exe";
    const size_t extensionLength = 4;
    // A name no longer than the extension stays whole, so ".exe" does not become an empty text and
    // start below cannot wrap. For "tool.EXE" start is 4 and the result is "tool".
    if (source.size() <= extensionLength) return source;
    const size_t start = source.size() - extensionLength;
    for (size_t i = 0; i < extensionLength; ++i) {
        if (std::towlower(source[start + i]) != extension[i]) return source;
    }
    return source.substr(0, start);
}

FieldValue fieldValue(const EntryStore& s, const EntryRef& ref, int index) {
    if (ref.empty()) return special(ftFileError);
    if (index < 0 || index >= contentFieldCount) return special(ftNoSuchField);
    if (ref.history) return editedEntryValue(*ref.history, index);
    if (ref.sticky) return editedEntryValue(*ref.sticky, index);
    if (ref.screenshot) return screenshotValue(s, *ref.screenshot, index);
    // Only a text block is left at this point, because empty refs were answered at the top. Its
    // capture time is the one column it fills.
    return index == fieldAge ? timeValue(ref.textBlock->time) : special(ftFieldEmpty);
}

int copyFieldValue(const FieldValue& value, void* buffer, int maxlen) {
    // A null buffer and a maxlen of 0 or less both become a room of 0, which fails each size test
    // below, so the cases need no pointer test of their own.
    const size_t room = buffer && maxlen > 0 ? static_cast<size_t>(maxlen) : 0;
    switch (value.type) {
    case ftDateTime:
        if (room < sizeof(FILETIME)) return ftFieldEmpty;
        std::memcpy(buffer, &value.time, sizeof(FILETIME));
        return ftDateTime;
    case ftNumeric32:
        if (room < sizeof(int32_t)) return ftFieldEmpty;
        std::memcpy(buffer, &value.number, sizeof(int32_t));
        return ftNumeric32;
    case ftStringW: {
        // Without room for the terminator the length below would wrap round. With 2-byte
        // characters, a maxlen of 7 holds 7 / 2 - 1 = 2 characters and the terminator, and the
        // last byte stays unused.
        if (room < sizeof(wchar_t)) return ftFieldEmpty;
        // Byte copies: the host's buffer need not be aligned for wchar_t.
        const size_t length = std::min(value.text.size(), room / sizeof(wchar_t) - 1);
        const wchar_t terminator = L'\0';
        auto* bytes = static_cast<char*>(buffer);
        std::memcpy(bytes, value.text.data(), length * sizeof(wchar_t));
        std::memcpy(bytes + length * sizeof(wchar_t), &terminator, sizeof terminator);
        return ftStringW;
    }
    default:
        return value.type;
    }
}

int contentValue(EntryStore& s, const std::wstring& fileName, int index, void* buffer, int maxlen) {
    // A name that resolves to nothing needs no test here: fieldValue answers an empty ref with
    // ftFileError, which the copy returns as it is.
    return copyFieldValue(fieldValue(s, resolvePanelEntry(s, fileName), index), buffer, maxlen);
}
