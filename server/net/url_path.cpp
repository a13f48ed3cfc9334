/*
 * Splits a request target at its first "?", strictly percent-decodes the path, and maps the
 * decoded path to a relative file path segment by segment. It refuses anything that could climb
 * above the root.
 */
#include "net/url_path.h"

namespace pf::server {

Target splitTarget(std::string_view target) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return {target, {}};
  return {target.substr(0, q), target.substr(q + 1)};
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two characters after "%". For "a%4", i is 1 and 1 + 2 >= 3, so the whole
      // text is rejected.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // A NUL byte, whether raw or from "%00", rejects the whole text.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

std::optional<std::filesystem::path> safeRelativePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (path == "/") return std::filesystem::path("index.html");
  if (path.find('\\') != std::string_view::npos) return std::nullopt;
  std::filesystem::path rel;
  std::size_t start = 1;
  // Walks the segments between slashes. "/dir/" gives "dir" and then an empty last segment, which
  // becomes dir/index.html. "/a//b" has an empty inner segment and is refused.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto segment = path.substr(start, end - start);
    const bool last = end == path.size();
    if (segment == "." || segment == "..") return std::nullopt;
    if (segment.empty()) {
      if (!last) return std::nullopt;
      rel /= "index.html";  // "/dir/" names the folder's index
    } else {
      rel /= std::string(segment);
    }
    start = end + 1;
  }
  return rel;
}

}  // namespace pf::server
