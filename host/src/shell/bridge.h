#pragma once

#include "host_context.h"

namespace pawnforge {

// Injects the bridge script and answers its messages: command bodies run on the worker pool,
// replies go back on the window's thread.
void installBridge(HostContext& host, WebKitUserContentManager* content);

}  // namespace pawnforge
