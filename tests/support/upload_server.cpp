/*
 * Starts the Python HTTPS server as a detached Linux process and then talks to it through files in
 * a shared temporary folder. The constructor waits for the file of ports, which port() later
 * searches in memory. Request records are read from the folder afresh on each call, so a result
 * shows what was recorded at that moment. Empty marker files carry the signals the other way, to
 * release held answers and to stop.
 */
#include "upload_server.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "host_session.h"

namespace {

// A value that does not fit makes the call return the needed size, above 1024, so an overlong
// value reads as unset.
std::string environmentValue(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD n = GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? toUtf8(std::wstring(value, n)) : std::string();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool sameName(const std::string& a, const std::string& b) {
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "<scenario>-<number>.req": the request line and headers (CR LF each), a
// blank line, the body.
bool parseRecord(const std::wstring& fileName, const std::string& bytes, RecordedRequest& request) {
    const std::string name = toUtf8(fileName);
    // The last dash is the separator, so a scenario name may contain dashes itself: "a-b-12.req"
    // gives "a-b" and 12, as atoi stops at the dot.
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || name.size() < 5 || name.compare(name.size() - 4, 4, ".req") != 0) return false;
    request.scenario = name.substr(0, dash);
    request.number = std::atoi(name.substr(dash + 1).c_str());
    const size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    request.body = bytes.substr(headEnd + 4);
    // Keeps the CR LF of the last header but not the blank line, so the loop meets no empty line
    // at the end.
    std::istringstream head(bytes.substr(0, headEnd + 2));
    std::string line;
    bool first = true;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            request.requestLine = line;
            first = false;
            continue;
        }
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) request.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return true;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& h : headers) {
        if (sameName(h.first, name)) return h.second;
    }
    return std::string();
}

UploadServer::UploadServer() {
    const std::string certs = environmentValue(L"TINDRAL_UPLOAD_CERTS");
    if (certs.empty()) {
        ADD_FAILURE() << "TINDRAL_UPLOAD_CERTS is not set: run the test through CTest, whose fixture makes "
                         "and trusts the test certificates";
        return;
    }
    const std::string work = wineToLinux(work_.path());
    const std::string server = wineToLinux(repositoryRoot() + L"\\tests\\upload_server\\server.py");
    // setsid: the server outlives the shell that starts it; it ends on the
    // "stop" file, when its folder goes, or after its lifetime.
    const LinuxCommandResult run =
        runLinuxCommand("setsid /usr/bin/python3 " + quoted(server) + " --certs " + quoted(certs) + " --work " +
                        quoted(work) + " --lifetime 900 </dev/null >" + quoted(work + "/server.log") + " 2>&1 &");
    // The command ends in "&", so the shell returns at once and this code tells only whether the
    // launch worked. A server that fails afterwards shows up below as a missing "ports" file.
    if (run.exitCode != 0) {
        ADD_FAILURE() << "could not start the upload server: " << run.output;
        return;
    }
    // Up to 600 waits of 50 ms, about 30 seconds.
    for (int i = 0; i < 600 && !work_.exists(L"ports"); ++i) Sleep(50);
    const auto listing = work_.readBytes(L"ports");
    if (!listing) {
        ADD_FAILURE() << "the upload server did not start: " << work_.readBytes(L"server.log").value_or("");
        return;
    }
    std::istringstream lines(*listing);
    std::string scenario;
    unsigned port = 0;
    while (lines >> scenario >> port) ports_.emplace_back(scenario, static_cast<unsigned short>(port));
    started_ = !ports_.empty();
}

UploadServer::~UploadServer() {
    // The wait, at most about 10 seconds, comes before work_ is destroyed, because the server
    // still uses that folder until it has stopped.
    work_.writeText(L"stop", std::string());
    for (int i = 0; i < 200 && !work_.exists(L"stopped"); ++i) Sleep(50);
}

unsigned short UploadServer::port(const std::string& scenario) const {
    for (const auto& p : ports_) {
        if (p.first == scenario) return p.second;
    }
    return 0;
}

std::vector<RecordedRequest> UploadServer::requests() const {
    std::vector<RecordedRequest> requests;
    for (const std::wstring& name : work_.list()) {
        RecordedRequest request;
        const auto bytes = work_.readBytes(name);
        // The folder also holds the log, the ports and the markers; parseRecord turns them away by
        // their names.
        if (bytes && parseRecord(name, *bytes, request)) requests.push_back(std::move(request));
    }
    // The folder list is sorted by name, which would put "paste-10.req" before "paste-2.req".
    std::sort(requests.begin(), requests.end(),
              [](const RecordedRequest& a, const RecordedRequest& b) { return a.number < b.number; });
    return requests;
}

void UploadServer::releaseHeldAnswers() const { work_.writeText(L"release", std::string()); }

size_t UploadServer::silentConnectionsClosed() const {
    size_t closed = 0;
    for (const std::wstring& name : work_.list()) closed += name.rfind(L"silent-closed-", 0) == 0;
    return closed;
}
