// Chess.com user names as this server accepts them: 2 to 40 letters, digits, "_" or "-". The
// check runs before any request leaves, so a name can never change the upstream address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf::server {

inline constexpr std::size_t kUsernameMin = 2;
inline constexpr std::size_t kUsernameMax = 40;

// The name in lower case (Chess.com's addresses and this server's cache key); nothing when the
// text is not a possible user name.
std::optional<std::string> checkUsername(std::string_view name);

// The French refusal for a name that fails the check.
std::string invalidUsernameMessage(std::string_view name);

// Lower-case ASCII copy.
std::string asciiLower(std::string_view text);

}  // namespace pf::server
