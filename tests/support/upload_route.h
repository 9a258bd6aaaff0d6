// Sends the plug-in's HTTPS requests to the local upload server: the client
// still asks for the services' real host names, which the route seam maps
// to a port of the server for as long as a RouteTo lives.
#pragma once
#include <string>
#include <vector>

#include "support/scoped_fake.h"
#include "support/upload_server.h"
#include "wfx/upload/http_client.h"

class RouteTo {
public:
    // Every request of the scope goes to the port of the server's scenario.
    RouteTo(const UploadServer& server, const std::string& scenario);
    // The host names the client asked for, in order.
    std::vector<std::wstring> askedHosts() const;

private:
    ScopedCalls<HttpRouteCalls> route_;
};
