/*
 * Lets instances on one store folder tell each other about their own clipboard writes. An instance
 * that does not write the store sends a notice with the current sequence number before its write,
 * and withdraws it if the write fails. The receiver checks sender and folder and keeps the notice
 * in a short list; when a change arrives, recogniseAnnouncedWrite matches it by owner process and
 * sequence and records it in the LookoutState as an own write. packRelayNews and unpackRelayNews
 * fix the message layout and must change together.
 */
#include "wfx/capture/own_write_relay.h"

#include "shared/clipboard_protocol.h"
#include "shared/process_window.h"
#include "shared/win_handles.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/module.h"
#include "wfx/store/clock.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/history_ops.h"
#include "wfx/store/store_refresh.h"

#include <algorithm>

namespace {

constexpr uint32_t relayMagic = 0x6C526454;  // "TdRl" in the first four bytes
constexpr uint32_t relayVersion = 1;
constexpr size_t relayFields = relayNewsSize / 4;

// Field 2 with value 1 fills bytes 8 to 11 with 01 00 00 00, whatever the byte order of the
// machine.
void putWord(RelayNewsBytes& bytes, size_t field, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[field * 4 + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t wordAt(const uint8_t* bytes, size_t field) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[field * 4 + i]) << (8 * i);
    return value;
}

// Relies on the kinds being numbered without gaps; a kind added after EntryEdited must move the
// upper bound.
bool knownKind(uint32_t kind) {
    return kind >= static_cast<uint32_t>(RelayKind::WriteAhead) && kind <= static_cast<uint32_t>(RelayKind::EntryEdited);
}

// Wrapping comparison: the counter runs on past 2^32.
bool laterSequence(DWORD sequence, DWORD before) {
    // From 0xFFFFFFFE to 3 the difference wraps to 5, so 3 is later; equal numbers give 0 and are
    // not.
    return static_cast<int32_t>(sequence - before) > 0;
}

DWORD processOfWindow(HWND window) {
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    return process;
}

// The store folder is opened once for its identity, not at every message;
// again only after an attempt failed (a share that was not reachable) or
// when the folder is another one (tests set it).
std::optional<FolderIdentity> storeFolderIdentity() {
    static std::wstring knownFolder;
    static std::optional<FolderIdentity> known;
    const std::wstring& folder = pluginFolder();
    if (!known || folder != knownFolder) {
        known = folderIdentityOf(folder);
        knownFolder = folder;
    }
    return known;
}

// Sends the news to the background windows of every other process; true
// when it went out to at least one.
bool sendNews(RelayNews news) {
    const HWND self = lookout().window;
    if (!self) return false;
    const std::optional<FolderIdentity> folder = storeFolderIdentity();
    if (!folder) return false;
    // Process and folder are stamped here on the by-value copy, so callers fill in just the kind
    // and its own fields.
    news.processId = GetCurrentProcessId();
    news.folder = *folder;
    RelayNewsBytes bytes = packRelayNews(news);
    COPYDATASTRUCT data{relayNewsTag, static_cast<DWORD>(bytes.size()), bytes.data()};
    bool sent = false;
    for (HWND window : otherProcessMessageWindows(backgroundWindowClass)) {
        DWORD_PTR ignored = 0;
        // The send waits for the receiver, so an announcement is normally noted before the caller
        // goes on to write; the timeout keeps a stuck instance from blocking it for good. The
        // reply is ignored: sent means delivered, not accepted.
        sent |= SendMessageTimeoutW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                    reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, backgroundWindowTimeoutMs,
                                    &ignored) != 0;
    }
    return sent;
}

// Only an instance that does not write the store tells the others.
bool writesStoreItself() {
    return store().access.writer;
}

}  // namespace

std::optional<FolderIdentity> folderIdentityOf(const std::wstring& folder) {
    // Access 0 is enough to ask for the attributes, and a directory can only be opened with
    // FILE_FLAG_BACKUP_SEMANTICS.
    UniqueFile handle(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information)) return std::nullopt;
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    return FolderIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

RelayNewsBytes packRelayNews(const RelayNews& news) {
    RelayNewsBytes bytes{};
    // The order here is the wire format: unpackRelayNews reads the same ten positions, so another
    // order needs another relayVersion.
    const uint32_t words[relayFields] = {relayMagic,
                                         relayVersion,
                                         static_cast<uint32_t>(news.kind),
                                         news.processId,
                                         news.sequence,
                                         news.entryId,
                                         news.distance,
                                         news.folder.volumeSerial,
                                         news.folder.indexHigh,
                                         news.folder.indexLow};
    for (size_t field = 0; field < relayFields; ++field) putWord(bytes, field, words[field]);
    return bytes;
}

std::optional<RelayNews> unpackRelayNews(ULONG_PTR tag, const void* data, size_t size) {
    // The exact size keeps the reads of fields 0 to 9 inside the 40 bytes.
    if (tag != relayNewsTag || !data || size != relayNewsSize) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (wordAt(bytes, 0) != relayMagic || wordAt(bytes, 1) != relayVersion || !knownKind(wordAt(bytes, 2)))
        return std::nullopt;
    RelayNews news;
    news.kind = static_cast<RelayKind>(wordAt(bytes, 2));
    news.processId = wordAt(bytes, 3);
    news.sequence = wordAt(bytes, 4);
    news.entryId = wordAt(bytes, 5);
    news.distance = wordAt(bytes, 6);
    news.folder = FolderIdentity{wordAt(bytes, 7), wordAt(bytes, 8), wordAt(bytes, 9)};
    // 0 is also what processOfWindow gives for a window it cannot place, so it must not pass as a
    // sender.
    if (news.processId == 0) return std::nullopt;
    return news;
}

AnnouncedWrites& announcedWrites() {
    static AnnouncedWrites writes;
    return writes;
}

void noteWriteAhead(AnnouncedWrites& writes, DWORD processId, DWORD sequence, ULONGLONG now) {
    forgetWriteAhead(writes, processId);
    // New notices go to the back, so the front is the oldest; dropping this process's own notice
    // first means a repeat pushes out no other.
    if (writes.size() >= maxAnnouncedWrites) writes.erase(writes.begin());
    writes.push_back(AnnouncedWrite{processId, sequence, now + announcedWriteLifetimeMs});
}

void forgetWriteAhead(AnnouncedWrites& writes, DWORD processId) {
    writes.erase(std::remove_if(writes.begin(), writes.end(),
                                [processId](const AnnouncedWrite& w) { return w.processId == processId; }),
                 writes.end());
}

bool takeAnnouncedWrite(AnnouncedWrites& writes, DWORD sequence, DWORD ownerProcess, ULONGLONG now) {
    // A notice made at 10000 has the deadline 12000: it still counts at 12000 and is gone at
    // 12001.
    writes.erase(std::remove_if(writes.begin(), writes.end(), [now](const AnnouncedWrite& w) { return now > w.deadline; }),
                 writes.end());
    if (sequence == 0 || ownerProcess == 0) return false;
    // Announced by P at 100: change 101 by another program leaves the notice in place, change 102
    // by P matches.
    const auto match = std::find_if(writes.begin(), writes.end(), [&](const AnnouncedWrite& w) {
        return w.processId == ownerProcess && laterSequence(sequence, w.sequenceBefore);
    });
    if (match == writes.end()) return false;
    // One notice covers one change; the next copy from that process is no longer covered.
    writes.erase(match);
    return true;
}

bool recogniseAnnouncedWrite(DWORD sequence) {
    AnnouncedWrites& writes = announcedWrites();
    if (writes.empty()) return false;
    if (!takeAnnouncedWrite(writes, sequence, processOfWindow(GetClipboardOwner()), GetTickCount64())) return false;
    // This is the number takeNotification and takeClipboardRead compare, so the change ends as an
    // own write there.
    lookout().ownWriteSequence = sequence;
    return true;
}

bool relayWriteAhead() {
    if (writesStoreItself()) return false;
    RelayNews news;
    news.kind = RelayKind::WriteAhead;
    // Taken before the write, since only a later number can match at the receiver.
    news.sequence = GetClipboardSequenceNumber();
    return sendNews(news);
}

void relayWriteFailed() {
    if (writesStoreItself()) return;
    RelayNews news;
    news.kind = RelayKind::WriteFailed;
    sendNews(news);
}

// Unlike the two notices above, sent whether or not this process writes the store.
void relayEntryEdited(uint32_t id, uint32_t distance) {
    RelayNews news;
    news.kind = RelayKind::EntryEdited;
    news.entryId = id;
    news.distance = distance;
    sendNews(news);
}

bool receiveRelayNews(HWND sender, const COPYDATASTRUCT* data) {
    if (!data) return false;
    const std::optional<RelayNews> news = unpackRelayNews(data->dwData, data->lpData, data->cbData);
    // The process named in the news must be the one that owns the window given as sender; the
    // instance's own news is ignored.
    if (!news || news->processId == GetCurrentProcessId() || processOfWindow(sender) != news->processId) return false;
    const std::optional<FolderIdentity> folder = storeFolderIdentity();
    if (!folder || !(*folder == news->folder)) return false;
    switch (news->kind) {
    case RelayKind::WriteAhead:
        // Noted by readers too: whichever instance writes the folder when the
        // change arrives leaves it alone.
        noteWriteAhead(announcedWrites(), news->processId, news->sequence, GetTickCount64());
        return true;
    case RelayKind::WriteFailed:
        forgetWriteAhead(announcedWrites(), news->processId);
        return true;
    case RelayKind::EntryEdited:
        // Entry id 0 names no entry. The news counts as taken even when becomeWriterIfFree
        // declines and nothing is marked.
        if (news->entryId != 0 && becomeWriterIfFree())
            markEntryEdited(store(), news->entryId, news->distance, currentTime());
        return true;
    }
    return false;
}
