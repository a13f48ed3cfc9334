#pragma once

#include <webkit2/webkit2.h>

#include "host_context.h"

namespace pawnforge {

// Serves pawnforge://app/…: the embedded interface, decoding each file on request, and the
// saved games at kLibraryPath for the app's own page (the bridge's token in
// "X-PawnForge-Token"), read from the store on a worker.
void registerAppScheme(HostContext& host);

}  // namespace pawnforge
