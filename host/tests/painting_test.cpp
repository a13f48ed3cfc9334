#include "painting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

TEST(PaintingTest, PaintsOnTheCpuOnlyWithoutAUsableRenderNodeAndNoChoiceMade) {
  struct Case {
    std::vector<std::string> nodes;
    std::map<std::string, std::string> env;
    bool cpu;
  };
  const std::vector<Case> cases = {
      {{}, {}, true},                              // no GPU at all
      {{"card0"}, {}, true},                       // a display card, nothing to draw with
      {{"card0", "renderD128"}, {}, false},        // a GPU: WebKit's own choice stands
      {{}, {{kCpuPaintingVariable, "0"}}, false},  // the user said how to paint
      {{"renderD128"}, {{kCpuPaintingVariable, "1"}}, false},
  };
  for (const auto& c : cases) {
    test::TempDir tmp;
    for (const auto& node : c.nodes) test::writeFile(tmp.path() / node, "");
    EXPECT_EQ(shouldPaintOnCpu(test::envOf(c.env), tmp.path()), c.cpu) << c.nodes.size();
  }
  test::TempDir tmp;
  EXPECT_TRUE(shouldPaintOnCpu(test::envOf({}), tmp.path() / "absent"));
}

}  // namespace
}  // namespace pawnforge
