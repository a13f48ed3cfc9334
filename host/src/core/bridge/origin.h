#pragma once

#include <string>
#include <string_view>

namespace pawnforge {

inline constexpr const char* kAppScheme = "pawnforge";
inline constexpr const char* kAppOrigin = "pawnforge://app";
inline constexpr const char* kAppStartUrl = "pawnforge://app/index.html";
// Where the page of the app's own origin fetches its saved games (served from the store).
inline constexpr const char* kLibraryPath = "/store/pawnforge_saved_games_v1";

// "scheme://host[:port]" in lower case, or "" for an address without an authority
// ("about:blank", "data:…").
std::string originOf(std::string_view uri);

// Addresses the window may show: its own origin, and the blank documents frames start from.
bool isAllowedNavigation(std::string_view uri, std::string_view appOrigin);

// Outside addresses a user may follow in the system browser.
bool isExternalWebAddress(std::string_view uri);

}  // namespace pawnforge
