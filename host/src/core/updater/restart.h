#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "result.h"

namespace pawnforge {

// Replaces this process with `program` (same arguments and environment; args[0] is kept as
// given). Every descriptor of ours is closed on the way, so nothing leaks into the new program.
// Returns only when the program could not be started.
Failure restartProcess(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace pawnforge
