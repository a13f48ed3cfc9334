// Request targets: the path and query parts, percent-decoding, and the mapping of a URL path to
// a file below a folder without ever leaving it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pf::server {

struct Target {
  std::string_view path;   // before "?", not decoded
  std::string_view query;  // after "?", empty without one
};
Target splitTarget(std::string_view target);

// %XX escapes decoded ("+" stays "+"); nothing for a malformed escape or a decoded NUL.
std::optional<std::string> percentDecode(std::string_view text);

// The relative file path a decoded URL path names: "/" is "index.html"; nothing when the path
// does not start with "/", has a ".." or "." segment, a backslash or an empty segment inside.
std::optional<std::filesystem::path> safeRelativePath(std::string_view decodedPath);

}  // namespace pf::server
