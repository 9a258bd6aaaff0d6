#include "wfx/upload/http_client.h"

#include <cwchar>
#include <limits>
#include <vector>

#include "wfx/upload/winhttp_table.h"

namespace {

constexpr wchar_t userAgent[] = L"Tindral/1.0";
constexpr wchar_t formContentType[] = L"Content-Type: application/x-www-form-urlencoded";

// A session, connection or request handle, closed with the table's function.
// Declared in the order of opening, so they close in reverse order.
class InternetHandle {
public:
    InternetHandle(const WinHttpFunctions& winHttp, HINTERNET handle) : winHttp_(winHttp), handle_(handle) {}
    ~InternetHandle() {
        if (handle_) winHttp_.closeHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    const WinHttpFunctions& winHttp_;
    HINTERNET handle_;
};

HttpEndpoint directEndpoint(const std::wstring& host) {
    return HttpEndpoint{host, INTERNET_DEFAULT_HTTPS_PORT};
}

HINTERNET openSession(const WinHttpFunctions& winHttp) {
    return winHttp.open(userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
}

HINTERNET connectTo(const WinHttpFunctions& winHttp, HINTERNET session, const std::wstring& host) {
    const HttpEndpoint endpoint = httpRouteCalls().endpointFor(host);
    return winHttp.connect(session, endpoint.host.c_str(), endpoint.port, 0);
}

HINTERNET openSecureRequest(const WinHttpFunctions& winHttp, HINTERNET connection, const wchar_t* verb,
                            const wchar_t* path) {
    return winHttp.openRequest(connection, verb, path, nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                               WINHTTP_FLAG_SECURE);
}

std::wstring numbered(const wchar_t* format, unsigned long number) {
    wchar_t text[96];
    swprintf(text, 96, format, number);
    return text;
}

// The status as a number; 0 when it cannot be queried.
DWORD statusOf(const WinHttpFunctions& winHttp, HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!winHttp.queryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return 0;
    }
    return status;
}

// Appends the body as far as it can be read.
void readBody(const WinHttpFunctions& winHttp, HINTERNET request, std::string& response) {
    std::vector<char> buffer;
    for (;;) {
        DWORD available = 0;
        if (!winHttp.queryDataAvailable(request, &available) || available == 0) return;
        buffer.resize(available);
        DWORD read = 0;
        if (!winHttp.readData(request, buffer.data(), available, &read)) return;
        response.append(buffer.data(), read);
    }
}

}  // namespace

HttpRouteCalls& httpRouteCalls() {
    static HttpRouteCalls calls{directEndpoint};
    return calls;
}

bool httpPostForm(const std::wstring& host, const std::wstring& path, const std::string& body, std::string& response,
                  std::wstring& error) {
    if (!httpAvailable()) {
        error = L"winhttp.dll could not be loaded";
        return false;
    }
    const WinHttpFunctions& winHttp = ::winHttp();
    const InternetHandle session(winHttp, openSession(winHttp));
    if (!session) {
        error = L"WinHttpOpen failed";
        return false;
    }
    const InternetHandle connection(winHttp, connectTo(winHttp, session.get(), host));
    if (!connection) {
        error = L"WinHttpConnect failed";
        return false;
    }
    const InternetHandle request(winHttp, openSecureRequest(winHttp, connection.get(), L"POST", path.c_str()));
    if (!request) {
        error = L"WinHttpOpenRequest failed";
        return false;
    }
    // The length travels as a DWORD: a longer body is refused as the
    // library would refuse it.
    if (body.size() > std::numeric_limits<DWORD>::max()) {
        error = numbered(L"WinHttpSendRequest/WinHttpReceiveResponse failed, GetLastError=%lu", ERROR_INVALID_PARAMETER);
        return false;
    }
    const DWORD length = static_cast<DWORD>(body.size());
    if (!winHttp.sendRequest(request.get(), formContentType, static_cast<DWORD>(-1L), const_cast<char*>(body.data()),
                             length, length, 0) ||
        !winHttp.receiveResponse(request.get(), nullptr)) {
        error = numbered(L"WinHttpSendRequest/WinHttpReceiveResponse failed, GetLastError=%lu", GetLastError());
        return false;
    }
    const DWORD status = statusOf(winHttp, request.get());
    readBody(winHttp, request.get(), response);
    if (status < 200 || status > 299) {
        error = numbered(L"HTTP %lu", status);
        return false;
    }
    return true;
}

bool httpHeadReachable(const std::wstring& host) {
    if (!httpAvailable()) return false;
    const WinHttpFunctions& winHttp = ::winHttp();
    const InternetHandle session(winHttp, openSession(winHttp));
    if (!session) return false;
    constexpr int receiveMs = 2500;
    winHttp.setTimeouts(session.get(), 2000, 2500, 2500, receiveMs);
    const InternetHandle connection(winHttp, connectTo(winHttp, session.get(), host));
    if (!connection) return false;
    const InternetHandle request(winHttp, openSecureRequest(winHttp, connection.get(), L"HEAD", L"/"));
    if (!request) return false;
    if (winHttp.setOption) {
        DWORD responseMs = receiveMs;
        winHttp.setOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs, sizeof responseMs);
    }
    return winHttp.sendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
           winHttp.receiveResponse(request.get(), nullptr);
}
