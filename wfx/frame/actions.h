// What opening an object of the drive does: the action rows (pause or
// resume Lookout, clear the history, the comments overview), the overview
// behind the properties of every row, the properties of an entry, and
// putting an entry's text back on the clipboard.
#pragma once
#include "wfx/frame/frame_state.h"
#include "wfx/store/entry_store.h"

#include <windows.h>
#include <string>

// Results of FsExecuteFileW.
constexpr int fsExecOk = 0;
constexpr int fsExecError = 1;
constexpr int fsExecYourself = -1;  // the host fetches the file and opens it itself

// The host's command message and its command to re-read the source panel.
constexpr UINT hostCommandMessage = WM_USER + 51;
constexpr WPARAM hostCommandRereadPanel = 540;

extern const wchar_t* const confirmClearHistoryKey;
extern const wchar_t* const confirmClearHistoryDefault;
extern const wchar_t* const historyClearedKey;
extern const wchar_t* const historyClearedDefault;

// The dialogs and the clipboard write the actions reach, replaceable so
// tests can see which one was called and provoke a failed clipboard write.
struct ActionCalls {
    void (*showProperties)(HWND owner, const HistoryEntry& entry);
    void (*showOverview)(HWND owner);
    void (*showComments)(HWND owner);
    bool (*writeClipboard)(const std::wstring& text);
};
const ActionCalls& realActionCalls();

enum class ActionRow { None, PauseOrResume, Clear, Comments, Folder };
// Which row a name (the last path component) denotes, in any language of the
// language file: the pause or resume row, the clear row, the comments row,
// or one of the folder rows (pinned root, paths, text blocks, screenshots,
// menu folder). None for everything else.
ActionRow actionRowOf(const std::wstring& name);

// FsExecuteFileW on the remote name with the verb ("open", "properties",
// others do nothing). Remembers the main window as the host's. Returns
// fsExecError when the name is neither a row nor an entry, when an entry's
// text to be opened is empty, or when the clipboard could not be written;
// fsExecYourself when a screenshot is opened; fsExecOk otherwise.
int executeFile(EntryStore& s, FrameState& f, HWND mainWindow, const std::wstring& remoteName,
                const std::wstring& verb, const ActionCalls& calls = realActionCalls());

// Asks (when the host gave a request callback), then empties the history,
// deletes its files when the history is persisted, has the host re-read its
// panel and tells the user. A "no" changes nothing. A store that may not be
// changed is told instead of asking; an index that cannot be deleted keeps
// the history and nothing more is said. Entry files that cannot be deleted
// are left behind.
void confirmAndClearHistory(EntryStore& s, const FrameState& f, HWND mainWindow);

// Posts the host's command to re-read its panel to the main window; nothing
// happens when the window is null or gone.
void requestPanelReread(HWND mainWindow);
