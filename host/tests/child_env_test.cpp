#include "child_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "engine_session.h"
#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// What the host sets for its web process stays out of the programs it starts for the user,
// while what the user set (even the same switch) reaches them.
TEST(ChildEnvTest, EngineGetsTheUsersEnvironmentWithoutTheHostsOwnVariables) {
  ::setenv("PAWNFORGE_TEST_USER_CHOICE", "gpu", 1);
  setForWebProcess("PAWNFORGE_TEST_USER_CHOICE", "1");  // already the user's: left alone
  setForWebProcess("PAWNFORGE_TEST_WEB_ONLY", "1");
  EXPECT_STREQ(std::getenv("PAWNFORGE_TEST_WEB_ONLY"), "1");  // the web process inherits it
  EXPECT_STREQ(std::getenv("PAWNFORGE_TEST_USER_CHOICE"), "gpu");

  const ChildEnvironment child;
  const auto& entries = child.entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "PAWNFORGE_TEST_WEB_ONLY=1"), 0);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "PAWNFORGE_TEST_USER_CHOICE=gpu"), 1);

  // A stand-in engine that writes down the environment it was started with.
  test::TempDir dir;
  const fs::path engine = dir.path() / "stockfish";
  test::writeFile(engine, "#!/bin/sh\nenv > \"$0.env\"\necho uciok\nexec cat >/dev/null\n");
  ::chmod(engine.c_str(), 0755);
  auto session = EngineSession::start(engine);
  ASSERT_TRUE(session.ok()) << session.error();
  const std::string seen = test::readFile(dir.path() / "stockfish.env");
  EXPECT_EQ(seen.find("PAWNFORGE_TEST_WEB_ONLY"), std::string::npos) << seen;
  EXPECT_NE(seen.find("PAWNFORGE_TEST_USER_CHOICE=gpu"), std::string::npos) << seen;

  // Before the program replaces itself, its own variables go.
  dropHostSetVariables();
  EXPECT_EQ(std::getenv("PAWNFORGE_TEST_WEB_ONLY"), nullptr);
  EXPECT_STREQ(std::getenv("PAWNFORGE_TEST_USER_CHOICE"), "gpu");
  ::unsetenv("PAWNFORGE_TEST_USER_CHOICE");
}

}  // namespace
}  // namespace pawnforge
