#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pawnforge {

// A release version: whole numbers separated by dots ("0.5.1", "1.10"). Compared number by
// number, so "0.10.0" is newer than "0.9.9"; missing trailing numbers count as zero.
struct Version {
  std::vector<std::uint32_t> parts;
};

// Nothing for text that is not such a version (signs, letters, empty parts, huge numbers).
std::optional<Version> parseVersion(std::string_view text);

// Negative, zero or positive as `a` is older than, equal to or newer than `b`.
int compareVersions(const Version& a, const Version& b);

}  // namespace pawnforge
