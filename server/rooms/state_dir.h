// Where the server keeps its own state when --state is not given.
#pragma once

#include <filesystem>

namespace pf::server {

// $XDG_STATE_HOME/pawnforge-server when that is an absolute path, else
// ~/.local/state/pawnforge-server; empty when neither variable is usable.
std::filesystem::path defaultStateDir();

}  // namespace pf::server
