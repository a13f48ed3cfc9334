#pragma once

#include "host_context.h"

namespace pawnforge {

// The one window: title, 1400 × 880, never below 1024 × 700, placed by the system. Fills
// `host.view`, `host.window` and `host.webContext`.
void createMainWindow(HostContext& host, bool automated);

}  // namespace pawnforge
