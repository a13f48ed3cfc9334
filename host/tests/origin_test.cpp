#include "origin.h"

#include <gtest/gtest.h>

namespace pawnforge {
namespace {

TEST(OriginTest, OriginsAndNavigationTable) {
  struct Case {
    std::string uri;
    std::string origin;
    bool allowed;   // may be shown in the window (app origin pawnforge://app)
    bool external;  // may be handed to the system browser
  };
  const std::vector<Case> cases = {
      {"pawnforge://app/index.html", "pawnforge://app", true, false},
      {"PawnForge://APP/assets/index-abc.js?x#y", "pawnforge://app", true, false},
      {"pawnforge://app", "pawnforge://app", true, false},
      {"pawnforge://other/index.html", "pawnforge://other", false, false},
      {"pawnforge://app@evil.example/", "pawnforge://evil.example", false, false},
      {"pawnforge://app.evil.example/", "pawnforge://app.evil.example", false, false},
      {"https://lichess.org/analysis", "https://lichess.org", false, true},
      {"http://localhost:4100/", "http://localhost:4100", false, true},
      {"about:blank", "", true, false},
      {"about:config", "", false, false},
      {"file:///etc/passwd", "", false, false},
      {"javascript:alert(1)", "", false, false},
      {"data:text/html,hi", "", false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(originOf(c.uri), c.origin);
    EXPECT_EQ(isAllowedNavigation(c.uri, kAppOrigin), c.allowed);
    EXPECT_EQ(isExternalWebAddress(c.uri), c.external);
  }
  // A development server's origin is the window's own while it is in use.
  EXPECT_TRUE(isAllowedNavigation("http://localhost:4101/src/main.tsx", "http://localhost:4101"));
  EXPECT_FALSE(isAllowedNavigation("http://localhost:4100/", "http://localhost:4101"));
}

}  // namespace
}  // namespace pawnforge
