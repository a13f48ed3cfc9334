/*
 * Parses dotted decimal versions into numbers and compares them number by number, treating missing
 * trailing parts as zero.
 */
#include "version.h"

#include <algorithm>

namespace pawnforge {

namespace {

constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kMaxDigits = 9;  // fits in 32 bits

}  // namespace

std::optional<Version> parseVersion(std::string_view text) {
  Version version;
  std::size_t start = 0;
  for (;;) {
    // find gives npos for the last part, and min clamps it to the text's end. For example, with
    // "1.10" the first part is "1" and then npos becomes 4, giving "10".
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const std::string_view part = text.substr(start, dot - start);
    if (part.empty() || part.size() > kMaxDigits ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    std::uint32_t n = 0;
    for (char c : part) n = n * 10 + static_cast<std::uint32_t>(c - '0');
    version.parts.push_back(n);
    // A ninth part rejects the whole text, so at most eight are kept.
    if (version.parts.size() > kMaxParts) return std::nullopt;
    if (dot == text.size()) return version;
    start = dot + 1;
  }
}

int compareVersions(const Version& a, const Version& b) {
  const std::size_t n = std::max(a.parts.size(), b.parts.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t x = i < a.parts.size() ? a.parts[i] : 0;
    const std::uint32_t y = i < b.parts.size() ? b.parts[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace pawnforge
