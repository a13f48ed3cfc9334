#pragma once

#include <webkit2/webkit2.h>

namespace pawnforge {

// For tests and benchmarks only (PAWNFORGE_REQUEST_LOG names a file): appends the address of
// every request the page makes, one per line, so a test can prove nothing left the machine.
void installRequestLog(WebKitWebView* view);

}  // namespace pawnforge
