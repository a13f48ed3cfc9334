// What the server binds and serves when started without options, from its working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "server_process.h"

namespace pf::server::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder named by process id, used as the server's working folder and
// removed afterwards.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pf-start-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const fs::path& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }
  // Connection: close makes the server end the connection after replying, so readAll returns at
  // once instead of waiting out 30 s of silence.
  static std::string get(unsigned short port, const std::string& target) {
    Client c(port);
    c.send("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    return c.readAll(30);
  }
  fs::path dir_;
};

TEST_F(StartUpTest, ServesUiDistOfTheWorkingFolderOnLoopback) {
  write("ui/dist/index.html", "<title>ici</title>");
  // Port 0 lets the system choose a free port; ServerProcess reads the chosen one back from the
  // start-up line.
  ServerProcess server({.args = {"--port", "0", "--engines", "1"}, .workDir = dir_});
  const auto& line = server.startLine();
  EXPECT_NE(line.find("écoute sur 127.0.0.1"), std::string::npos) << line;
  EXPECT_NE(line.find((dir_ / "ui" / "dist").string() + " — ui/dist du dossier de travail"),
            std::string::npos)
      << line;
  const auto page = get(server.port(), "/");
  EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(page.find("<title>ici</title>"), std::string::npos);
}

TEST_F(StartUpTest, SaysWhenNoInterfaceIsFound) {
  // The start-up line must name the working folder's ui/dist and a second place and find neither;
  // an index.html under PAWNFORGE_UI_INSTALL_DIR would be found there, so the test is skipped.
  if (fs::exists(fs::path(PAWNFORGE_UI_INSTALL_DIR) / "index.html"))
    GTEST_SKIP() << "an interface is installed on this machine";
  // A ui/dist folder without index.html must not count as an interface.
  write("ui/dist/readme.txt", "pas encore construit");
  ServerProcess server({.args = {"--port", "0", "--engines", "1"}, .workDir = dir_});
  const auto& line = server.startLine();
  EXPECT_NE(line.find("interface : aucune — ni " + (dir_ / "ui" / "dist").string() + " ni "),
            std::string::npos)
      << line;
  // The API still answers when no interface is served.
  EXPECT_NE(get(server.port(), "/api/health").find("200 OK"), std::string::npos);
}

}  // namespace
}  // namespace pf::server::test
