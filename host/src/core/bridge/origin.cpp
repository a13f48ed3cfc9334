#include "origin.h"

#include <algorithm>
#include <cctype>

namespace pawnforge {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string originOf(std::string_view uri) {
  const auto colon = uri.find("://");
  // With no "://" or an empty scheme, the origin is "", which can match no app origin.
  if (colon == std::string_view::npos || colon == 0) return "";
  const std::string_view scheme = uri.substr(0, colon);
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  std::string_view rest = uri.substr(colon + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials never count as the host: "pawnforge://app@evil.example" is evil.example.
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (rest.empty()) return "";
  return lower(scheme) + "://" + lower(rest);
}

bool isAllowedNavigation(std::string_view uri, std::string_view appOrigin) {
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  // An empty appOrigin would equal the "" origin of any address without an authority, so it is
  // refused first.
  return !appOrigin.empty() && originOf(uri) == appOrigin;
}

bool isExternalWebAddress(std::string_view uri) {
  // With no ':' the whole string is taken as the scheme, and its lower-cased form is then neither
  // http nor https.
  const std::string scheme = lower(uri.substr(0, uri.find(':')));
  return (scheme == "https" || scheme == "http") && !originOf(uri).empty();
}

}  // namespace pawnforge
