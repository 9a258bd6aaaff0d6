// Own clipboard writes of an instance that does not write the store folder.
//
// Several instances of the file manager may run on one store folder; only
// the one holding the folder's writer lock captures. When another one (a
// reader) writes the clipboard itself (a choice from its popup, a text of the
// drive copied out, an edit handed back by its viewer), the writer would
// capture that text as a new entry. So a reader tells the other instances
// right before it writes: "process P is about to write; the clipboard's
// sequence number is S". An instance of the same folder then takes the next
// change after S whose clipboard owner belongs to P, within a short time, as
// an own write. A change by any other program meanwhile is still captured.
// After the viewer's hand-over the reader also passes the entry's mark on.
//
// The news travels in WM_COPYDATA to the background windows of the other
// processes: fixed-width little-endian fields behind a tag and a version, the
// same for 32- and 64-bit processes. A receiver takes it only when it is about
// its own store folder, known by the folder's identity (volume serial number
// and file index), which no spelling of the path (letter case, a mapped drive
// or its UNC name) changes. Main thread only.
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---- The folder's identity ------------------------------------------------------

struct FolderIdentity {
    uint32_t volumeSerial = 0;
    uint32_t indexHigh = 0;
    uint32_t indexLow = 0;
    bool operator==(const FolderIdentity& other) const {
        return volumeSerial == other.volumeSerial && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
};
// The identity of an existing folder; nothing when it cannot be opened or
// asked.
std::optional<FolderIdentity> folderIdentityOf(const std::wstring& folder);

// ---- The news and its bytes -----------------------------------------------------

enum class RelayKind : uint32_t {
    WriteAhead = 1,   // `processId` is about to write; `sequence` is the clipboard's sequence now
    WriteFailed = 2,  // the write announced by `processId` did not happen
    EntryEdited = 3,  // the write of `processId` was an edit of entry `entryId` at `distance`
};

struct RelayNews {
    RelayKind kind = RelayKind::WriteAhead;
    uint32_t processId = 0;
    uint32_t sequence = 0;
    uint32_t entryId = 0;
    uint32_t distance = 0;
    FolderIdentity folder;
};

// The COPYDATASTRUCT's dwData of the news.
constexpr ULONG_PTR relayNewsTag = 0x54524C59;  // "TRLY"
constexpr size_t relayNewsSize = 40;
using RelayNewsBytes = std::array<uint8_t, relayNewsSize>;

RelayNewsBytes packRelayNews(const RelayNews& news);
// The news in a WM_COPYDATA of another process; nothing unless the tag, the
// size, the magic word and the version are right, the kind is known and the
// process id is not 0.
std::optional<RelayNews> unpackRelayNews(ULONG_PTR tag, const void* data, size_t size);

// ---- Writes announced by other instances ----------------------------------------

// How long an announced write is waited for.
constexpr ULONGLONG announcedWriteLifetimeMs = 2000;
// How many announcements are kept at most (one per process; the oldest goes).
constexpr size_t maxAnnouncedWrites = 8;

struct AnnouncedWrite {
    DWORD processId = 0;
    DWORD sequenceBefore = 0;
    ULONGLONG deadline = 0;
};
using AnnouncedWrites = std::vector<AnnouncedWrite>;
AnnouncedWrites& announcedWrites();

// Notes that `processId` is about to write while the sequence is `sequence`;
// replaces an earlier announcement of the same process.
void noteWriteAhead(AnnouncedWrites& writes, DWORD processId, DWORD sequence, ULONGLONG now);
// Forgets the announcement of the process.
void forgetWriteAhead(AnnouncedWrites& writes, DWORD processId);
// Whether a change with `sequence` whose clipboard owner belongs to
// `ownerProcess` is a write announced before `now` ran past its deadline; the
// announcement is used up then. Expired announcements are forgotten. A
// sequence of 0 (no access to the numbers) is never an announced write.
bool takeAnnouncedWrite(AnnouncedWrites& writes, DWORD sequence, DWORD ownerProcess, ULONGLONG now);

// ---- Lookout's side -------------------------------------------------------------

// Whether the clipboard change with `sequence` is a write another instance
// announced; it is then recorded as an own write (ownWriteSequence).
bool recogniseAnnouncedWrite(DWORD sequence);

// This process is about to write the clipboard: when it is not the one that
// writes the store folder, the other instances are told. Returns whether they
// were (the news went out).
bool relayWriteAhead();
// The announced write failed; nothing when this process writes the store.
void relayWriteFailed();
// The last write was an edit of entry `id` at `distance` (the viewer's mark).
void relayEntryEdited(uint32_t id, uint32_t distance);

// A WM_COPYDATA that reached the background window from `sender`: news of
// another instance on the same store folder is taken. Returns whether it was.
bool receiveRelayNews(HWND sender, const COPYDATASTRUCT* data);
