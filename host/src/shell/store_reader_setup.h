#pragma once

#include "host_context.h"

namespace pawnforge {

// Lets WebKit load the store reader into the window's web process, for the host's own page
// only; call after the bridge has its token and before the view loads anything. Without the
// extension beside the program the page reads through the bridge command instead.
void offerStoreReader(HostContext& host);

}  // namespace pawnforge
