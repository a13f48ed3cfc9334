/*
 * Picks the server's default state folder from the environment. A relative XDG_STATE_HOME is
 * ignored, and an empty path tells the caller that no location was found.
 */
#include "rooms/state_dir.h"

#include <cstdlib>

namespace pf::server {

std::filesystem::path defaultStateDir() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "pawnforge-server";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "state" / "pawnforge-server";
  return {};
}

}  // namespace pf::server
