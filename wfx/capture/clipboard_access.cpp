/*
 * Sorts clipboard changes into the process's own and those to capture, and decides from the
 * privacy marks whether content may be read. A write stores the sequence number it produced in the
 * shared LookoutState; takeNotification compares a change with that number first and with the last
 * seen one second. A capture then opens the clipboard, claims the content by its current number
 * and checks the marks before it reads the data. The marks are looked up through one listing of
 * the offered formats.
 */
#include "wfx/capture/clipboard_access.h"

#include "shared/win_handles.h"
#include "wfx/capture/own_write_relay.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// The number Windows gives the format name in this process, registered on
// first use; 0 when registration failed.
struct MarkFormats {
    UINT excludeFromMonitoring = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
    UINT viewerIgnore = RegisterClipboardFormatW(L"Clipboard Viewer Ignore");
    UINT historyAllowed = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    UINT cloudAllowed = RegisterClipboardFormatW(L"CanUploadToCloudClipboard");
};
const MarkFormats& markFormats() {
    static const MarkFormats formats;
    return formats;
}

// The formats the clipboard offers, asked for in one call; where that call
// fails, each format is asked for alone.
class OfferedFormats {
public:
    OfferedFormats() {
        std::vector<UINT> formats(64);
        UINT count = 0;
        // The list grows from 64 to 256, 1024 and 4096 entries; any other error, or more formats
        // than 4096, leaves listed_ false, so has() asks Windows format by format.
        while (!GetUpdatedClipboardFormats(formats.data(), static_cast<UINT>(formats.size()), &count)) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || formats.size() >= maxListedFormats) return;
            formats.resize(formats.size() * 4);
        }
        formats.resize(std::min<size_t>(count, formats.size()));
        formats_ = std::move(formats);
        listed_ = true;
    }
    bool has(UINT format) const {
        // 0 stands for a name that failed to register; it must not reach either lookup.
        if (format == 0) return false;
        if (!listed_) return IsClipboardFormatAvailable(format) != FALSE;
        return std::find(formats_.begin(), formats_.end(), format) != formats_.end();
    }

private:
    static constexpr size_t maxListedFormats = 4096;
    std::vector<UINT> formats_;
    bool listed_ = false;
};

ValueMark readValueMark(const OfferedFormats& offered, UINT format) {
    ValueMark mark;
    mark.offered = offered.has(format);
    if (!mark.offered) return mark;
    LockedGlobal locked(GetClipboardData(format));
    mark.value = markValueOfBlock(locked.data(), locked.size());
    return mark;
}

bool valueSaysNo(const ValueMark& mark) {
    return mark.offered && (!mark.value || *mark.value == 0);
}
}  // namespace

bool writeClipboardText(const std::wstring& text) {
    LookoutState& state = lookout();
    // Another instance may write the store folder: it learns first.
    const bool announced = relayWriteAhead();
    const bool handedOver = putClipboardText(state.window, text);
    if (handedOver) {
        // Read after the write, so that the notification it causes compares equal in
        // takeNotification.
        state.ownWriteSequence = GetClipboardSequenceNumber();
    } else if (announced) {
        // Without this, the other instance could take a later change by this process for the
        // announced one until the deadline.
        relayWriteFailed();
    }
    return handedOver;
}

NotificationVerdict takeNotification(LookoutState& state, DWORD sequence, bool paused) {
    if (state.ownWriteSequence != 0 && sequence == state.ownWriteSequence) {
        state.lastSeenSequence = sequence;
        return NotificationVerdict::OwnWrite;
    }
    if (sequence != 0 && sequence == state.lastSeenSequence) return NotificationVerdict::AlreadySeen;
    // Remembered before the pause test: a change 41 that arrives while paused is AlreadySeen when
    // repeated after resuming, not captured late.
    state.lastSeenSequence = sequence;
    if (paused) return NotificationVerdict::Paused;
    return NotificationVerdict::Capture;
}

bool takeClipboardRead(LookoutState& state, DWORD sequence) {
    if (sequence == 0) return true;
    if (state.ownWriteSequence != 0 && sequence == state.ownWriteSequence) return false;
    // With a notification for 50 and a read at 51, 51 is stored here, and its own notification
    // then ends as AlreadySeen.
    state.lastSeenSequence = sequence;
    return true;
}

bool claimClipboardContent() {
    const DWORD sequence = GetClipboardSequenceNumber();
    recogniseAnnouncedWrite(sequence);  // a change that landed after the notification
    // Must follow the recognition, which may set the ownWriteSequence compared here.
    return takeClipboardRead(lookout(), sequence);
}

bool marksKeepContentOut(const PrivacyMarks& marks) {
    return marks.excludeFromMonitoring || marks.viewerIgnore || valueSaysNo(marks.historyAllowed) ||
           valueSaysNo(marks.cloudAllowed);
}

std::optional<uint32_t> markValueOfBlock(const void* data, size_t size) {
    if (!data || size < sizeof(uint32_t)) return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Put together byte by byte, so the block needs no alignment: 00 01 00 00 gives 256.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

PrivacyMarks readPrivacyMarks() {
    const MarkFormats& formats = markFormats();
    const OfferedFormats offered;
    PrivacyMarks marks;
    marks.excludeFromMonitoring = offered.has(formats.excludeFromMonitoring);
    marks.viewerIgnore = offered.has(formats.viewerIgnore);
    marks.historyAllowed = readValueMark(offered, formats.historyAllowed);
    marks.cloudAllowed = readValueMark(offered, formats.cloudAllowed);
    return marks;
}

bool clipboardContentPrivate(int respectClipboardExclude) {
    // With the setting at 0 the marks are not even looked up.
    return respectClipboardExclude != 0 && marksKeepContentOut(readPrivacyMarks());
}
