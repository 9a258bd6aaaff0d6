/*
 * Sends a form POST or a HEAD request through a table of WinHTTP functions, used only after
 * httpAvailable() has agreed. Both requests open a session, a connection and a request in that
 * order, each held by an InternetHandle, so an early return closes whatever is open. The POST then
 * sets its limits, sends the form, waits for the headers, and reads status and body, turning a
 * failure into an error text. The HEAD stops at the headers and gives only true or false. The
 * route and the POST limits come from process-wide slots that are looked up at each request.
 */
#include "wfx/upload/http_client.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <optional>
#include <vector>

#include "wfx/upload/winhttp_table.h"

namespace {

constexpr wchar_t userAgent[] = L"Tindral/1.0";
constexpr wchar_t formContentType[] = L"Content-Type: application/x-www-form-urlencoded";
constexpr wchar_t sendFailed[] = L"WinHttpSendRequest/WinHttpReceiveResponse failed, GetLastError=%lu";

// A session, connection or request handle, closed with the table's function.
// Declared in the order of opening, so they close in reverse order.
class InternetHandle {
public:
    InternetHandle(const WinHttpFunctions& winHttp, HINTERNET handle) : winHttp_(winHttp), handle_(handle) {}
    ~InternetHandle() {
        // A failed open leaves a null handle, which the callers test with operator bool and which
        // must not be closed.
        if (handle_) winHttp_.closeHandle(handle_);
    }
    // A copy would close the same handle a second time.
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
    // The route decides both name and port, so replacing the slot redirects the POST and the HEAD
    // alike.
    const HttpEndpoint endpoint = httpRouteCalls().endpointFor(host);
    return winHttp.connect(session, endpoint.host.c_str(), endpoint.port, 0);
}

HINTERNET openSecureRequest(const WinHttpFunctions& winHttp, HINTERNET connection, const wchar_t* verb,
                            const wchar_t* path) {
    return winHttp.openRequest(connection, verb, path, nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                               WINHTTP_FLAG_SECURE);
}

std::wstring numbered(const wchar_t* format, unsigned long number) {
    // The longest format here, sendFailed, has 63 characters besides its number, and a 32-bit
    // number adds at most ten, so 96 is enough. A longer format needs a larger buffer.
    wchar_t text[96];
    swprintf(text, 96, format, number);
    return text;
}

// The status as a number; 0 when it cannot be queried.
DWORD statusOf(const WinHttpFunctions& winHttp, HINTERNET request) {
    // With the number flag WinHTTP writes a DWORD instead of text. The 0 of a failed query lies
    // outside 200..299, so httpPostForm treats it as a refusal.
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!winHttp.queryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return 0;
    }
    return status;
}

std::wstring failureText(const wchar_t* format, DWORD error) {
    std::wstring text = numbered(format, error);
    if (error == ERROR_WINHTTP_TIMEOUT) text += L" (timed out)";
    return text;
}

// The body's length as the answer declares it; none for a chunked answer
// (or a length that is no number).
std::optional<unsigned long long> declaredLength(const WinHttpFunctions& winHttp, HINTERNET request) {
    wchar_t text[32] = {};
    // One character less than the buffer holds, so the zero at its end stays and the digit loop
    // below stops there. A header too long for the buffer makes the query fail and counts as no
    // declared length.
    DWORD size = sizeof text - sizeof(wchar_t);
    if (!winHttp.queryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                              WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    unsigned long long length = 0;
    const wchar_t* digit = text;
    for (; *digit >= L'0' && *digit <= L'9'; ++digit) {
        // Checked before multiplying, so the next digit cannot overflow: the largest length let
        // through, 1844674407370955160, becomes at most 18446744073709551609. A larger number
        // counts as undeclared, and the body is then bounded only while it is read.
        if (length > std::numeric_limits<unsigned long long>::max() / 10 - 1) return std::nullopt;
        length = length * 10 + static_cast<unsigned>(*digit - L'0');
    }
    // No digit at all, or anything after the digits as in "12a", makes the length unusable.
    if (digit == text || *digit != L'\0') return std::nullopt;
    return length;
}

std::wstring tooLarge(const HttpPostLimits& limits) {
    return L"response larger than " + std::to_wstring(limits.answerBytes) + L" bytes";
}

// Appends the body to `response`. Empty when the whole body came, at most
// limits.answerBytes of it, before the deadline; otherwise the error text.
std::wstring readBody(const WinHttpFunctions& winHttp, HINTERNET request, const HttpPostLimits& limits,
                      ULONGLONG deadline, std::string& response) {
    const std::optional<unsigned long long> declared = declaredLength(winHttp, request);
    // Gives up before reading anything, so `response` stays as it was.
    if (declared && *declared > limits.answerBytes) return tooLarge(limits);
    std::vector<char> buffer(16384);
    size_t received = 0;
    for (;;) {
        // Looked at once per round, between the blocking calls, so the end may come later than the
        // deadline by as long as one round's calls take.
        if (GetTickCount64() > deadline) return numbered(L"no complete response within %lu ms", limits.answerMs);
        DWORD available = 0;
        if (!winHttp.queryDataAvailable(request, &available)) {
            return failureText(L"reading the response failed, GetLastError=%lu", GetLastError());
        }
        if (available == 0) break;
        // Tested only after more data was announced: a body of exactly the limit ends at the zero
        // above and is accepted, one byte more is refused.
        if (received == limits.answerBytes) return tooLarge(limits);
        // The room left is part of the minimum, so `received` cannot pass the limit. With 10 bytes
        // of room and 5000 available, 10 are read, and the next round then decides whether the
        // body was too large.
        const size_t piece = std::min<size_t>({available, buffer.size(), limits.answerBytes - received});
        DWORD read = 0;
        if (!winHttp.readData(request, buffer.data(), static_cast<DWORD>(piece), &read)) {
            return failureText(L"reading the response failed, GetLastError=%lu", GetLastError());
        }
        if (read == 0) break;
        response.append(buffer.data(), read);
        received += read;
    }
    // A body that broke off can end the loop just as a complete one does, and only the declared
    // length tells them apart. The count is of the bytes read here, not response.size(), because
    // the caller's string may already have held text.
    if (declared && received < *declared) {
        return L"response shorter than its Content-Length (" + std::to_wstring(received) + L" of " +
               std::to_wstring(*declared) + L" bytes)";
    }
    return std::wstring();
}

// The limits of one POST: WinHTTP's time-outs for each phase, and no
// redirect (it would send the form again, perhaps in plain text).
bool limitRequest(const WinHttpFunctions& winHttp, HINTERNET request, const HttpPostLimits& limits) {
    // The table may lack this function. The POST then fails instead of running without its limits,
    // while httpHeadReachable goes on without the option.
    if (!winHttp.setOption) return false;
    DWORD responseMs = limits.receiveMs;
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // The first call that fails ends the chain and the form is not sent. The options have to be in
    // place before sendRequest, as the redirect policy must already hold when the answer arrives.
    return winHttp.setTimeouts(request, static_cast<int>(limits.resolveMs), static_cast<int>(limits.connectMs),
                               static_cast<int>(limits.sendMs), static_cast<int>(limits.receiveMs)) &&
           winHttp.setOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs, sizeof responseMs) &&
           winHttp.setOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
}

}  // namespace

HttpRouteCalls& httpRouteCalls() {
    // Created at the first call and handed out by reference, so a replaced function serves all
    // later requests.
    static HttpRouteCalls calls{directEndpoint};
    return calls;
}

HttpPostLimits& httpPostLimits() {
    static HttpPostLimits limits;
    return limits;
}

bool httpPostForm(const std::wstring& host, const std::wstring& path, const std::string& body, std::string& response,
                  std::wstring& error) {
    if (!httpAvailable()) {
        error = L"winhttp.dll could not be loaded";
        return false;
    }
    // The local name hides the function of the same name, hence the leading colons.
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
    // A copy, so one request keeps the same limits from its time-outs to its error texts even if
    // the slot changes meanwhile.
    const HttpPostLimits limits = httpPostLimits();
    if (!limitRequest(winHttp, request.get(), limits)) {
        error = L"WinHttpSetTimeouts/WinHttpSetOption failed";
        return false;
    }
    // The length travels as a DWORD: a longer body is refused as the
    // library would refuse it.
    if (body.size() > std::numeric_limits<DWORD>::max()) {
        error = numbered(sendFailed, ERROR_INVALID_PARAMETER);
        return false;
    }
    const DWORD length = static_cast<DWORD>(body.size());
    // A header length of -1 lets WinHTTP measure the zero-terminated text. The whole body goes
    // with this call, so its length is given both as the data here and as the total. The cast is
    // needed only because the parameter is not const.
    if (!winHttp.sendRequest(request.get(), formContentType, static_cast<DWORD>(-1L), const_cast<char*>(body.data()),
                             length, length, 0)) {
        error = failureText(sendFailed, GetLastError());
        return false;
    }
    // Starts once the form is sent, so a slow upload does not use up the answer's time. The wait
    // for the headers counts, but is checked only when readBody begins.
    const ULONGLONG deadline = GetTickCount64() + limits.answerMs;
    if (!winHttp.receiveResponse(request.get(), nullptr)) {
        error = failureText(sendFailed, GetLastError());
        return false;
    }
    const DWORD status = statusOf(winHttp, request.get());
    // Read before the status is judged, so the caller gets the body of a refused request too. The
    // status then wins over a reading error: a 500 with a broken-off body is reported as HTTP 500.
    const std::wstring unread = readBody(winHttp, request.get(), limits, deadline, response);
    if (status < 200 || status > 299) {
        error = numbered(L"HTTP %lu", status);
        return false;
    }
    if (!unread.empty()) {
        error = unread;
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
    // Set on the session before anything is opened from it, because the connection and the request
    // take their time-outs over from there.
    winHttp.setTimeouts(session.get(), 2000, 2500, 2500, receiveMs);
    const InternetHandle connection(winHttp, connectTo(winHttp, session.get(), host));
    if (!connection) return false;
    const InternetHandle request(winHttp, openSecureRequest(winHttp, connection.get(), L"HEAD", L"/"));
    if (!request) return false;
    if (winHttp.setOption) {
        DWORD responseMs = receiveMs;
        winHttp.setOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs, sizeof responseMs);
    }
    // Headers are enough: the status is not queried and no body is read, so a 404 counts as
    // reachable.
    return winHttp.sendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
           winHttp.receiveResponse(request.get(), nullptr);
}
