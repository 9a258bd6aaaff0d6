#include "wfx/frame/startup.h"

#include "shared/language.h"
#include "wfx/capture/background_window.h"
#include "wfx/frame/module.h"
#include "wfx/frame/plugin_settings.h"
#include "wfx/store/load_store.h"

namespace {
constexpr int statusOperationDelete = 8;
constexpr int statusStart = 0;
}  // namespace

FrameState& frame() {
    static FrameState instance;
    return instance;
}

void startUp() {
    FrameState& f = frame();
    if (f.started) return;
    f.started = true;
    loadLanguage(pluginFolder(), L"Tindral", settingsFilePath());
    f.paused = getInt(L"Settings", L"StartPaused", 0) != 0;
    createBackgroundWindow();
    loadStore();
}

void initialiseFromHost(int pluginNr, RequestProcW request) {
    FrameState& f = frame();
    f.pluginNumber = pluginNr;
    f.requestProc = request;
    startUp();
    f.hostInitialised.exchange(1);
}

void noteStatusInfo(int infoStartEnd, int infoOperation) {
    if (infoOperation != statusOperationDelete) return;
    FrameState& f = frame();
    f.deleteBatchActive = (infoStartEnd == statusStart);
    f.deleteBatchDecision = 0;
}
