#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace pawnforge {

// Runs a program (no shell) with no input, waits for it, and fails with its error output when
// it does not exit with 0. args[0] is the program's path.
Result<Done> runProgram(const std::vector<std::string>& args);

}  // namespace pawnforge
