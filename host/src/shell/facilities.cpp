#include "facilities.h"

#include "app_info.h"
#include "bridge.h"
#include "facility_commands.h"
#include "paths.h"
#include "restart.h"
#include "update_config.h"
#include "updater.h"

namespace pawnforge {

void registerFacilities(HostContext& host, std::vector<std::string> args) {
  auto exeDir = executableDir();
  UpdaterSettings settings;
  settings.endpoint = updateEndpoint();
  settings.publicKey = updatePublicKey();
  settings.currentVersion = kVersion;
  // Without a known folder nothing is an archive install, so nothing is offered.
  if (exeDir) settings.installDir = exeDir.value();
  settings.cacheFolder = [] { return cacheFolder(processEnv()); };
  host.updater = new Updater(std::move(settings));

  auto restart = [&host, args = std::move(args)] {
    return restartProcess(host.updater->program(), args);
  };
  auto channels = [&host](const std::string& channel,
                          const std::optional<nlohmann::json>& message) {
    if (message)
      sendOnChannel(host, channel, *message);
    else
      endChannel(host, channel);
  };
  host.facilities = new FacilityCommands(*host.updater, restart, channels);
}

void confirmStarted(HostContext& host) {
  host.pool->submit([&host] { host.updater->confirmStarted(); });
}

}  // namespace pawnforge
