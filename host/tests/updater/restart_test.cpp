#include <gtest/gtest.h>

#include "archive_install.h"
#include "update_world.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// The program updates its archive install and restarts into the new version, which then lets
// go of the copy it replaced.
TEST(RestartTest, AnArchiveInstallUpdatesItselfAndRestartsIntoTheNewVersion) {
  test::UpdateWorld world;
  fs::remove_all(world.install);
  test::makeInstallTree(world.apps, "0.5.1", fs::path(UPDATE_PROBE_PATH));
  const fs::path archive =
      test::makeReleaseArchive(world.releases, "0.6.0", 300 * 1024, fs::path(UPDATE_PROBE_PATH));
  world.publish("0.6.0", archive, world.key.sign(archive, test::commentFor("0.6.0")));
  const fs::path log = world.tmp.path() / "probe.log";

  const auto run = test::runCapture({(world.install / "pawnforge").string()},
                                    {{"PROBE_LOG", log.string()},
                                     {"PROBE_ENDPOINT", world.endpoint()},
                                     {"PROBE_PUBKEY", world.key.publicKey()},
                                     {"PROBE_CACHE", world.cache.string()},
                                     {"PROBE_CAFILE", test::testCa().caFile.string()}});
  EXPECT_EQ(run.status, 0);
  const auto lines = test::readLines(log);
  const std::vector<std::string> expected{
      "started 0.5.1", "progress Started", "progress Progress", "progress Finished",
      "progress end",  "installed 0.6.0",  "started 0.6.0",     "no update"};
  std::vector<std::string> seen;  // progress blocks collapsed to one line
  for (const auto& line : lines)
    if (seen.empty() || line != seen.back()) seen.push_back(line);
  EXPECT_EQ(seen, expected);

  EXPECT_EQ(test::readFile(world.install / "version"), "0.6.0\n");
  // The new version started, so the old copy is gone; so is the downloaded archive.
  EXPECT_EQ(test::namesIn(world.apps), (std::vector<std::string>{"pawnforge"}));
  EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace pawnforge
