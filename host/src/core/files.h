#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// File access through descriptors opened close-on-exec, so that no child (the engine, a
// browser) ever inherits one.

// The whole file as bytes; the system's error text when it cannot be read.
Result<std::string> readWholeFile(const std::filesystem::path& file);

// Writes every byte, retrying short writes and interruptions.
Result<Done> writeAll(int fd, std::string_view bytes);

}  // namespace pawnforge
