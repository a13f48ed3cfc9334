// The engine process as both programs start it.
#include "engine/child_process.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "engine/uci_limits.h"

extern char** environ;

namespace pf::engine {
namespace {

// An engine started while client connections are open must not hold them: the server's close
// would otherwise never reach the client.
TEST(ChildProcess, InheritsOnlyItsStandardStreams) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);  // no close-on-exec, like sockets
  auto started = ChildProcess::start(PF_STOCKFISH, environ);
  ASSERT_TRUE(started.process) << started.error;
  auto& child = *started.process;
  ASSERT_EQ(child.writeLine("uci"), 0);  // the engine is up
  std::string line;
  ASSERT_EQ(child.readLine(line, ChildProcess::Clock::now() + std::chrono::seconds(10)),
            ChildProcess::Read::Line);
  std::vector<std::string> fds;
  for (const auto& e :
       std::filesystem::directory_iterator("/proc/" + std::to_string(child.pid()) + "/fd"))
    fds.push_back(e.path().filename());
  std::sort(fds.begin(), fds.end());
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
  // Closing our end is seen by the other end at once.
  ::close(pair[0]);
  char byte;
  EXPECT_EQ(::recv(pair[1], &byte, 1, MSG_DONTWAIT), 0);
  ::close(pair[1]);
}

// Lines keep their bytes (each program trims as it reads), a last unterminated line counts, then
// the end.
TEST(ChildProcess, LinesThenTheEnd) {
  char* env[] = {nullptr};
  auto started = ChildProcess::start("/bin/sh", env);
  ASSERT_TRUE(started.process);
  auto& child = *started.process;
  ASSERT_EQ(child.writeLine("printf ' a \\tb\\r\\nlast'; exit 0"), 0);
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(10);
  std::string line;
  ASSERT_EQ(child.readLine(line, deadline), ChildProcess::Read::Line);
  EXPECT_EQ(line, " a \tb\r");
  ASSERT_EQ(child.readLine(line, deadline), ChildProcess::Read::Line);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(child.readLine(line, deadline), ChildProcess::Read::Closed);
}

TEST(ChildProcess, SilenceEndsAtTheDeadlineAndAMissingProgramIsAnErrno) {
  char* env[] = {nullptr};
  auto started = ChildProcess::start("/bin/cat", env);
  ASSERT_TRUE(started.process);
  std::string line;
  EXPECT_EQ(started.process->readLine(line, ChildProcess::Clock::now()),
            ChildProcess::Read::Timeout);
  const auto missing = ChildProcess::start("/nonexistent/stockfish", env);
  EXPECT_FALSE(missing.process);
  EXPECT_EQ(missing.error, ENOENT);
}

TEST(UciLimits, DepthMultiPvAndTheGoLine) {
  EXPECT_EQ(clampDepth(0), 1);
  EXPECT_EQ(clampDepth(99), 22);
  EXPECT_EQ(clampMultiPv(0), 1);
  EXPECT_EQ(clampMultiPv(7), 6);
  EXPECT_EQ(goLine(30, 0), "go depth 22 movetime 8000");
  EXPECT_EQ(goLine(5, 0), "go depth 5 movetime 8000");
  EXPECT_EQ(goLine(5, 20000), "go nodes 20000");
}

}  // namespace
}  // namespace pf::engine
