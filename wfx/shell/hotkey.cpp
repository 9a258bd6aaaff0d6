/*
 * Registers the popup hotkey and keeps its state and status line for the process. The setting is
 * cleaned, parsed and registered in that order, and the first step that fails decides the state.
 * Other code gets only a const view of the result.
 */
#include "wfx/shell/hotkey.h"

#include "shared/language.h"
#include "shared/process_window.h"
#include "wfx/capture/background_window.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/shell/hotkey_grammar.h"
#include "wfx/shell/toast.h"

#include <optional>

namespace {
PopupHotkey& hotkey() {
    static PopupHotkey instance;
    return instance;
}
}  // namespace

const PopupHotkey& popupHotkey() {
    return hotkey();
}

std::wstring hotkeyStatusText(HotkeyState state, const std::wstring& hotkeyText) {
    switch (state) {
    case HotkeyState::Off:
        return translate(L"HotkeyOff", L"off");
    case HotkeyState::Invalid:
        return fillPlaceholder(translate(L"HotkeyInvalid", L"{k} - not understood"), L"{k}", hotkeyText);
    case HotkeyState::Active:
        return fillPlaceholder(translate(L"HotkeyActive", L"{k} - active"), L"{k}", hotkeyText);
    case HotkeyState::OtherInstance:
        return fillPlaceholder(translate(L"HotkeyOtherTc", L"{k} - held by Tindral in another TC"), L"{k}",
                               hotkeyText);
    // Busy leaves the switch for the shared return below, so every path returns a text.
    case HotkeyState::Busy:
        break;
    }
    return fillPlaceholder(translate(L"HotkeyBusy", L"{k} - already used by another program"), L"{k}", hotkeyText);
}

bool otherInstanceRunning() {
    return otherProcessHasMessageWindow(backgroundWindowClass);
}

// RegisterHotKey ties the hotkey to the calling thread, so this must run on the thread that
// created the owner window.
void setUpPopupHotkey(HWND owner) {
    PopupHotkey& h = hotkey();
    h.text = cleanHotkeySetting(settings().popupHotkey);
    const std::optional<HotkeyChord> chord = h.text.empty() ? std::nullopt : parseHotkey(h.text);
    if (h.text.empty()) {
        h.state = HotkeyState::Off;
    } else if (!chord) {
        h.state = HotkeyState::Invalid;
    } else if (RegisterHotKey(owner, popupHotkeyId, chord->modifiers | MOD_NOREPEAT, chord->key)) {
        h.state = HotkeyState::Active;
    } else {
        // The failed registration does not say who holds the hotkey, so the state is inferred from
        // whether another instance is running.
        h.state = otherInstanceRunning() ? HotkeyState::OtherInstance : HotkeyState::Busy;
    }
    h.status = hotkeyStatusText(h.state, h.text);
    if (h.state == HotkeyState::Busy) showTextToast(h.status, L"Tindral");
}
