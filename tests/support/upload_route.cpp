/*
 * Answers the client's host lookups with localhost and one scenario's port, noting the asked
 * names. Both sit in one mutex-guarded global that the plain callback can reach, so a new RouteTo
 * replaces the port and empties the list.
 */
#include "support/upload_route.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

struct Routing {
    std::mutex lock;
    unsigned short port = 0;
    std::vector<std::wstring> askedHosts;
};
Routing routing;

HttpEndpoint toLocalServer(const std::wstring& host) {
    std::lock_guard<std::mutex> hold(routing.lock);
    routing.askedHosts.push_back(host);
    return HttpEndpoint{L"localhost", routing.port};
}

}  // namespace

RouteTo::RouteTo(const UploadServer& server, const std::string& scenario)
    : route_(httpRouteCalls(), HttpRouteCalls{toLocalServer}) {
    std::lock_guard<std::mutex> hold(routing.lock);
    routing.port = server.port(scenario);
    routing.askedHosts.clear();
    // Port 0 stands for an unknown scenario; the test is marked failed but runs on.
    EXPECT_NE(routing.port, 0) << scenario;
}

std::vector<std::wstring> RouteTo::askedHosts() const {
    std::lock_guard<std::mutex> hold(routing.lock);
    return routing.askedHosts;
}
