/*
 * Tests for parseVersion and compareVersions: which strings are accepted as versions, and that
 * versions order by their numeric parts rather than by their text.
 */
#include "version.h"

#include <gtest/gtest.h>

#include <string>

namespace pawnforge {
namespace {

TEST(VersionTest, ReadsOnlyDotSeparatedWholeNumbers) {
  EXPECT_EQ(parseVersion("0.5.1")->parts, (std::vector<std::uint32_t>{0, 5, 1}));
  EXPECT_EQ(parseVersion("12")->parts, (std::vector<std::uint32_t>{12}));
  // Leading zeros are accepted and dropped, so "1.010" reads as {1, 10}.
  EXPECT_EQ(parseVersion("1.010")->parts, (std::vector<std::uint32_t>{1, 10}));
  // Refused: empty parts, letters, suffixes, spaces at either end, signs, exponents, a nine-part
  // version and a ten-digit number.
  for (const char* bad : {"", ".", "1.", ".1", "1..2", "v1.0", "1.0-beta", "1.0 ", " 1.0", "-1",
                          "+1", "1e3", "1.2.3.4.5.6.7.8.9", "1234567890"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseVersion(bad));
  }
}

TEST(VersionTest, ComparesNumberByNumberNotAsText) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"0.5.1", "0.5.1", 0}, {"0.10.0", "0.9.9", 1}, {"0.5.10", "0.5.9", 1},
      {"1.0", "1.0.0", 0},   {"1.0.1", "1.0", 1},    {"0.5", "0.5.1", -1},
      {"2", "10", -1},       {"0.6.0", "0.5.1", 1},  {"0.4.99", "0.5.1", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // Both results are dereferenced unchecked, so every case here must parse.
    const int order = compareVersions(*parseVersion(c.a), *parseVersion(c.b));
    // Only the sign is compared: any positive result maps to 1 and any negative one to -1.
    EXPECT_EQ((order > 0) - (order < 0), c.order);
  }
}

}  // namespace
}  // namespace pawnforge
