/*
 * Keeps the process's single LookoutState in a function-local static, made on first use.
 */
#include "wfx/capture/lookout_state.h"

LookoutState& lookout() {
    static LookoutState state;
    return state;
}

HWND backgroundWindow() {
    return lookout().window;
}
