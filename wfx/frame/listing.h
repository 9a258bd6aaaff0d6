// Folder listings for the host: the records of one folder, built in one go.
#pragma once
#include "wfx/frame/virtual_tree.h"

#include <windows.h>
#include <vector>

// A snapshot of one folder's records and the count already handed out.
struct ListingHandle {
    std::vector<WIN32_FIND_DATAW> records;
    size_t position = 0;
};

// The records of a (valid) folder, in listing order.
std::vector<WIN32_FIND_DATAW> buildListing(EntryStore& s, const VirtualPath& folder);

// The listing protocol. listFirst returns null with the thread's last error
// set (ERROR_PATH_NOT_FOUND, ERROR_NO_MORE_FILES) when there is nothing.
ListingHandle* listFirst(EntryStore& s, const std::wstring& path, WIN32_FIND_DATAW* out);
bool listNext(ListingHandle* handle, WIN32_FIND_DATAW* out);
void listClose(ListingHandle* handle);

// The ANSI form of a record, as the ANSI listing exports hand it out.
void toAnsiFindData(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* out);
