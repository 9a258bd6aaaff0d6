// The callbacks the stand-in passes to FsInit/FsInitW: requests answered from
// a scripted queue, log lines and progress, all recorded for printing.
#pragma once
#include <deque>
#include <string>

#include "shared/ansi_text.h"
#include <vector>

#include "host/plugin.h"

struct RecordedRequest {
    int pluginNumber = 0;
    int type = 0;
    std::wstring title;
    std::wstring text;
    bool answer = false;
};

struct RequestLog {
    std::deque<bool> answers;  // consumed front first by every request except RT_MsgOK
    bool defaultAnswer = true;
    std::vector<RecordedRequest> requests;
    std::vector<std::wstring> logLines;
    int progressCalls = 0;
};

RequestLog& requestLog();

BOOL WINAPI requestCallbackW(int pluginNumber, int type, WCHAR* title, WCHAR* text, WCHAR* returned, int maxLength);
BOOL WINAPI requestCallbackA(int pluginNumber, int type, char* title, char* text, char* returned, int maxLength);
int WINAPI progressCallbackW(int pluginNumber, WCHAR* source, WCHAR* target, int percent);
int WINAPI progressCallbackA(int pluginNumber, char* source, char* target, int percent);
void WINAPI logCallbackW(int pluginNumber, int messageType, WCHAR* text);
void WINAPI logCallbackA(int pluginNumber, int messageType, char* text);

// The text in the ANSI code page (characters it lacks become its default character).
std::string ansiFromWide(const std::wstring& text);
