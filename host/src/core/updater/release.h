#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// The platform this host installs releases for, as release descriptions name it.
inline constexpr const char* kPlatformKey = "linux-x86_64";

// One release as the endpoint describes it, reduced to this platform.
struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;        // the release archive, HTTPS
  std::string signature;  // Base64 of its minisign signature file

  bool operator==(const Release&) const = default;
};

// Reads {"version","notes","pub_date","platforms":{"linux-x86_64":{"url","signature"}}}.
Result<Release> parseReleaseDescription(std::string_view text);

// "https://" followed by a host, in any letter case.
bool isHttpsUrl(std::string_view url);

}  // namespace pawnforge
