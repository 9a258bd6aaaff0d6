// One writer per store folder. The instance that holds the folder's writer
// lock captures and changes the store; every other instance shows the store
// as it is on disk, re-reading it when the writer changed one of its files,
// and takes the folder over once the writer has ended and it needs to write.
// Main thread only; nothing here lets an exception escape.
#pragma once
#include "wfx/store/entry_store.h"
#include "wfx/store/store_access.h"
#include "wfx/store/writer_lock.h"

#include <windows.h>
#include <array>

// What one of the store's five files looked like: its last-write time and
// size, or absent.
struct FileStamp {
    bool present = false;
    FILETIME lastWrite{};
    ULONGLONG size = 0;
    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
// The four indexes and the categories file, in the order of Collection.
using StoreStamps = std::array<FileStamp, collectionCount>;
StoreStamps readStoreStamps();

// How often a reader looks at the stamps at most.
constexpr ULONGLONG storeCheckIntervalMs = 1000;

// What a process knows about its store folder.
struct StoreFolderState {
    WriterLock lock;
    // The start-up has tried the lock. Before that nothing is taken over or
    // re-read: a host that never started the plug-in keeps its empty store.
    bool claimed = false;
    StoreStamps stamps{};     // what a reader's view was loaded from
    ULONGLONG lastCheck = 0;  // tick count of the last look at the stamps
    int changesRunning = 0;   // open StoreChangeScope objects
    // Fills a fresh store from disk; replaceable so tests can count loads or
    // make one fail.
    void (*load)(EntryStore&) = nullptr;
};
// The process-wide state, for the process-wide store.
StoreFolderState& storeFolder();

// Start-up, before the store is loaded: takes the writer lock of the folder
// when it is free and records the result in s.access.writer. A reader notes
// the stamps its load will see. Never throws; when anything fails the
// process is a reader.
void claimStoreFolder(StoreFolderState& state, EntryStore& s, const std::wstring& folder, ULONGLONG now) noexcept;
void claimStoreFolder() noexcept;

// Whether this process may write the store now. A reader tries to take the
// lock over; when it gets it, it loads a fresh store from disk as the writer
// and swaps it in, so its changes start from what the last writer left. A
// process whose start-up never claimed the folder answers with
// s.access.writer as it stands. While a change is running (a StoreChangeScope
// is open) the store is never swapped: a reader then stays a reader.
bool becomeWriterIfFree(StoreFolderState& state, EntryStore& s, const std::wstring& folder) noexcept;
bool becomeWriterIfFree() noexcept;

// A reader's view follows the disk: when storeCheckIntervalMs have passed
// since the last look and one of the five files changed, a fresh store is
// loaded (as a reader) and swapped in. Returns whether it was. The writer
// returns false at once. A load that fails keeps the old view; the next
// look tries again.
bool refreshReadOnlyView(StoreFolderState& state, EntryStore& s, ULONGLONG now) noexcept;
void refreshReadOnlyView() noexcept;
// The same look without waiting for the interval: before a view that the
// user acts on at once (the popup menu).
bool refreshReadOnlyViewNow(StoreFolderState& state, EntryStore& s, ULONGLONG now) noexcept;
void refreshReadOnlyViewNow() noexcept;

// Marks a host call that may change the store: it first lets a reader take
// the folder over (becomeWriterIfFree), and while it lives the store is not
// swapped under the running operation (a confirmation box runs the message
// loop, and with it clipboard notifications).
class StoreChangeScope {
public:
    StoreChangeScope() noexcept;
    ~StoreChangeScope();
    StoreChangeScope(const StoreChangeScope&) = delete;
    StoreChangeScope& operator=(const StoreChangeScope&) = delete;
};
