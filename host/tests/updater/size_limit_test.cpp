// A download may never outgrow what the release is known to weigh: the size its signature states,
// or without one the fixed cap. Past it the transfer stops and the partial file is deleted.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "minisign.h"
#include "update_world.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Route;
using test::UpdateWorld;

// Adds up chunkLength over "Progress" messages only, since Started and Finished carry none. For
// example, chunks of 65536 and 1000 give 66536, the number of bytes the updater passed on before
// it stopped.
std::uint64_t bytesIn(const std::vector<json>& progress) {
  std::uint64_t total = 0;
  for (const auto& message : progress)
    if (message["event"] == "Progress")
      total += message["data"]["chunkLength"].get<std::uint64_t>();
  return total;
}

// The endpoint announces a release signed with `comment` and serves `served` as its archive.
void serveRelease(UpdateWorld& world, const fs::path& archive, const std::string& comment,
                  const std::string& served, Route::Body mode) {
  // Serves `served`, not the archive itself, so the bytes sent can differ from the bytes that were
  // signed. This is how the padded cases append junk.
  world.server.serve("/files/release.tar.gz", test::reply(200, served, mode));
  // The description points at this server's archive route and carries a signature over the real
  // archive. Its announced version is always "0.6.0".
  world.server.serve(
      "/updates/latest.json",
      test::reply(200, test::describeRelease("0.6.0", world.server.url("/files/release.tar.gz"),
                                             world.key.sign(archive, comment))));
}

TEST(UpdateSizeTest, ADownloadStopsPastTheSignedSizeOrTheCapAndLeavesNothing) {
  // At 512 KiB, the junk alone takes a padded download far past the signed size of the archive.
  const std::string junk(512 * 1024, 'x');  // what a hostile server keeps sending
  struct Case {
    const char* what;
    bool sizeSigned;
    bool padded;  // served with junk after the archive
    Route::Body mode;
    std::size_t cap;  // the updater's cap for releases without a signed size; 0: the default
    const char* error;
  };
  const Case cases[] = {
      {"longer than signed, length announced", true, true, Route::Body::Whole, 0,
       "Téléchargement arrêté : le fichier dépasse la taille attendue"},
      {"longer than signed, no length", true, true, Route::Body::Chunked, 0,
       "Téléchargement arrêté : le fichier dépasse la taille attendue"},
      {"no size signed, past the cap, length announced", false, false, Route::Body::Whole,
       256 * 1024, "Téléchargement arrêté : le fichier dépasse la taille attendue (262144 octets)"},
      {"no size signed, past the cap, no length", false, false, Route::Body::Chunked, 256 * 1024,
       "Téléchargement arrêté : le fichier dépasse la taille attendue (262144 octets)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateWorld world;
    // The archive is 600 * 1024 bytes, so even unpadded it exceeds the 256 * 1024 cap of the last
    // two cases. That cap is the 262144 the error quotes.
    const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0", 600 * 1024);
    const auto size = fs::file_size(archive);
    const std::string comment =
        test::commentFor("0.6.0", c.sizeSigned ? std::optional(size) : std::nullopt);
    serveRelease(world, archive, comment, test::readFile(archive) + (c.padded ? junk : ""), c.mode);
    auto settings = world.settings();
    // 0 leaves the updater on its default cap, so in the first two cases only the signed size can
    // stop the transfer.
    settings.https.maxBytes = c.cap;
    Updater updater(settings);
    auto offer = updater.check(std::chrono::seconds(10));
    ASSERT_TRUE(offer && !offer.value().is_null());
    std::vector<json> progress;
    auto download = updater.download(offer.value()["handle"].get<std::uint32_t>(),
                                     [&](const json& message) { progress.push_back(message); });
    ASSERT_FALSE(download);
    EXPECT_NE(download.error().find(c.error), std::string::npos) << download.error();
    // The bound is the signed size when there is one, otherwise the cap. For example, reading all
    // 600 KiB against a 256 KiB cap would fail this.
    EXPECT_LE(bytesIn(progress), c.sizeSigned ? size : c.cap);  // stopped, not read to the end
    EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));
    // The version file still reads 0.5.1, so the stopped download installed nothing.
    EXPECT_EQ(test::readFile(world.install / "version"), "0.5.1\n");
  }
}

TEST(UpdateSizeTest, TheSignedSizeIsCheckedBeforeAnyByteIsFetched) {
  struct Case {
    const char* what;
    std::function<std::string(std::uint64_t size)> comment;
    const char* error;
  };
  const Case cases[] = {
      {"size not a number", [](std::uint64_t) { return test::commentFor("0.6.0") + "\tsize:12kB"; },
       kBadSignedSize},
      {"size given twice",
       [](std::uint64_t s) {
         // commentFor already adds a size entry for s. Appending a second entry for s + 1 must be
         // refused even though one of the two is right.
         return test::commentFor("0.6.0", s) + "\tsize:" + std::to_string(s + 1);
       },
       kBadSignedSize},
      {"size zero", [](std::uint64_t) { return test::commentFor("0.6.0", 0); }, kBadSignedSize},
      {"signed version differs", [](std::uint64_t s) { return test::commentFor("0.5.9", s); },
       "Signature refusée : version signée 0.5.9 différente de la version annoncée 0.6.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateWorld world;
    const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0");
    // The case gets the real file size, so it can sign a malformed, duplicated, zero or correct
    // size.
    serveRelease(world, archive, c.comment(fs::file_size(archive)), test::readFile(archive),
                 Route::Body::Whole);
    const auto attempt = test::attemptUpdate(world);
    EXPECT_TRUE(attempt.offered);
    EXPECT_EQ(attempt.error, c.error);
    // No request may reach the archive route, so each refusal must come from the signature's
    // trusted comment alone, before the download starts.
    for (const auto& path : world.server.requested()) EXPECT_NE(path, "/files/release.tar.gz");
    EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));
  }
}

TEST(UpdateSizeTest, AShorterFileThanSignedIsRefusedAndAnExactOneInstalled) {
  UpdateWorld world;
  const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0", 100 * 1024);
  const auto size = fs::file_size(archive);
  // The signed size is 10 bytes more than what is served. Chunked mode sends no Content-Length, so
  // the shortfall only shows once the body ends. For a 102400-byte archive, the error would read
  // "102400 octets reçus sur 102410 signés".
  serveRelease(world, archive, test::commentFor("0.6.0", size + 10), test::readFile(archive),
               Route::Body::Chunked);
  auto attempt = test::attemptUpdate(world);
  EXPECT_EQ(attempt.error, "Téléchargement incomplet : " + std::to_string(size) +
                               " octets reçus sur " + std::to_string(size + 10) + " signés");
  EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));

  // The same world is reused: serve replaces both routes, and the refusal left the cache empty, so
  // the second attempt starts clean.
  serveRelease(world, archive, test::commentFor("0.6.0", size), test::readFile(archive),
               Route::Body::Chunked);
  attempt = test::attemptUpdate(world);
  ASSERT_TRUE(attempt.installed) << attempt.error;
  // The progress chunks add up exactly to the signed size.
  EXPECT_EQ(bytesIn(attempt.progress), size);
  EXPECT_EQ(test::readFile(world.install / "version"), "0.6.0\n");
}

}  // namespace
}  // namespace pawnforge
