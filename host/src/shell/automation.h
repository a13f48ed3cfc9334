#pragma once

#include "host_context.h"

namespace pawnforge {

// True only when WebKit's WebDriver started us: it sets WEBKIT_INSPECTOR_SERVER for the program
// it launches. Automation stays off in every other run.
bool startedByWebDriver();

// Lets the driver take the existing window: answers its session with our name and version and
// hands it the view we already have.
void allowAutomation(HostContext& host);

}  // namespace pawnforge
