/*
 * Tests parseReleaseDescription and isHttpsUrl on JSON release descriptions. The linux-x86_64
 * entry is picked out of several platforms, and optional notes and dates may be missing. Each
 * unusable description must be refused with the common French prefix plus a message naming the
 * problem.
 */
#include "release.h"

#include <gtest/gtest.h>

#include <string>

namespace pawnforge {
namespace {

// Two platforms are listed, so the test shows that only the linux-x86_64 entry is taken. The notes
// hold non-ASCII text and a newline, both of which must come through unchanged.
constexpr const char* kGood = R"({
  "version": "0.6.0",
  "notes": "Nouveautés\nsur deux lignes",
  "pub_date": "2026-01-01T00:00:00Z",
  "platforms": {
    "windows-x86_64": {"url": "https://example.test/a.msi", "signature": "c2ln"},
    "linux-x86_64": {"url": "https://example.test/a.tar.gz", "signature": "c2ln"}
  }
})";

TEST(ReleaseTest, ReadsThisPlatformsEntry) {
  auto release = parseReleaseDescription(kGood);
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release.value().version, "0.6.0");
  EXPECT_EQ(release.value().notes, "Nouveautés\nsur deux lignes");
  EXPECT_EQ(release.value().date, "2026-01-01T00:00:00Z");
  EXPECT_EQ(release.value().url, "https://example.test/a.tar.gz");
  EXPECT_EQ(release.value().signature, "c2ln");

  // Only version and this platform's url and signature are required; notes and pub_date come back
  // empty.
  auto bare = parseReleaseDescription(
      R"({"version":"1.0","platforms":{"linux-x86_64":{"url":"https://x.test/f","signature":"s"}}})");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare.value().notes);
  EXPECT_FALSE(bare.value().date);
}

TEST(ReleaseTest, RefusesDescriptionsItCannotUse) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Errors are matched as substrings after the common prefix check, so each case states only its
  // distinguishing part. The version must be a string in a readable form, and the url must use
  // HTTPS.
  const Case cases[] = {
      {"", "document JSON attendu"},
      {"[]", "document JSON attendu"},
      {R"({"platforms":{}})", "version absente"},
      {R"({"version":6,"platforms":{}})", "version absente"},
      {R"({"version":"v0.6","platforms":{}})", "version « v0.6 » illisible"},
      {R"({"version":"0.6.0"})", "platforms absent"},
      {R"({"version":"0.6.0","platforms":{"windows-x86_64":{"url":"https://x.test/a","signature":"s"}}})",
       "aucune version pour linux-x86_64"},
      {R"({"version":"0.6.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
       "adresse absente pour linux-x86_64"},
      {R"({"version":"0.6.0","platforms":{"linux-x86_64":{"url":"https://x.test/a","signature":""}}})",
       "signature absente pour linux-x86_64"},
      {R"({"version":"0.6.0","platforms":{"linux-x86_64":{"url":"http://x.test/a","signature":"s"}}})",
       "adresse de téléchargement non HTTPS (http://x.test/a)"},
      {R"({"version":"0.6.0","platforms":{"linux-x86_64":{"url":"file:///etc/passwd","signature":"s"}}})",
       "non HTTPS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto release = parseReleaseDescription(c.text);
    ASSERT_FALSE(release);
    EXPECT_NE(release.error().find("Description de mise à jour invalide : "), std::string::npos);
    // The full message is printed when the expected part is missing.
    EXPECT_NE(release.error().find(c.error), std::string::npos) << release.error();
  }
}

TEST(ReleaseTest, HttpsMeansTheSchemeAndAHost) {
  // The scheme is matched case-insensitively, and a port is allowed.
  EXPECT_TRUE(isHttpsUrl("https://updates.pawnforge.app/updates/latest.json"));
  EXPECT_TRUE(isHttpsUrl("HTTPS://127.0.0.1:8443/x"));
  // Refused: another scheme, no host, an empty host before the path, a leading space, and a scheme
  // with extra letters.
  for (const char* url : {"http://updates.pawnforge.app/", "https://", "https:///x", "ftp://x",
                          " https://x", "httpsx://x"})
    EXPECT_FALSE(isHttpsUrl(url)) << url;
}

}  // namespace
}  // namespace pawnforge
