// Which built interface the server shows in web mode.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pf::server {

struct UiFolder {
  std::filesystem::path path;  // empty: no interface is served
  std::string origin;          // French: where it comes from, for the start-up line
};

// The folder given with --ui; otherwise ui/dist under the working folder, then the installed
// interface, whichever first holds an index.html.
UiFolder chooseUiFolder(const std::optional<std::filesystem::path>& given,
                        const std::filesystem::path& workDir,
                        const std::filesystem::path& installed);

}  // namespace pf::server
