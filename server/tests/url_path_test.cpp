// Mapping request paths to files below the interface folder.
#include "net/url_path.h"

#include <gtest/gtest.h>

namespace pf::server {
namespace {

// percentDecode turns only %XX escapes into bytes, so '+' stays as it is, and hex digits may be
// either case. It returns nullopt for an escape cut short ("%", "%4"), for non-hex digits, and for
// an escape that yields a NUL byte.
TEST(UrlPath, DecodesEscapesAndRefusesBrokenOnes) {
  EXPECT_EQ(percentDecode("/a%20b+c"), "/a b+c");
  EXPECT_EQ(percentDecode("/%2e%2E/x"), "/../x");
  EXPECT_EQ(percentDecode("/%"), std::nullopt);
  EXPECT_EQ(percentDecode("/%4"), std::nullopt);
  EXPECT_EQ(percentDecode("/%zz"), std::nullopt);
  EXPECT_EQ(percentDecode("/a%00b"), std::nullopt);
}

// The mapping needs a leading '/'. A "." or ".." segment, a doubled slash, a backslash, an empty
// path or a relative one gives nullopt. "/" and a trailing slash map to index.html in that folder.
TEST(UrlPath, OnlyPathsInsideTheFolderAreMapped) {
  struct Case {
    const char* path;
    std::optional<std::string> file;
  } cases[] = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/index-abc.js", "assets/index-abc.js"},
      {"/assets/", "assets/index.html"},
      {"/../etc/passwd", std::nullopt},
      {"/assets/../../etc/passwd", std::nullopt},
      {"/assets/./x.js", std::nullopt},
      {"/..", std::nullopt},
      {"//etc/passwd", std::nullopt},
      {"/a\\..\\b", std::nullopt},
      {"relative", std::nullopt},
      {"", std::nullopt},
  };
  // Each path goes into the failure message, so a failing case names itself.
  for (const auto& c : cases) {
    const auto got = safeRelativePath(c.path);
    if (c.file)
      EXPECT_EQ(got, std::filesystem::path(*c.file)) << c.path;
    else
      EXPECT_EQ(got, std::nullopt) << c.path;
  }
}

// The query is whatever follows the first '?'. A target ending in '?' gives an empty query.
TEST(UrlPath, SplitsTheQuery) {
  EXPECT_EQ(splitTarget("/api/x?limit=5").path, "/api/x");
  EXPECT_EQ(splitTarget("/api/x?limit=5").query, "limit=5");
  EXPECT_EQ(splitTarget("/?").query, "");
}

}  // namespace
}  // namespace pf::server
