// The live facts behind the overview: the build, the folder, Lookout's time
// and captures, the hotkey's status, whether the history is persisted and
// the bytes the collections take on disk.
#include "wfx/capture/capture_rules.h"
#include "wfx/capture/time_texts.h"
#include "wfx/core/module.h"
#include "wfx/dialogs/overview_text.h"
#include "wfx/shell/hotkey.h"
#include "wfx/store/storage.h"

OverviewFacts currentOverviewFacts() {
    OverviewFacts facts;
    facts.bits = static_cast<unsigned>(sizeof(void*) * 8);
    facts.pluginFolder = pluginFolder();
    facts.lookoutDuration = lookoutDurationText();
    facts.capturesThisSession = lookoutCaptureCount();
    facts.hotkeyStatus = popupHotkey().status;
    facts.persistHistory = persistHistory();
    facts.historyBytes = historyDiskUsage();
    facts.pinnedBytes = pinnedDiskUsage();
    facts.screenshotBytes = screenshotDiskUsage();
    return facts;
}
