#include "wfx/frame/host_requests.h"

#include <vector>

bool askHost(const FrameState& f, int requestType, const std::wstring& text) {
    if (!f.requestProc) return true;
    // The callback's parameters are not const: hand it copies it may write to.
    std::vector<WCHAR> title(L"Tindral", L"Tindral" + 8);
    std::vector<WCHAR> body(text.begin(), text.end());
    body.push_back(L'\0');
    WCHAR reply[16] = {};
    return f.requestProc(f.pluginNumber, requestType, title.data(), body.data(), reply, 4) != FALSE;
}
