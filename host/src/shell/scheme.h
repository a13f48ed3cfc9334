#pragma once

#include <webkit2/webkit2.h>

namespace pawnforge {

// Serves the embedded interface at pawnforge://app/…, decoding each file on request.
void registerAppScheme(WebKitWebContext* context);

}  // namespace pawnforge
