#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// File access through descriptors opened close-on-exec, so that no child (the engine, a
// browser) ever inherits one.

// Which file a path named when it was read: a write that renames a new file over it, or changes
// it in place, gives another identity.
struct FileIdentity {
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `file` now, if there is one.
std::optional<FileIdentity> identityOf(const std::filesystem::path& file);

// The whole file as bytes; the system's error text when it cannot be read. `identity`, when
// given, receives the identity of the very file read.
Result<std::string> readWholeFile(const std::filesystem::path& file,
                                  FileIdentity* identity = nullptr);

// readWholeFile, with the errno of a failed open or read in `error` (0 when it worked).
Result<std::string> readWholeFile(const std::filesystem::path& file, FileIdentity* identity,
                                  int* error);

// Writes every byte, retrying short writes and interruptions.
Result<Done> writeAll(int fd, std::string_view bytes);

}  // namespace pawnforge
