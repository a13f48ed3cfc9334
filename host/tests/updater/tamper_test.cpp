// The whole road of an update against a loopback HTTPS server: what is installed, and every
// way a release is refused with nothing installed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive_install.h"
#include "minisign.h"
#include "update_world.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Route;
using test::UpdateWorld;

// Checks the three traces an install would leave: the version file still reads 0.5.1, apps holds
// only the install folder, and the cache is empty.
void expectNothingInstalled(const UpdateWorld& world) {
  EXPECT_EQ(test::readFile(world.install / "version"), "0.5.1\n");
  EXPECT_EQ(test::namesIn(world.apps), (std::vector<std::string>{"pawnforge"}));
  EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));  // refused files deleted
}

// Totals chunkLength over Progress messages only; Started and Finished carry no byte count.
std::uint64_t bytesIn(const std::vector<json>& progress) {
  std::uint64_t total = 0;
  for (const auto& message : progress)
    if (message["event"] == "Progress")
      total += message["data"]["chunkLength"].get<std::uint64_t>();
  return total;
}

TEST(UpdateFlowTest, AGoodReleaseIsOfferedDownloadedVerifiedAndInstalled) {
  UpdateWorld world;
  const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0", 700 * 1024);
  // commentFor is given no size here, so this release has no signed size. The Whole mode still
  // lets Started report the length.
  world.publish("0.6.0", archive, world.key.sign(archive, test::commentFor("0.6.0")));

  const auto attempt = test::attemptUpdate(world);
  ASSERT_TRUE(attempt.installed) << attempt.error;
  // version and body come from the description that publish served ("Nouveautés" is its notes
  // text). currentVersion comes from the world's settings.
  EXPECT_EQ(attempt.offer["version"], "0.6.0");
  EXPECT_EQ(attempt.offer["body"], "Nouveautés");
  EXPECT_EQ(attempt.offer["date"], "2026-01-01T00:00:00Z");
  EXPECT_EQ(attempt.offer["currentVersion"], "0.5.1");
  // The handle is the unsigned number that download and install take to name this offer.
  EXPECT_TRUE(attempt.offer["handle"].is_number_unsigned());

  // Started with the size, progress adding up to it in a few steps, then Finished.
  const auto size = fs::file_size(archive);
  // At least four messages means Started, two or more Progress blocks, then Finished.
  ASSERT_GE(attempt.progress.size(), 4u);
  // Whole mode announces the length, so Started carries contentLength equal to the file size.
  EXPECT_EQ(attempt.progress.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", size}}}}));
  EXPECT_EQ(attempt.progress.back(), (json{{"event", "Finished"}}));
  EXPECT_EQ(bytesIn(attempt.progress), size);
  // Fewer than ten messages for about 700 KiB shows that progress is reported in large blocks.
  EXPECT_LT(attempt.progress.size(), 10u);  // blocks, not one message per network read

  EXPECT_EQ(test::readFile(world.install / "version"), "0.6.0\n");
  // After install, the replaced 0.5.1 tree is still reachable through previousCopy(install). The
  // restart test shows it is released only once the new version starts.
  EXPECT_EQ(test::readFile(previousCopy(world.install) / "version"), "0.5.1\n");
  EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));  // unpacked, then removed
}

TEST(UpdateFlowTest, LegacySignaturesUnknownSizesAndHttpsRedirectsAreAccepted) {
  struct Case {
    const char* what;
    bool legacy;
    Route::Body mode;
    bool redirected;
  };
  const Case cases[] = {
      {"legacy signature", true, Route::Body::Whole, false},
      {"size not given", false, Route::Body::Chunked, false},
      {"endpoint redirects to HTTPS", false, Route::Body::Whole, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateWorld world;
    const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0", 300 * 1024);
    // The third argument to sign selects the legacy signature format for that case.
    world.publish("0.6.0", archive, world.key.sign(archive, test::commentFor("0.6.0"), c.legacy),
                  c.mode);
    // The redirect case only checks that check follows the redirect to the HTTPS endpoint and
    // offers 0.6.0. It continues before any download.
    if (c.redirected) {
      world.server.serve("/moved.json", test::redirectTo(world.endpoint()));
      auto settings = world.settings();
      settings.endpoint = world.server.url("/moved.json");
      Updater updater(settings);
      auto offer = updater.check(std::chrono::seconds(10));
      ASSERT_TRUE(offer) << offer.error();
      EXPECT_EQ(offer.value()["version"], "0.6.0");
      continue;
    }
    const auto attempt = test::attemptUpdate(world);
    ASSERT_TRUE(attempt.installed) << attempt.error;
    EXPECT_EQ(test::readFile(world.install / "version"), "0.6.0\n");
    // With no length announced, Started carries an empty data object instead of contentLength.
    if (c.mode == Route::Body::Chunked) {
      EXPECT_EQ(attempt.progress.front(), (json{{"event", "Started"}, {"data", json::object()}}));
    }
  }
}

TEST(UpdateFlowTest, TamperedDownloadsAreRefusedAndNothingIsInstalled) {
  struct Case {
    const char* what;
    // Publishes a release in `world`; the archive to sign is already built.
    std::function<void(UpdateWorld& world, const fs::path& archive)> publish;
    const char* error;
  };
  // A fresh key pair that world.settings() does not trust, since settings() passes only
  // world.key's public key.
  const test::SigningKey other;
  const Case cases[] = {
      {"signed with another key",
       [&](UpdateWorld& w, const fs::path& a) {
         w.publish("0.6.0", a, other.sign(a, test::commentFor("0.6.0")));
       },
       kOtherKey},
      {"file changed by one byte",
       [](UpdateWorld& w, const fs::path& a) {
         // The signature is made before the byte is changed, so it covers the original content.
         const std::string signature = w.key.sign(a, test::commentFor("0.6.0"));
         std::string bytes = test::readFile(a);
         // XOR with 0x20 flips one bit of the middle byte. The length stays the same, so only the
         // content check can catch the change.
         bytes[bytes.size() / 2] ^= 0x20;
         test::writeFile(a, bytes);
         w.publish("0.6.0", a, signature);
       },
       kFileMismatch},
      {"signature without a version",
       [](UpdateWorld& w, const fs::path& a) {
         // This comment has timestamp and file entries but no version entry.
         w.publish("0.6.0", a, w.key.sign(a, "timestamp:1767225600\tfile:release.tar.gz"));
       },
       "Signature refusée : elle n'indique pas la version signée"},
      {"signed version differs from the announced one",
       [](UpdateWorld& w, const fs::path& a) {
         w.publish("0.6.0", a, w.key.sign(a, test::commentFor("0.5.9")));
       },
       "Signature refusée : version signée 0.5.9 différente de la version annoncée 0.6.0"},
      {"trusted comment rewritten",
       [](UpdateWorld& w, const fs::path& a) {
         // Signs version 0.5.9, then rewrites the comment text to 0.6.0 without re-signing. 13 is
         // the length of "version:0.5.9". The rewritten comment no longer matches its signature,
         // so the refusal is kCommentMismatch rather than the version error.
         std::string signature = w.key.sign(a, test::commentFor("0.5.9"));
         const auto at = signature.find("version:0.5.9");
         signature.replace(at, 13, "version:0.6.0");
         w.publish("0.6.0", a, signature);
       },
       kCommentMismatch},
      {"signature not readable",
       [](UpdateWorld& w, const fs::path& a) { w.publish("0.6.0", a, "not a signature"); },
       kBadSignature},
      {"truncated download",
       [](UpdateWorld& w, const fs::path& a) {
         // Truncated mode ends the body before the full archive is sent.
         w.publish("0.6.0", a, w.key.sign(a, test::commentFor("0.6.0")), Route::Body::Truncated);
       },
       "Téléchargement incomplet"},
      {"download stalls",
       [](UpdateWorld& w, const fs::path& a) {
         // This must be set before attemptUpdate, because settings() copies stallLimit into
         // https.stallLimit. Two seconds lets the Hang route fail quickly.
         w.stallLimit = std::chrono::seconds(2);
         w.publish("0.6.0", a, w.key.sign(a, test::commentFor("0.6.0")), Route::Body::Hang);
       },
       "Délai dépassé"},
      {"download missing",
       [](UpdateWorld& w, const fs::path& a) {
         w.publish("0.6.0", a, w.key.sign(a, test::commentFor("0.6.0")));
         // Replaces the archive route that publish registered. The description still announces the
         // file, but fetching it now gets a 404.
         w.server.serve("/files/release.tar.gz", test::reply(404, "absent"));
       },
       "Réponse inattendue du serveur de mises à jour : HTTP 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateWorld world;
    // A 64 KiB archive keeps every case quick.
    const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0", 64 * 1024);
    c.publish(world, archive);
    const auto attempt = test::attemptUpdate(world);
    // Every case gets an offer, so each refusal happens during download or install.
    EXPECT_TRUE(attempt.offered);
    EXPECT_FALSE(attempt.installed);
    // A substring match is used because some errors append details after the expected text.
    EXPECT_NE(attempt.error.find(c.error), std::string::npos) << attempt.error;
    expectNothingInstalled(world);
  }
}

TEST(UpdateFlowTest, ChecksThatOfferNothingOrFail) {
  struct Case {
    const char* what;
    std::function<void(UpdateWorld& world)> serve;
    const char* error;  // empty: no error and no offer
    // The limit defaults to 10 seconds; only the hanging case lowers it, to 1.5 seconds.
    std::chrono::milliseconds limit = std::chrono::seconds(10);
  };
  // Publishes a correctly signed release of `version`, so only the version comparison decides
  // whether an offer is made.
  auto describe = [](UpdateWorld& w, const std::string& version) {
    const fs::path archive = test::makeReleaseArchive(w.releases, version);
    w.publish(version, archive, w.key.sign(archive, test::commentFor(version)));
  };
  const Case cases[] = {
      {"same version as the running one", [&](UpdateWorld& w) { describe(w, "0.5.1"); }, ""},
      {"older version", [&](UpdateWorld& w) { describe(w, "0.5.0"); }, ""},
      {"newer by numbers, older as text", [&](UpdateWorld& w) { describe(w, "0.10.0"); }, "offer"},
      {"204 No Content",
       [](UpdateWorld& w) { w.server.serve("/updates/latest.json", test::reply(204)); }, ""},
      {"description without linux-x86_64",
       [](UpdateWorld& w) {
         w.server.serve("/updates/latest.json",
                        test::reply(200, R"({"version":"0.6.0","platforms":{"windows-x86_64":)"
                                         R"({"url":"https://x.test/a.msi","signature":"c2ln"}}})"));
       },
       "Description de mise à jour invalide : aucune version pour linux-x86_64"},
      {"not a description",
       [](UpdateWorld& w) { w.server.serve("/updates/latest.json", test::reply(200, "<html>")); },
       "Description de mise à jour invalide : document JSON attendu"},
      {"server error",
       [](UpdateWorld& w) { w.server.serve("/updates/latest.json", test::reply(500, "oops")); },
       "Réponse inattendue du serveur de mises à jour : HTTP 500"},
      {"redirect to http",
       [](UpdateWorld& w) {
         // Same server and port, but over plain http.
         const std::string plain =
             "http://127.0.0.1:" + std::to_string(w.server.port()) + "/updates/latest.json";
         w.server.serve("/updates/latest.json", test::redirectTo(plain));
       },
       "Adresse refusée : seules les adresses HTTPS sont suivies"},
      {"hanging server",
       [](UpdateWorld& w) {
         w.server.serve("/updates/latest.json", test::reply(200, "", Route::Body::Hang));
       },
       "Délai dépassé", std::chrono::milliseconds(1500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateWorld world;
    c.serve(world);
    const auto attempt = test::attemptUpdate(world, c.limit);
    // The "offer" case is checked by its install alone and skips the no-offer checks.
    if (std::string(c.error) == "offer") {
      EXPECT_TRUE(attempt.installed) << attempt.error;
      continue;
    }
    EXPECT_FALSE(attempt.offered);
    // An empty error string means the check must end with no error and no offer.
    if (*c.error) {
      EXPECT_NE(attempt.error.find(c.error), std::string::npos) << attempt.error;
    } else {
      EXPECT_EQ(attempt.error, "");
    }
    // Nothing was downloaded.
    for (const auto& path : world.server.requested()) EXPECT_NE(path, "/files/release.tar.gz");
    expectNothingInstalled(world);
  }
}

TEST(UpdateFlowTest, APlainHttpEndpointIsNeverAsked) {
  UpdateWorld world;
  auto settings = world.settings();
  settings.endpoint =
      "http://127.0.0.1:" + std::to_string(world.server.port()) + "/updates/latest.json";
  Updater updater(settings);
  auto offer = updater.check(std::chrono::seconds(10));
  ASSERT_FALSE(offer);
  EXPECT_EQ(offer.error(), "Adresse refusée : HTTPS obligatoire (" + settings.endpoint + ")");
  // The server saw no request, so the plain http address was refused before any connection.
  EXPECT_TRUE(world.server.requested().empty());
}

TEST(UpdateFlowTest, ACopyTheSystemUpdatesIsNeverOfferedOne) {
  UpdateWorld world;
  const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0");
  world.publish("0.6.0", archive, world.key.sign(archive, test::commentFor("0.6.0")));
  // Without the .pawnforge-archive marker, check returns no offer and no error, and the server
  // sees no request at all.
  fs::remove(world.install / ".pawnforge-archive");  // as the Debian package installs it
  const auto attempt = test::attemptUpdate(world);
  EXPECT_FALSE(attempt.offered);
  EXPECT_EQ(attempt.error, "");
  EXPECT_TRUE(world.server.requested().empty());
}

TEST(UpdateFlowTest, OnlyTheLatestOfferIsKeptAndADownloadBelongsToItsOffer) {
  UpdateWorld world;
  const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0");
  world.publish("0.6.0", archive, world.key.sign(archive, test::commentFor("0.6.0")));
  Updater updater(world.settings());
  // Handle 99 was never given out, so download refuses it before any check has run.
  EXPECT_EQ(updater.download(99, {}).error(), "Offre de mise à jour inconnue");
  auto handleOf = [&] {
    auto offer = updater.check(std::chrono::seconds(10));
    EXPECT_TRUE(offer) << offer.error();
    return offer ? offer.value()["handle"].get<std::uint32_t>() : 0u;
  };
  // The same release, checked on every visit, keeps its handle: nothing piles up.
  const auto first = handleOf();
  // Five more checks of the unchanged release return the same handle.
  for (int visit = 0; visit < 5; ++visit) EXPECT_EQ(handleOf(), first);
  auto download = updater.download(first, {});
  ASSERT_TRUE(download) << download.error();

  // A newer release replaces the offer: the old handle and its download are gone.
  const fs::path newer = test::makeReleaseArchive(world.releases, "0.6.1");
  world.publish("0.6.1", newer, world.key.sign(newer, test::commentFor("0.6.1")));
  const auto second = handleOf();
  EXPECT_NE(second, first);
  // Publishing 0.6.1 and checking again invalidates the first handle.
  EXPECT_EQ(updater.download(first, {}).error(), "Offre de mise à jour inconnue");
  // A download made under the first offer cannot be installed under the second. The cache check
  // that follows shows its file was removed.
  EXPECT_EQ(updater.install(second, download.value()).error(),
            "Téléchargement de mise à jour inconnu pour cette offre");
  EXPECT_EQ(test::namesIn(world.cache), (std::vector<std::string>{}));
  EXPECT_EQ(test::readFile(world.install / "version"), "0.5.1\n");

  // The verified file is checked again before it is unpacked.
  download = updater.download(second, {});
  ASSERT_TRUE(download) << download.error();
  // Overwrites the verified file in the cache, whose name follows
  // pawnforge-<version>-linux-x86_64.tar.gz. install verifies the file again and refuses it with
  // kFileMismatch.
  test::writeFile(world.cache / "pawnforge-0.6.1-linux-x86_64.tar.gz", "swapped meanwhile");
  auto installed = updater.install(second, download.value());
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), kFileMismatch);
  expectNothingInstalled(world);
}

}  // namespace
}  // namespace pawnforge
