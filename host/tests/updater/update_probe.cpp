// Stands in for the program of an archive install in the restart test. It reads its version from
// the "version" file beside it, logs its start, lets go of the copy it replaced, and then does
// what the page does: update_check, update_download, update_install, process_restart.
#include <cstdlib>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "facility_commands.h"
#include "paths.h"
#include "restart.h"
#include "updater.h"

using namespace pawnforge;
using nlohmann::json;

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void log(const std::string& line) {
  std::ofstream(env("PROBE_LOG"), std::ios::app) << line << '\n';
}

// Starts an operation and waits for its answer, as the page awaits its promise.
Result<json> call(FacilityCommands& ops, const std::string& name, const json& args) {
  std::promise<Result<json>> answered;
  ops.start(name, args, [&](const Result<json>& result) { answered.set_value(result); });
  return answered.get_future().get();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const auto dir = executableDir().value();
  std::string version;
  std::ifstream(dir / "version") >> version;
  log("started " + version);

  UpdaterSettings settings;
  settings.endpoint = env("PROBE_ENDPOINT");
  settings.publicKey = env("PROBE_PUBKEY");
  settings.currentVersion = version;
  settings.installDir = dir;
  settings.cacheFolder = [] { return Result<std::filesystem::path>(env("PROBE_CACHE")); };
  settings.https.caFile = env("PROBE_CAFILE");
  Updater updater(settings);
  updater.confirmStarted();

  FacilityCommands ops(
      updater, [&] { return restartProcess(updater.program(), args); },
      [](const std::string& channel, const std::optional<json>& message) {
        log(channel + " " + (message ? message->value("event", "?") : "end"));
      });
  auto offer = call(ops, "update_check", {{"timeoutMs", 10000}});
  if (!offer) return log("error " + offer.error()), 1;
  if (offer.value().is_null()) return log("no update"), 0;
  const auto handle = offer.value()["handle"];
  auto download = call(ops, "update_download", {{"offer", handle}, {"channel", "progress"}});
  if (!download) return log("error " + download.error()), 1;
  auto installed = call(ops, "update_install", {{"offer", handle}, {"download", download.value()}});
  if (!installed) return log("error " + installed.error()), 1;
  log("installed " + offer.value()["version"].get<std::string>());
  auto restarted = call(ops, "process_restart", json::object());
  log("error " + restarted.error());
  return 1;
}
