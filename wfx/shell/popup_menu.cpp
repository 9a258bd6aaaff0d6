/*
 * Runs the popup from the hotkey to the paste. showPopupMenu notes the foreground window, builds a
 * model from the store, turns it into a menu and waits in TrackPopupMenuEx; the returned command
 * is looked up in that same model and goes to takePopupChoice. That writes the clipboard and
 * starts a timer on the host window, whose procedure calls runAutoPaste to send the keys.
 * PopupState carries the noted target from one step to the next.
 */
#include "wfx/shell/popup_menu.h"

#include "wfx/capture/clipboard_access.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/shell/paste_keys.h"
#include "wfx/store/entry_store.h"
#include "wfx/store/store_refresh.h"

namespace {

constexpr UINT trackFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;

LRESULT CALLBACK popupHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == pasteTimerId) {
        // An exception must not leave a window procedure, as its caller is Windows and not C++
        // code.
        try {
            runAutoPaste();
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

UniqueMenu createMenuOfItems(const std::vector<PopupItem>& items);

bool appendItem(HMENU menu, const PopupItem& item) {
    switch (item.kind) {
    case PopupItemKind::Separator:
        return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
    case PopupItemKind::Submenu: {
        UniqueMenu submenu = createMenuOfItems(item.children);
        if (!submenu) return false;
        // Until this append succeeds the submenu belongs to the local handle, which destroys it on
        // the early return.
        if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.get()), item.label.c_str())) return false;
        submenu.release();  // the menu owns it now
        return true;
    }
    case PopupItemKind::Command:
        break;
    }
    return AppendMenuW(menu, MF_STRING | (item.grayed ? MF_GRAYED : 0), item.id, item.label.c_str()) != FALSE;
}

// Which entry the returned command stands for, looked up after the menu
// closed: a capture while the menu was open may have moved the entries.
const std::wstring* textOfCommand(const PopupMenuModel& model, UINT command) {
    const std::optional<PopupChoice> choice = popupChoiceOf(model, command);
    return choice ? chosenText(store(), *choice) : nullptr;
}

UniqueMenu createMenuOfItems(const std::vector<PopupItem>& items) {
    UniqueMenu menu(CreatePopupMenu());
    if (!menu) return menu;
    // One failed item gives up the whole menu, so a menu with entries silently left out is not
    // shown.
    for (const PopupItem& item : items)
        if (!appendItem(menu.get(), item)) return UniqueMenu();
    return menu;
}

struct MenuOpenScope {
    explicit MenuOpenScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~MenuOpenScope() { flag_ = false; }
    bool& flag_;
};

}  // namespace

PopupState& popup() {
    static PopupState instance;
    return instance;
}

HWND ensurePopupHostWindow() {
    PopupState& p = popup();
    if (p.hostWindow) return p.hostWindow;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = popupHostProc;
    windowClass.hInstance = moduleHandle();
    windowClass.lpszClassName = popupHostWindowClass;
    RegisterClassW(&windowClass);  // a class left from an earlier attempt serves as well
    p.hostWindow = CreateWindowExW(WS_EX_TOOLWINDOW, popupHostWindowClass, L"Tindral", WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, moduleHandle(), nullptr);
    return p.hostWindow;
}

UniqueMenu createPopupMenu(const PopupMenuModel& model) {
    return createMenuOfItems(model.items);
}

void showPopupMenu() {
    PopupState& p = popup();
    if (p.menuOpen) return;
    // Has to come before SetForegroundWindow(host) below, after which the host would be noted as
    // its own paste target.
    p.pasteTarget = GetForegroundWindow();
    const HWND host = ensurePopupHostWindow();
    if (!host) return;
    // Another instance may write the store: the menu lists what is on disk.
    refreshReadOnlyViewNow();
    const TindralSettings& options = settings();
    // Copied before the menu opens, so a settings change while it is open does not affect this
    // choice.
    const bool autoPaste = options.autoPaste != 0;
    const PopupMenuModel model = buildPopupMenu(store(), PopupOptions{options.popupEntries, options.popupSticky != 0});
    UniqueMenu menu = createPopupMenu(model);
    if (!menu) return;

    POINT at{};
    GetCursorPos(&at);
    // Windows closes a popup menu on a click elsewhere only if its owner is the foreground window.
    SetForegroundWindow(host);
    UINT command = 0;
    {
        // The menu runs its own message loop, in which another hotkey can arrive; the flag turns
        // that one away, and the scope clears it even on an exception.
        MenuOpenScope open(p.menuOpen);
        command = static_cast<UINT>(TrackPopupMenuEx(menu.get(), trackFlags, at.x, at.y, host, nullptr));
    }
    // The known companion of the SetForegroundWindow call above: an empty message makes the
    // owner's queue turn over once, so that the next menu does not vanish at once.
    PostMessageW(host, WM_NULL, 0, 0);
    menu.reset();
    takePopupChoice(textOfCommand(model, command), autoPaste);
}

void takePopupChoice(const std::wstring* chosen, bool autoPaste) {
    PopupState& p = popup();
    if (!chosen) {
        if (p.pasteTarget) SetForegroundWindow(p.pasteTarget);
        return;
    }
    p.pasteText = *chosen;
    if (!writeClipboardText(p.pasteText)) return;
    if (!autoPaste || !p.pasteTarget || !IsWindow(p.pasteTarget) || !p.hostWindow) return;
    SetForegroundWindow(p.pasteTarget);
    // Starting the timer again under the same id replaces a pending one, so two quick choices lead
    // to one paste.
    SetTimer(p.hostWindow, pasteTimerId, pasteDelayMs, nullptr);
}

void runAutoPaste() {
    PopupState& p = popup();
    KillTimer(p.hostWindow, pasteTimerId);
    // Windows may refuse a foreground change and the user may switch windows during the delay; the
    // keys would then reach the wrong window.
    if (!p.pasteTarget || GetForegroundWindow() != p.pasteTarget) return;
    // The keys as they are held now: this thread's own view of the keyboard
    // stopped following it when the menu closed and the target took the
    // foreground.
    std::vector<INPUT> inputs = pasteKeySequence([](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; });
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
