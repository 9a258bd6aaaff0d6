// The local HTTPS stand-in for the paste service and the image host
// (tests/upload_server/server.py), run by a test program for its own use:
// one port per way of answering, every request recorded. Its certificates
// come from the CTest fixture that trusts the test CA for the run
// (TINDRAL_UPLOAD_CERTS names their Linux folder).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"

// One request as the server received it.
struct RecordedRequest {
    std::string scenario;
    int number = 0;  // counts the server's requests from 1
    std::string requestLine;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name (any letter case); empty
    // when there is none.
    std::string header(const std::string& name) const;
};

class UploadServer {
public:
    // Starts the server and waits until every port listens; a failure to
    // start is a test failure (started() is then false).
    UploadServer();
    // Stops the server.
    ~UploadServer();
    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    bool started() const { return started_; }
    // The port of a scenario of server.py ("paste", "image", "silent", ...);
    // 0 when there is no such scenario.
    unsigned short port(const std::string& scenario) const;
    // Every request so far, in the order of their numbers.
    std::vector<RecordedRequest> requests() const;
    // Lets the answers of the "hold" scenario go.
    void releaseHeldAnswers() const;
    // The connections to the "silent" scenario whose client gave up and
    // closed them.
    size_t silentConnectionsClosed() const;

private:
    TempFolder work_;
    std::vector<std::pair<std::string, unsigned short>> ports_;
    bool started_ = false;
};
