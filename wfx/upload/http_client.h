// The HTTPS client of the uploads: a form POST that returns the answer's
// body, and a HEAD request that only tells whether the server answered.
// Both are synchronous and meant for worker threads, never the file
// manager's main thread. Each request opens and closes its own session.
#pragma once
#include <windows.h>
#include <winhttp.h>

#include <string>

// Where a request for a host name goes. The system's requests go to the
// named host on the HTTPS port; tests send them to a local server instead.
struct HttpEndpoint {
    std::wstring host;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
};
struct HttpRouteCalls {
    HttpEndpoint (*endpointFor)(const std::wstring& host);
};
// The process-wide slot (replaced by tests with ScopedCalls).
HttpRouteCalls& httpRouteCalls();

// How long each phase of a POST may take, and how much of its answer is
// taken. The phases are bounded by WinHTTP one call at a time; answerMs
// bounds the whole answer, from sending the request to its last byte, so
// that a server that trickles its answer is given up as well.
struct HttpPostLimits {
    DWORD resolveMs = 10000;
    DWORD connectMs = 10000;
    DWORD sendMs = 30000;
    DWORD receiveMs = 30000;
    DWORD answerMs = 60000;
    // A link and an error text are short: 1 MiB is ample.
    size_t answerBytes = 1u << 20;
};
// The process-wide limits (replaced by tests with ScopedCalls).
HttpPostLimits& httpPostLimits();

// POSTs the form-encoded body to https://host/path with the Content-Type of a
// form, within the limits of httpPostLimits() and without following a
// redirect. Appends the answer's body to `response` (also for a refused
// request), never more than the limit's bytes. False for any answer outside
// 200..299 or any failure, with `error` set to one of: "winhttp.dll could
// not be loaded", "WinHttpOpen failed", "WinHttpConnect failed",
// "WinHttpOpenRequest failed", "WinHttpSetTimeouts/WinHttpSetOption
// failed", "WinHttpSendRequest/WinHttpReceiveResponse failed,
// GetLastError=<n>" (with " (timed out)" after a time-out), "HTTP <status>"
// (0 when no status came), "response larger than <limit> bytes", "no
// complete response within <limit> ms", "reading the response failed,
// GetLastError=<n>", "response shorter than its Content-Length (<got> of
// <declared> bytes)".
bool httpPostForm(const std::wstring& host, const std::wstring& path, const std::string& body, std::string& response,
                  std::wstring& error);

// True when a HEAD of https://host/ got any HTTP answer, whatever its status.
// Bounded by short time-outs (resolve 2 s, connect, send and receive 2.5 s).
bool httpHeadReachable(const std::wstring& host);
