#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "https_client.h"
#include "release.h"
#include "result.h"

namespace pawnforge {

// Asks the endpoint for its release description. Nothing when it answers "204 No Content" or
// names a version that is not strictly newer than `currentVersion`.
Result<std::optional<Release>> checkForRelease(const std::string& endpoint,
                                               std::string_view currentVersion,
                                               const HttpsOptions& options);

}  // namespace pawnforge
