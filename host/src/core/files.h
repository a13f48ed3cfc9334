#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "huge_pages.h"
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
// given, receives the identity of the very file read. `Text` is std::string or LargeString.
template <class Text = std::string>
Result<Text> readWholeFile(const std::filesystem::path& file, FileIdentity* identity = nullptr);
extern template Result<std::string> readWholeFile(const std::filesystem::path&, FileIdentity*);
extern template Result<LargeString> readWholeFile(const std::filesystem::path&, FileIdentity*);

// Writes every byte, retrying short writes and interruptions.
Result<Done> writeAll(int fd, std::string_view bytes);

}  // namespace pawnforge
