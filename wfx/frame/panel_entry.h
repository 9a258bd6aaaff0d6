// The entry the host's panel asks about. While it paints, the host asks for
// one row's icon and each of its columns in turn, each call naming the row
// again: the entry the last call found is remembered and checked instead of
// searched for anew.
#pragma once
#include "wfx/frame/virtual_tree.h"

#include <string>

// resolveEntry, answered from the last call when it named the same object of
// the same store and that entry is still where it was, with its identifier
// and category; otherwise resolved afresh (and remembered when found).
EntryRef resolvePanelEntry(EntryStore& s, const std::wstring& remoteName);
