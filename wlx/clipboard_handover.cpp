#include "wlx/clipboard_handover.h"

#include "shared/process_window.h"

HWND ownBackgroundWindow() {
    return findOwnMessageWindow(backgroundWindowClass);
}

void notifyOwnClipboardWrite(uint32_t id, uint32_t distance) {
    const MarkerParameters parameters = markerParameters(id, distance);
    sendToBackgroundWindow(ownBackgroundWindow(), ownWriteMessageName, parameters.wParam, parameters.lParam);
}
