// How the exports answer a change of the store: the interface's result for
// each outcome, and the message that tells the user why a change was refused
// when the store may not be changed.
#pragma once
#include "wfx/frame/frame_state.h"
#include "wfx/store/store_change.h"

#include <string>

extern const wchar_t* const storeReadOnlyOtherWriterKey;
extern const wchar_t* const storeReadOnlyOtherWriterDefault;
extern const wchar_t* const storeReadOnlyUnreadableKey;
extern const wchar_t* const storeReadOnlyUnreadableDefault;
extern const wchar_t* const storeReadOnlyNotLoadedKey;
extern const wchar_t* const storeReadOnlyNotLoadedDefault;

// The translated text for the reason; empty for Allowed.
std::wstring readOnlyText(ReadOnlyReason reason);

// Shows the reason's text as a message with OK through the host's request
// callback, at most once per 10 seconds of the store's clock (a batch of
// refused deletes brings one message). Nothing for Allowed or without a
// callback.
void tellReadOnly(const FrameState& f, ReadOnlyReason reason);
// The next refusal is shown whatever the time.
void forgetReadOnlyNoticeForTesting();

// The file operations' result (FsPutFileW, FsRenMovFileW): FS_FILE_OK when
// done; FS_FILE_WRITEERROR when a write failed or the store is read-only
// (then the user is told why); FS_FILE_NOTSUPPORTED when the record is not
// found or the change has no meaning for it.
int fileResultOf(const FrameState& f, const StoreChange& change);
// The delete and folder operations' result: true when done; false otherwise,
// telling the user why when the store is read-only.
bool succeeded(const FrameState& f, const StoreChange& change);
