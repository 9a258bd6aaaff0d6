/*
 * Sends the own-write notices to this process's background window, which is looked up afresh for
 * each notice, so no window handle outlives a call.
 */
#include "wlx/clipboard_handover.h"

#include "shared/process_window.h"

HWND ownBackgroundWindow() {
    return findOwnMessageWindow(backgroundWindowClass);
}

void announceOwnClipboardWrite() {
    sendToBackgroundWindow(ownBackgroundWindow(), ownWriteAheadMessageName, ownWriteComing, 0);
}

void withdrawOwnClipboardWrite() {
    // The same message as the announcement; only wParam tells them apart.
    sendToBackgroundWindow(ownBackgroundWindow(), ownWriteAheadMessageName, ownWriteFailed, 0);
}

void notifyOwnClipboardWrite(uint32_t id, uint32_t distance) {
    const MarkerParameters parameters = markerParameters(id, distance);
    sendToBackgroundWindow(ownBackgroundWindow(), ownWriteMessageName, parameters.wParam, parameters.lParam);
}
