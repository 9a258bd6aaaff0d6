/*
 * Translates the outcome of a store change into the host's terms, either a file result code or a
 * plain true or false. Both routes hand a read-only refusal to tellReadOnly, which picks the text
 * by reason and shows it through the host's callback. The time of the last notice is shared by the
 * whole process, so refusals with different reasons or from different operations count against the
 * same interval.
 */
#include "wfx/frame/change_results.h"

#include "shared/language.h"
#include "wfx/frame/file_results.h"
#include "wfx/frame/host_requests.h"
#include "wfx/core/file_time.h"
#include "wfx/store/clock.h"

#include <optional>

const wchar_t* const storeReadOnlyOtherWriterKey = L"StoreReadOnlyOtherWriter";
const wchar_t* const storeReadOnlyOtherWriterDefault =
    L"Another running Total Commander keeps this Tindral store. Entries can be changed there only; nothing was "
    L"changed here.";
const wchar_t* const storeReadOnlyUnreadableKey = L"StoreReadOnlyUnreadable";
const wchar_t* const storeReadOnlyUnreadableDefault =
    L"An index file of the Tindral store could not be read, so it is left untouched and its entries cannot be "
    L"changed until it can be read again. Nothing was changed.";
const wchar_t* const storeReadOnlyNotLoadedKey = L"StoreReadOnlyNotLoaded";
const wchar_t* const storeReadOnlyNotLoadedDefault =
    L"The Tindral store has not been loaded, so nothing can be changed yet. Nothing was changed.";

namespace {

constexpr unsigned long long noticeIntervalTicks = 10ull * 10000000ull;  // 10 s in 100-ns units

// Empty until the first notice, which lets the first refusal through whatever the clock reads. The
// reference lets callers set the time or clear it.
std::optional<unsigned long long>& lastNotice() {
    static std::optional<unsigned long long> shownAt;
    return shownAt;
}

// True when no notice was shown within the last 10 s (a clock that went
// back counts as time gone by); notes the time.
bool noticeDue() {
    const unsigned long long now = ticksOf(currentTime());
    std::optional<unsigned long long>& last = lastNotice();
    // With a notice at tick 1,000,000,000, a refusal at 1,050,000,000 (5 s later) is held back and
    // one at 1,100,000,000 (10 s later) is due. A refusal held back leaves the noted time alone,
    // so a steady stream of them cannot postpone the next message for ever.
    if (last && now >= *last && now - *last < noticeIntervalTicks) return false;
    last = now;
    return true;
}

}  // namespace

std::wstring readOnlyText(ReadOnlyReason reason) {
    switch (reason) {
    case ReadOnlyReason::OtherWriter:
        return translate(storeReadOnlyOtherWriterKey, storeReadOnlyOtherWriterDefault);
    case ReadOnlyReason::UnreadableIndex:
        return translate(storeReadOnlyUnreadableKey, storeReadOnlyUnreadableDefault);
    case ReadOnlyReason::NotLoaded:
        return translate(storeReadOnlyNotLoadedKey, storeReadOnlyNotLoadedDefault);
    case ReadOnlyReason::Allowed:
        break;
    }
    return L"";
}

void tellReadOnly(const FrameState& f, ReadOnlyReason reason) {
    // noticeDue has to come last because it notes the time: a call for Allowed or without a
    // callback must not use up the interval. The 10 seconds run from before the message opens, not
    // from when it is closed.
    if (reason == ReadOnlyReason::Allowed || !f.requestProc || !noticeDue()) return;
    askHost(f, requestMessageOk, readOnlyText(reason));
}

void forgetReadOnlyNoticeForTesting() {
    lastNotice().reset();
}

int fileResultOf(const FrameState& f, const StoreChange& change) {
    switch (change.status) {
    case ChangeStatus::Done:
        return FS_FILE_OK;
    case ChangeStatus::ReadOnly:
        // The notice may be held back by the interval; the result code is the same either way.
        tellReadOnly(f, change.readOnly);
        return FS_FILE_WRITEERROR;
    case ChangeStatus::WriteFailed:
        return FS_FILE_WRITEERROR;
    case ChangeStatus::NotFound:
    case ChangeStatus::Refused:
        break;
    }
    return FS_FILE_NOTSUPPORTED;
}

bool succeeded(const FrameState& f, const StoreChange& change) {
    // A failed write, a missing record and a refused change give false without any message from
    // here.
    if (change.status == ChangeStatus::ReadOnly) tellReadOnly(f, change.readOnly);
    return change.done();
}
