// The server's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/server.h"

namespace pf::server {

struct CommandLine {
  ServerConfig config;
  bool help = false;
  bool uiGiven = false;  // --ui on the line; otherwise the folder is looked for (app/ui_folder.h)
  std::string error;     // French text when the line does not read
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace pf::server
