// Questions and messages to the user through the host's request callback.
#pragma once
#include "wfx/frame/frame_state.h"

#include <string>

constexpr int requestMessageOk = 8;  // RT_MsgOK: a message with an OK button
constexpr int requestYesNo = 9;      // RT_MsgYesNo: a yes/no question

// Calls the request callback with the plug-in number, the type, the title
// "Tindral", the text, a zeroed reply buffer and a reply length of 4.
// Returns true when the host answered yes (non-zero). Without a callback
// nothing is asked and the result is true: the caller goes ahead unconfirmed.
bool askHost(const FrameState& f, int requestType, const std::wstring& text);
