// The content columns the host can show beside the drive's files: when an
// entry was edited and by how much, which program it came from, when it was
// captured, and which pinned entry a screenshot belongs to.
#pragma once
#include "wfx/frame/virtual_tree.h"

#include <windows.h>
#include <cstdint>
#include <string>

// Field types and special results of the host's content interface.
constexpr int ftNoMoreFields = 0;
constexpr int ftNumeric32 = 1;
constexpr int ftDateTime = 10;
constexpr int ftStringW = 11;
constexpr int ftNoSuchField = -1;
constexpr int ftFileError = -2;
constexpr int ftFieldEmpty = -3;

enum ContentField { fieldEdited = 0, fieldDiff, fieldSource, fieldAge, fieldLinked, contentFieldCount };

// The field list (FsContentGetSupportedField): sets the first byte of
// `units` to 0 when it is given and maxlen is positive; for indexes 0-4
// copies the field's name into `name` (at most maxlen - 1 characters and a
// terminator; nothing when maxlen is not positive) and returns its type; for
// any other index copies nothing and returns ftNoMoreFields.
int supportedField(int index, char* name, char* units, int maxlen);

// One field of one entry before it is handed to the host: a field type with
// its value, or a special result.
struct FieldValue {
    int type = ftFieldEmpty;
    FILETIME time{};       // ftDateTime
    int32_t number = 0;    // ftNumeric32
    std::wstring text;     // ftStringW
};

// The value of the field for the entry `ref` names: ftFileError when it
// names none, ftNoSuchField for an index outside 0-4 (negative included),
// ftFieldEmpty where the entry has no such value.
FieldValue fieldValue(const EntryStore& s, const EntryRef& ref, int index);

// The "Source" text: the program's file name without a trailing ".exe"
// (any letter case) when something is left before it.
std::wstring sourceColumnText(const std::wstring& source);

// Copies the value into the host's buffer of maxlen bytes and returns its
// type. A string takes at most (maxlen / 2) - 1 characters and a terminator;
// a time takes one FILETIME, a number one 32-bit integer. A buffer too small
// for the value's smallest form (a terminator, a FILETIME, an integer), or a
// null buffer, is left untouched and gives ftFieldEmpty. Special results are
// returned as they are, nothing written.
int copyFieldValue(const FieldValue& value, void* buffer, int maxlen);

// FsContentGetValueW: resolves the file name and copies the field's value.
int contentValue(EntryStore& s, const std::wstring& fileName, int index, void* buffer, int maxlen);
