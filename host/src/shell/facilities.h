#pragma once

#include <string>
#include <vector>

#include "host_context.h"

namespace pawnforge {

// Registers the updater facility, then the process facility, for the page to call through the
// bridge. `args` is the command line the program was started with, for restarts.
void registerFacilities(HostContext& host, std::vector<std::string> args);

// To call once the window is up: this copy has started, so the one an update replaced may go.
void confirmStarted(HostContext& host);

}  // namespace pawnforge
