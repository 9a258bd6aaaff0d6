/*
 * Decides whether this process writes the store folder or only reads it, and keeps a reader's
 * memory current. Claiming comes first, before the load: without the lock it notes the file
 * stamps, and later looks compare fresh stamps with these and reload on a difference. Taking the
 * folder over uses the same reload, but as the writer. The overloads without parameters work on
 * the process-wide state and store, and an open StoreChangeScope holds off both kinds of swap.
 */
#include "wfx/store/store_refresh.h"

#include "wfx/core/module.h"
#include "wfx/store/load_store.h"
#include "wfx/store/storage.h"

#include <utility>

namespace {

FileStamp stampOf(const std::wstring& path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Any failure gives the absent stamp, not just a missing file, so two failing looks in a row
    // compare equal and cause no reload.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.present = true;
    stamp.lastWrite = data.ftLastWriteTime;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1 and low 5
    // give 4294967301.
    stamp.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

// Loads a fresh store from disk and swaps it in, but only when the load ran
// to its end: a load that throws leaves the store as it was.
bool reloadStore(const StoreFolderState& state, EntryStore& s, bool writer) noexcept {
    try {
        EntryStore fresh;
        fresh.access.loaded = false;  // the load says when it completed
        fresh.access.writer = writer;
        if (state.load) {
            state.load(fresh);
        } else {
            loadStore(fresh);
        }
        s = std::move(fresh);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return present == other.present && lastWrite.dwLowDateTime == other.lastWrite.dwLowDateTime &&
           lastWrite.dwHighDateTime == other.lastWrite.dwHighDateTime && size == other.size;
}

StoreStamps readStoreStamps() {
    StoreStamps stamps;
    stamps[static_cast<size_t>(Collection::History)] = stampOf(historyIndexPath());
    stamps[static_cast<size_t>(Collection::Pinned)] = stampOf(stickyIndexPath());
    stamps[static_cast<size_t>(Collection::TextBlocks)] = stampOf(textBlockIndexPath());
    stamps[static_cast<size_t>(Collection::Screenshots)] = stampOf(screenshotIndexPath());
    stamps[static_cast<size_t>(Collection::Categories)] = stampOf(categoriesPath());
    return stamps;
}

StoreFolderState& storeFolder() {
    static StoreFolderState state;
    return state;
}

void claimStoreFolder(StoreFolderState& state, EntryStore& s, const std::wstring& folder, ULONGLONG now) noexcept {
    s.access.writer = false;
    state.claimed = true;
    state.lastCheck = now;
    try {
        state.lock = WriterLock::tryTake(folder);
        if (state.lock.held()) {
            s.access.writer = true;
            return;
        }
        // Taken before the load: a change landing during the load is then
        // seen at the next look, never missed.
        state.stamps = readStoreStamps();
    } catch (...) {
    }
}

void claimStoreFolder() noexcept {
    EntryStore& s = store();
    // Cleared here as well, because writer starts as true and an exception from the argument calls
    // below would skip the clearing in the other overload.
    s.access.writer = false;
    try {
        claimStoreFolder(storeFolder(), s, pluginFolder(), GetTickCount64());
    } catch (...) {
    }
}

bool becomeWriterIfFree(StoreFolderState& state, EntryStore& s, const std::wstring& folder) noexcept {
    if (s.access.writer || !state.claimed) return s.access.writer;
    if (state.changesRunning > 0) return false;
    try {
        // A lock already held is not tried again: the second open would fail against our own
        // handle, and the assignment would drop the lock.
        if (!state.lock.held()) state.lock = WriterLock::tryTake(folder);
    } catch (...) {
        return false;
    }
    // A lock taken earlier whose load failed is loaded again here.
    if (!state.lock.held()) return false;
    return reloadStore(state, s, true);
}

bool becomeWriterIfFree() noexcept {
    EntryStore& s = store();
    if (s.access.writer) return true;
    try {
        return becomeWriterIfFree(storeFolder(), s, pluginFolder());
    } catch (...) {
        return false;
    }
}

bool refreshReadOnlyView(StoreFolderState& state, EntryStore& s, ULONGLONG now) noexcept {
    // With a last look at 5000, a call at 5999 returns at once and one at 6000 looks.
    if (now - state.lastCheck < storeCheckIntervalMs) return false;
    return refreshReadOnlyViewNow(state, s, now);
}

void refreshReadOnlyView() noexcept {
    refreshReadOnlyView(storeFolder(), store(), GetTickCount64());
}

bool refreshReadOnlyViewNow(StoreFolderState& state, EntryStore& s, ULONGLONG now) noexcept {
    if (s.access.writer || !state.claimed || state.changesRunning > 0) return false;
    // Set before the look, so a failing load also waits out the interval.
    state.lastCheck = now;
    try {
        const StoreStamps stamps = readStoreStamps();
        if (stamps == state.stamps) return false;
        if (!reloadStore(state, s, false)) return false;
        // These stamps were read before the load, so a write during it shows up at the next look.
        // After a failed load the old ones stay, which makes the next look try again.
        state.stamps = stamps;
        return true;
    } catch (...) {
        return false;
    }
}

void refreshReadOnlyViewNow() noexcept {
    refreshReadOnlyViewNow(storeFolder(), store(), GetTickCount64());
}

StoreChangeScope::StoreChangeScope() noexcept {
    // Must come before the increment: becomeWriterIfFree refuses while changesRunning is above 0,
    // so a nested scope never swaps the store under the outer one.
    becomeWriterIfFree();
    ++storeFolder().changesRunning;
}

StoreChangeScope::~StoreChangeScope() {
    --storeFolder().changesRunning;
}
