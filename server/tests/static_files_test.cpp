// The interface served as a web page, over loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "http_client.h"
#include "test_server.h"

namespace pf::server::test {
namespace {

namespace fs = std::filesystem;

class StaticFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = fs::temp_directory_path() / ("pf-static-" + std::to_string(::getpid()));
    fs::create_directories(base_ / "ui" / "assets");
    write(base_ / "ui" / "index.html", "<!doctype html><title>PawnForge</title>");
    write(base_ / "ui" / "assets" / "index-Ab12.js", "console.log(1)");
    write(base_ / "ui" / "assets" / "index-Ab12.css", "body{}");
    write(base_ / "ui" / "icon.svg", "<svg/>");
    write(base_ / "secret.txt", "secret");
    fs::create_symlink(base_ / "secret.txt", base_ / "ui" / "link.txt");
    auto config = testConfig(1);
    config.uiDir = base_ / "ui";
    server_ = new RunningServer(config);
  }
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(base_);
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  static unsigned short port() { return server_->port(); }

  static fs::path base_;
  static RunningServer* server_;
};
fs::path StaticFilesTest::base_;
RunningServer* StaticFilesTest::server_ = nullptr;

TEST_F(StaticFilesTest, ServesFilesWithTypesAndCaching) {
  struct Case {
    const char* target;
    const char* type;
    const char* cache;
    const char* body;
  } cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache", "<!doctype html><title>PawnForge</title>"},
      {"/index.html?room=ABCD", "text/html; charset=utf-8", "no-cache", nullptr},
      {"/assets/index-Ab12.js", "text/javascript; charset=utf-8",
       "public, max-age=31536000, immutable", "console.log(1)"},
      {"/assets/index-Ab12.css", "text/css; charset=utf-8", "public, max-age=31536000, immutable",
       "body{}"},
      {"/icon.svg", "image/svg+xml", "no-cache", "<svg/>"},
      {"/%69ndex.html", "text/html; charset=utf-8", "no-cache", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = get(port(), c.target);
    EXPECT_EQ(r.status, 200) << c.target;
    EXPECT_EQ(r.header("content-type"), c.type) << c.target;
    EXPECT_EQ(r.header("cache-control"), c.cache) << c.target;
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.target;
    }
    // Pages are not API replies: no cross-origin header.
    EXPECT_EQ(r.header("access-control-allow-origin"), "") << c.target;
  }
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderIsServed) {
  for (const char* target : {"/../secret.txt", "/assets/../../secret.txt", "/%2e%2e/secret.txt",
                             "/assets/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt", "/link.txt",
                             "/assets\\..\\..\\secret.txt", "/%00"}) {
    const auto r = sendRaw(
        port(), std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(r.status == 403 || r.status == 400) << target << " " << r.status;
    EXPECT_EQ(r.body.find("secret"), std::string::npos) << target;
  }
}

TEST_F(StaticFilesTest, MissingFilesHeadAndOtherMethods) {
  auto r = get(port(), "/nothing.js");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "Fichier introuvable.");
  r = sendRaw(port(),
              "HEAD /assets/index-Ab12.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-length"), "14");
  EXPECT_EQ(r.body, "");
  r = post(port(), "/index.html", "{}");
  EXPECT_EQ(r.status, 405);
}

}  // namespace
}  // namespace pf::server::test
