/*
 * Answers and records what a plug-in reports through its callbacks. The wide and ANSI variants end
 * in the same RequestLog, which holds wide text only, so a reader of the log need not know which
 * variant was called. Answers must be queued before the request that is to use them.
 */
#include "host/requests.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMessageOk = 8;  // RT_MsgOK: the user can only confirm

bool answerRequest(int pluginNumber, int type, std::wstring title, std::wstring text) {
    RequestLog& log = requestLog();
    bool answer = true;
    // A confirm-only message is answered true and leaves the queue alone: with one queued false,
    // such a message gets true and the next question gets the false.
    if (type != kMessageOk) {
        answer = log.defaultAnswer;
        if (!log.answers.empty()) {
            answer = log.answers.front();
            log.answers.pop_front();
        }
    }
    log.requests.push_back({pluginNumber, type, std::move(title), std::move(text), answer});
    return answer;
}

}  // namespace

RequestLog& requestLog() {
    static RequestLog log;
    return log;
}

std::string ansiFromWide(const std::wstring& text) {
    if (text.empty()) return {};
    // With -1 as the input length the count includes the terminator; it is 0 on failure, where the
    // one-byte minimum below yields an empty result.
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(std::max(length, 1)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    // Cuts off the terminator that the conversion wrote into the string.
    result.resize(strlen(result.c_str()));
    return result;
}

BOOL WINAPI requestCallbackW(int pluginNumber, int type, WCHAR* title, WCHAR* text, WCHAR* returned, int maxLength) {
    // The answer travels in the return value alone; `returned` is not written.
    return answerRequest(pluginNumber, type, title ? title : L"", text ? text : L"") ? TRUE : FALSE;
}

BOOL WINAPI requestCallbackA(int pluginNumber, int type, char* title, char* text, char* returned, int maxLength) {
    return answerRequest(pluginNumber, type, wideFromAnsi(title), wideFromAnsi(text)) ? TRUE : FALSE;
}

int WINAPI progressCallbackW(int, WCHAR*, WCHAR*, int) {
    ++requestLog().progressCalls;
    return 0;  // go on
}

int WINAPI progressCallbackA(int, char*, char*, int) {
    ++requestLog().progressCalls;
    return 0;
}

void WINAPI logCallbackW(int, int messageType, WCHAR* text) {
    requestLog().logLines.push_back(std::to_wstring(messageType) + L" " + (text ? text : L""));
}

void WINAPI logCallbackA(int, int messageType, char* text) {
    requestLog().logLines.push_back(std::to_wstring(messageType) + L" " + wideFromAnsi(text));
}
