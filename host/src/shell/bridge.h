#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host_context.h"

namespace pawnforge {

// Injects the bridge script and answers its messages: command bodies run on the worker pool,
// replies go back on the window's thread.
void installBridge(HostContext& host, WebKitUserContentManager* content);

// Ordered host→page channels, callable from any thread: every message hops to the window's
// thread, so the page sees them in the order they were sent.
void sendOnChannel(HostContext& host, std::string channel, nlohmann::json message);
void endChannel(HostContext& host, std::string channel);

}  // namespace pawnforge
