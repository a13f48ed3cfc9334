/*
 * Builds the fixture every updater test shares: a temporary tree holding a 0.5.1 archive install,
 * a loopback HTTPS server using the test CA, and a signing key. It adds helpers to publish a
 * release on that server and to drive one check, download and install through an Updater.
 * settings() copies the world's fields, such as stallLimit, when it is called. Those fields must
 * therefore be changed before settings() or attemptUpdate runs.
 */
#include "update_world.h"

#include <algorithm>

namespace pawnforge::test {

namespace fs = std::filesystem;
using nlohmann::json;

// The initializers use tmp.path(). This works because tmp is declared, and so constructed, before
// the paths derived from it.
UpdateWorld::UpdateWorld()
    : server(testCa().certificate, testCa().key),
      apps(tmp.path() / "apps"),
      install(apps / "pawnforge"),
      cache(tmp.path() / "cache"),
      releases(tmp.path() / "releases") {
  makeInstallTree(apps, "0.5.1");
}

UpdaterSettings UpdateWorld::settings() const {
  UpdaterSettings s;
  s.endpoint = endpoint();
  s.publicKey = key.publicKey();
  s.currentVersion = "0.5.1";
  s.installDir = install;
  // The cache path is captured by value, so the folder callback keeps working without the world.
  s.cacheFolder = [folder = cache]() -> Result<fs::path> { return folder; };
  s.https.caFile = testCa().caFile;
  s.https.stallLimit = stallLimit;
  return s;
}

void UpdateWorld::publish(const std::string& announced, const fs::path& archive,
                          const std::string& signatureText, Route::Body mode) {
  // Each call overwrites both routes, so a later publish replaces the release an earlier one
  // served.
  server.serve("/files/release.tar.gz", reply(200, readFile(archive), mode));
  server.serve("/updates/latest.json",
               reply(200, describeRelease(announced, server.url("/files/release.tar.gz"),
                                          signatureText, "Nouveautés")));
}

Attempt attemptUpdate(const UpdateWorld& world, std::chrono::milliseconds limit) {
  Updater updater(world.settings());
  Attempt attempt;
  auto offer = updater.check(limit);
  if (!offer) {
    attempt.error = offer.error();
    return attempt;
  }
  attempt.offer = offer.value();
  // A null offer means no update: offered stays false and error stays empty.
  if (offer.value().is_null()) return attempt;
  attempt.offered = true;
  const auto handle = offer.value()["handle"].get<std::uint32_t>();
  auto download =
      updater.download(handle, [&](const json& message) { attempt.progress.push_back(message); });
  if (!download) {
    attempt.error = download.error();
    return attempt;
  }
  auto installed = updater.install(handle, download.value());
  if (!installed) {
    attempt.error = installed.error();
    return attempt;
  }
  attempt.installed = true;
  return attempt;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload, a missing folder yields no entries instead of throwing.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename());
  // Sorted, so comparisons do not depend on the order the directory lists its entries.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace pawnforge::test
