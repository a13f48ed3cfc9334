#include "facilities.h"

#include "app_info.h"
#include "bridge.h"
#include "child_env.h"
#include "facility_commands.h"
#include "paths.h"
#include "restart.h"
#include "update_config.h"
#include "updater.h"

namespace pawnforge {

namespace {

// The program is one instance per session bus. The restarted program asks for the application's
// bus name at once, before the bus may have noticed that this process is gone; giving the name
// back first lets it start as the instance instead of handing over to us and ending.
void releaseApplicationName() {
  GApplication* app = g_application_get_default();
  GDBusConnection* bus = app ? g_application_get_dbus_connection(app) : nullptr;
  const char* id = app ? g_application_get_application_id(app) : nullptr;
  if (!bus || !id) return;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", id), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      nullptr);
  if (reply) g_variant_unref(reply);
}

}  // namespace

void registerFacilities(HostContext& host, std::vector<std::string> args) {
  auto exeDir = executableDir();
  UpdaterSettings settings;
  settings.endpoint = updateEndpoint();
  settings.publicKey = updatePublicKey();
  if (const char* trust = updateExtraTrust()) settings.https.caFile = trust;
  settings.currentVersion = kVersion;
  // Without a known folder nothing is an archive install, so nothing is offered.
  if (exeDir) settings.installDir = exeDir.value();
  settings.cacheFolder = [] { return cacheFolder(processEnv()); };
  host.updater = new Updater(std::move(settings));

  auto restart = [&host, args = std::move(args)] {
    releaseApplicationName();
    // The restarted program decides for its own web process again.
    dropHostSetVariables();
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
