// The process's open-files limit.
#pragma once

#include <cstddef>

namespace pf::server {

// Raises the soft open-files limit to the hard one (many connections need many descriptors);
// returns the soft limit in force afterwards.
std::size_t raiseOpenFilesLimit();

}  // namespace pf::server
