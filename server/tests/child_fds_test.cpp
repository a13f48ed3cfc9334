// An engine started while client connections are open must not hold them: the server's close
// would otherwise never reach the client.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "engine/child_process.h"

namespace pf::server::test {
namespace {

TEST(ChildProcess, InheritsOnlyItsStandardStreams) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);  // no close-on-exec, like sockets
  ChildProcess child(PAWNFORGE_STOCKFISH);
  ASSERT_TRUE(child.writeLine("uci"));  // the engine is up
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

}  // namespace
}  // namespace pf::server::test
