// The server under a small open-files limit, flooded with idle connections: it keeps serving.
#include "net/open_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server_process.h"

namespace pf::server::test {
namespace {

constexpr const char* kHealth = "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

class OpenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The idle connections are this process's descriptors too.
    if (raiseOpenFilesLimit() < 2048) GTEST_SKIP() << "this process may not open 2048 files";
  }

  static std::vector<std::unique_ptr<Client>> openIdle(unsigned short port, int count) {
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < count; ++i) idle.push_back(std::make_unique<Client>(port));
    return idle;
  }

  static std::string health(unsigned short port) {
    Client c(port);
    c.send(kHealth);
    return c.readAll(30);
  }
};

TEST_F(OpenFilesTest, IdleConnectionsBeyondTheLimitMakeRoomForNewRequests) {
  ServerProcess server({.args = {"--port", "0", "--engines", "1"}, .openFiles = rlimit{128, 256}});
  // The soft limit is raised to the hard one at start.
  EXPECT_EQ(server.openFilesLimit(), std::make_pair(std::string("256"), std::string("256")));

  auto idle = openIdle(server.port(), 400);
  EXPECT_EQ(health(server.port()).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  // Room was made by closing the connections idle the longest, never the latest ones.
  EXPECT_TRUE(idle.front()->closedByServer());
  EXPECT_FALSE(idle.back()->closedByServer());
  // A client that was cut off connects again and is served.
  idle.clear();
  EXPECT_EQ(health(server.port()).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
}

TEST_F(OpenFilesTest, OutOfDescriptorsTheServerClosesIdleConnectionsInsteadOfSpinning) {
  // Descriptors taken by something else (here inherited ones) run out before the caps are met:
  // accepting fails until an idle connection is closed.
  ServerProcess server({.args = {"--port", "0", "--engines", "1"},
                        .openFiles = rlimit{256, 256},
                        .inheritedDescriptors = 180});
  auto idle = openIdle(server.port(), 200);
  EXPECT_EQ(health(server.port()).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_TRUE(idle.front()->closedByServer());
  EXPECT_FALSE(idle.back()->closedByServer());
}

}  // namespace
}  // namespace pf::server::test
