// A stand-in for the host's request callback in unit tests: answers from a
// queue (yes once the queue is empty) and records every call.
#pragma once
#include "wfx/frame/frame_state.h"

#include <deque>
#include <string>
#include <vector>

struct RecordedRequest {
    int pluginNumber;
    int type;
    std::wstring title;
    std::wstring text;
    int replyLength;
};

struct RequestRecorder {
    std::deque<bool> answers;
    std::vector<RecordedRequest> requests;

    static RequestRecorder& current() {
        static RequestRecorder recorder;
        return recorder;
    }
    static BOOL __stdcall callback(int pluginNr, int type, WCHAR* title, WCHAR* text, WCHAR* reply, int maxlen) {
        RequestRecorder& r = current();
        r.requests.push_back({pluginNr, type, title ? title : L"", text ? text : L"", maxlen});
        if (reply && reply[0] != L'\0') r.requests.back().text += L" [reply buffer not zeroed]";
        bool yes = true;
        if (type != 8 && !r.answers.empty()) {
            yes = r.answers.front();
            r.answers.pop_front();
        }
        return yes ? TRUE : FALSE;
    }
    // A fresh recorder, installed in the frame state with plug-in number 7.
    static void install(FrameState& f) {
        current() = RequestRecorder{};
        f.pluginNumber = 7;
        f.requestProc = callback;
    }
};
