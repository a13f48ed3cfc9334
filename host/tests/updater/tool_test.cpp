// pawnforge-update-check and scripts/sign-release, run as a release engineer runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "minisign.h"
#include "update_world.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The tool's exit status and its standard output parsed as JSON.
struct ToolRun {
  int status;
  json out;
};

// args is taken by value so the tool's path can be inserted as the first argument.
ToolRun runTool(std::vector<std::string> args) {
  args.insert(args.begin(), UPDATE_CHECK_PATH);
  const auto run = test::runCapture(args);
  // Parsing with exceptions off turns output that is not JSON into a discarded value. An equality
  // check then fails instead of the parse throwing.
  return {run.status, json::parse(run.out, nullptr, false)};
}

// The options every check needs. --cafile makes the tool trust the test CA behind the loopback
// server.
std::vector<std::string> checkArgs(const test::UpdateWorld& world, const std::string& pubkey) {
  return {"--endpoint", world.endpoint(), "--pubkey", pubkey,
          "--current",  "0.5.1",          "--cafile", test::testCa().caFile.string()};
}

TEST(UpdateToolTest, ASignedReleaseIsOfferedDownloadedAndVerified) {
  test::UpdateWorld world;
  const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0", 100 * 1024);
  const fs::path notes = world.tmp.path() / "notes.txt";
  // The notes mix quotes, a backslash, a tab, a newline and accented letters, to show sign-release
  // escapes them in JSON and the tool returns them unchanged.
  const std::string notesText = "Corrections \"importantes\" \\ et\tnouveautés\nsur deux lignes";
  test::writeFile(notes, notesText);
  const fs::path description = world.tmp.path() / "latest.json";
  // sign-release signs the archive, then writes to --out a description whose URL points at the
  // test server.
  const auto signedRelease = test::runCapture({SIGN_RELEASE_PATH, archive.string(), "0.6.0",
                                               world.server.url("/files/release.tar.gz"), "--key",
                                               world.key.secretKeyFile().string(), "--notes",
                                               notes.string(), "--out", description.string()});
  ASSERT_EQ(signedRelease.status, 0);
  world.server.serve("/files/release.tar.gz", test::reply(200, test::readFile(archive)));
  world.server.serve("/updates/latest.json", test::reply(200, test::readFile(description)));

  const fs::path downloads = world.tmp.path() / "downloads";
  auto args = checkArgs(world, world.key.publicKey());
  // With --download, the tool also fetches and verifies the file into that folder.
  args.insert(args.end(), {"--download", downloads.string()});
  const auto run = runTool(args);
  ASSERT_EQ(run.status, 0) << run.out.dump();
  EXPECT_EQ(run.out["currentVersion"], "0.5.1");
  EXPECT_EQ(run.out["update"]["version"], "0.6.0");
  EXPECT_EQ(run.out["update"]["notes"], notesText);
  EXPECT_TRUE(run.out["update"]["date"].is_string());
  EXPECT_EQ(run.out["update"]["url"], world.server.url("/files/release.tar.gz"));
  const fs::path file = run.out["file"].get<std::string>();
  // The file is saved as pawnforge-<version>-linux-x86_64.tar.gz inside the download folder.
  EXPECT_EQ(file, downloads / "pawnforge-0.6.0-linux-x86_64.tar.gz");
  EXPECT_EQ(test::readFile(file), test::readFile(archive));

  // The same release checked with another key is refused, and its file is not kept.
  fs::remove_all(downloads);
  const test::SigningKey other;
  args = checkArgs(world, other.publicKey());
  args.insert(args.end(), {"--download", downloads.string()});
  const auto refused = runTool(args);
  EXPECT_EQ(refused.status, 1);
  // A refusal exits with status 1 and prints one object holding only the error.
  EXPECT_EQ(refused.out, (json{{"error", kOtherKey}}));
  EXPECT_EQ(test::namesIn(downloads), (std::vector<std::string>{}));
}

TEST(UpdateToolTest, AnswersNothingNewRefusalsAndUsageErrorsAsOneJsonObject) {
  test::UpdateWorld world;
  world.server.serve("/updates/latest.json", test::reply(204));
  const std::string key = world.key.publicKey();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    json out;
  };
  const std::string usage =
      "usage: pawnforge-update-check --endpoint URL --pubkey BASE64 --current VERSION "
      "[--cafile PEM] [--download DIR]";
  const Case cases[] = {
      {"nothing new", checkArgs(world, key), 0, {{"currentVersion", "0.5.1"}, {"update", nullptr}}},
      {"bad key", checkArgs(world, "AAAA"), 1, {{"error", kBadPublicKey}}},
      {"no key", {"--endpoint", world.endpoint(), "--current", "0.5.1"}, 2, {{"error", usage}}},
      {"unknown option",
       {"--endpoint", world.endpoint(), "--pubkey", key, "--current", "0.5.1", "--verbose", "1"},
       2,
       {{"error", usage}}},
      {"option without value",
       {"--endpoint", world.endpoint(), "--pubkey", key, "--current"},
       2,
       {{"error", usage}}},
      {"plain http",
       {"--endpoint", "http://127.0.0.1:9/updates/latest.json", "--pubkey", key, "--current",
        "0.5.1"},
       1,
       {{"error", "Adresse refusée : HTTPS obligatoire (http://127.0.0.1:9/updates/latest.json)"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runTool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
}  // namespace pawnforge
