// The once-only start-up and the frame's own host calls.
#pragma once
#include "wfx/frame/frame_state.h"

// The steps of the start-up, in their order. Each runs whether or not the
// ones before it failed: a step that throws leaves its own part of the
// system empty or off and nothing else.
struct StartUpSteps {
    void (*loadLanguage)();            // the language table
    void (*readPauseSetting)();        // paused from [Settings] StartPaused
    void (*createBackgroundWindow)();  // Lookout's window and the hotkey
    void (*claimStoreFolder)();        // the writer lock, before the load
    void (*loadStore)();               // the store; it alone marks the store loaded
};
const StartUpSteps& defaultStartUpSteps();

// Runs the start-up sequence once per process: the first call sets
// `started` and runs every step; later calls return at once.
void startUp();
// The same with other steps (tests).
void startUp(const StartUpSteps& steps);

// What FsInitW does after the callbacks arrive.
void initialiseFromHost(int pluginNr, RequestProcW request);
// What FsStatusInfoW does.
void noteStatusInfo(int infoStartEnd, int infoOperation);
