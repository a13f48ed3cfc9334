#pragma once

#include "host_context.h"

namespace pawnforge {

// Keeps the window on the host's own origin; a followed link to a web address opens in the
// system browser instead.
void guardNavigation(HostContext& host);

}  // namespace pawnforge
