// The once-only start-up and the frame's own host calls.
#pragma once
#include "wfx/frame/frame_state.h"

// Runs the start-up sequence once per process.
void startUp();

// What FsInitW does after the callbacks arrive.
void initialiseFromHost(int pluginNr, RequestProcW request);
// What FsStatusInfoW does.
void noteStatusInfo(int infoStartEnd, int infoOperation);
