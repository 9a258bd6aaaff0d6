#include "wfx/frame/startup.h"

#include "shared/language.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/lookout_state.h"
#include "wfx/core/module.h"
#include "wfx/core/plugin_settings.h"
#include "wfx/store/store_refresh.h"
#include "wfx/store/load_store.h"

namespace {
constexpr int statusOperationDelete = 8;
constexpr int statusStart = 0;

void loadLanguageStep() {
    loadLanguage(pluginFolder(), L"Tindral", settingsFilePath());
}

void readPauseSettingStep() {
    lookout().paused = settings().startPaused != 0;
}

void loadStoreStep() {
    loadStore();
}

// A failing step must not take the steps after it down with it.
void runStep(void (*step)()) noexcept {
    try {
        if (step) step();
    } catch (...) {
    }
}
}  // namespace

FrameState& frame() {
    static FrameState instance;
    return instance;
}

const StartUpSteps& defaultStartUpSteps() {
    static const StartUpSteps steps{loadLanguageStep, readPauseSettingStep, createBackgroundWindow,
                                    claimStoreFolder, loadStoreStep};
    return steps;
}

void startUp() {
    startUp(defaultStartUpSteps());
}

void startUp(const StartUpSteps& steps) {
    FrameState& f = frame();
    if (f.started) return;
    f.started = true;  // before anything else: a re-entrant call does nothing
    // The background window made below lives until the process ends, and so
    // must its window procedure.
    pinModuleForProcessLife();
    runStep(steps.loadLanguage);
    runStep(steps.readPauseSetting);
    runStep(steps.createBackgroundWindow);
    runStep(steps.claimStoreFolder);
    runStep(steps.loadStore);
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
