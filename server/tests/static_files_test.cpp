// The interface served as a web page, over loopback.
#include "net/static_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include "decoding.h"
#include "http_client.h"
#include "test_server.h"
#include "ws_client.h"

namespace pf::server::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One server and one folder serve the whole suite: ui holds the page, two hash-named assets, an
// icon, a 300-line script big enough to compress, a 4096-byte binary image and a symlink to
// secret.txt, which sits beside ui and so outside the served folder.
class StaticFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    base_ = fs::temp_directory_path() / ("pf-static-" + std::to_string(::getpid()));
    fs::create_directories(base_ / "ui" / "assets");
    write(base_ / "ui" / "index.html", "<!doctype html><title>PawnForge</title>");
    write(base_ / "ui" / "assets" / "index-Ab12.js", "console.log(1)");
    write(base_ / "ui" / "assets" / "index-Ab12.css", "body{}");
    write(base_ / "ui" / "icon.svg", "<svg/>");
    for (int i = 0; i < 300; ++i) bigScript_ += "export const line" + std::to_string(i) + " = 1;\n";
    write(base_ / "ui" / "assets" / "big-Cd34.js", bigScript_);
    write(base_ / "ui" / "board.png", std::string(4096, '\x89'));
    write(base_ / "secret.txt", "secret");
    fs::create_symlink(base_ / "secret.txt", base_ / "ui" / "link.txt");
    auto config = testConfig(1);
    config.uiDir = base_ / "ui";
    server_ = new RunningServer(config);
  }
  // The server is deleted before the folder it serves is removed.
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(base_);
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  static unsigned short port() { return server_->port(); }

  static fs::path base_;
  static std::string bigScript_;
  static RunningServer* server_;
};
fs::path StaticFilesTest::base_;
std::string StaticFilesTest::bigScript_;
RunningServer* StaticFilesTest::server_ = nullptr;

// Hash-named files under assets may be cached for a year as immutable, while every other file, the
// page included, gets no-cache. A query string is ignored and a percent-encoded target is decoded
// before lookup; a null body means only the headers are checked.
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

// Brotli wins when both codings are offered, q=0 rules it out, and identity or no header gets the
// file as it is. Vary is still sent on the compressible script served plain and on the 14-byte
// script, too small to gain, but never on the image.
TEST_F(StaticFilesTest, CompressedCopiesForClientsThatAcceptThem) {
  struct Case {
    const char* target;
    const char* acceptEncoding;  // nullptr: no header
    const char* coding;          // Content-Encoding expected ("" for none)
    bool varies;
  } cases[] = {
      {"/assets/big-Cd34.js", "gzip, deflate, br", "br", true},
      {"/assets/big-Cd34.js", "gzip", "gzip", true},
      {"/assets/big-Cd34.js", "br;q=0, gzip;q=0.5", "gzip", true},
      {"/assets/big-Cd34.js", "identity", "", true},
      {"/assets/big-Cd34.js", nullptr, "", true},
      // Too small to gain anything, or not text: always as they are.
      {"/assets/index-Ab12.js", "br", "", true},
      {"/board.png", "br, gzip", "", false},
  };
  for (const auto& c : cases) {
    std::string request = std::string("GET ") + c.target + " HTTP/1.1\r\nHost: x\r\n";
    if (c.acceptEncoding) request += std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n";
    const auto r = sendRaw(port(), request + "Connection: close\r\n\r\n");
    SCOPED_TRACE(std::string(c.target) + " with " + (c.acceptEncoding ? c.acceptEncoding : "-"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-encoding"), c.coding);
    EXPECT_EQ(r.header("vary"), c.varies ? "Accept-Encoding" : "");
    // Content-Length must describe the body actually sent, compressed or not.
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
    const std::string coding = c.coding;
    if (coding == "br") {
      // The repeated lines must shrink the 300-line script to under a third of its size.
      EXPECT_LT(r.body.size(), bigScript_.size() / 3);
      EXPECT_EQ(brotliDecode(r.body, bigScript_.size()), bigScript_);
    } else if (coding == "gzip") {
      EXPECT_EQ(gzipDecode(r.body, bigScript_.size()), bigScript_);
    } else if (std::string(c.target) == "/assets/big-Cd34.js") {
      EXPECT_EQ(r.body, bigScript_);
    }
  }
}

// Each round rewrites late.js with a different word and rescans; decoding the brotli body must
// give the new text, so a compressed copy left over from the first content fails the second round.
TEST_F(StaticFilesTest, ACopyFollowsTheFileWhenItChanges) {
  const fs::path file = base_ / "ui" / "late.js";
  for (const char* word : {"first", "second"}) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string("console.log('") + word + "');\n";
    write(file, text);
    server_->server().files().rescan();
    const auto r = sendRaw(port(),
                           "GET /late.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br\r\n"
                           "Connection: close\r\n\r\n");
    EXPECT_EQ(r.header("content-encoding"), "br");
    EXPECT_EQ(brotliDecode(r.body, text.size()), text) << word;
  }
}

// Parent steps written plainly, percent-encoded in either case, behind an encoded slash or
// backslashes, a symlink leading out and an encoded NUL byte must all be refused with 403 or 400,
// and no refusal body may carry the file's content.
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
  // A missing file gets 404 with a French message as its body.
  auto r = get(port(), "/nothing.js");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "Fichier introuvable.");
  r = sendRaw(port(),
              "HEAD /assets/index-Ab12.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(r.status, 200);
  // HEAD reports the 14 bytes of "console.log(1)" yet sends no body; POST to a file gets 405.
  EXPECT_EQ(r.header("content-length"), "14");
  EXPECT_EQ(r.body, "");
  r = post(port(), "/index.html", "{}");
  EXPECT_EQ(r.status, 405);
}

// The I/O thread referees every room: while the worker compresses a large file that changed
// under the folder, health, moves and the file itself are answered all the same.
TEST(StaticFilesWorker, ABigFileReplacedUnderTheFolderHoldsNobodyUp) {
  const fs::path dir = fs::temp_directory_path() / ("pf-static-big-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "index.html") << "<!doctype html><title>PawnForge</title>";
  std::ofstream(dir / "big.js") << "console.log('avant');\n";
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto config = testConfig(1);
  config.uiDir = dir;
  // Rescans every 20 ms so the replaced file is picked up without an explicit call.
  config.files.rescanEvery = std::chrono::milliseconds(20);
  std::atomic<bool> held{false};
  // Blocks the encoding worker once, on big.js only: held turns true on the first call, so later
  // encodes pass straight through; entered tells the test the worker is inside, and release lets
  // it go on.
  config.files.beforeEncode = [&](const std::string& relative) {
    if (relative != "big.js" || held.exchange(true)) return;
    entered.set_value();
    released.wait();
  };
  auto server = std::make_unique<RunningServer>(config);

  // Two players in one room, so moves relayed while the worker is held show the I/O thread still
  // runs.
  WsClient white(server->port()), black(server->port());
  json create = identity("ana-session", "Ana");
  create["type"] = "create_room";
  create["preferredColor"] = "white";
  white.send(create);
  const std::string code = white.expect("room_state")["roomCode"];
  json join = identity("ben-session", "Ben");
  join["type"] = "join_room";
  join["roomCode"] = code;
  black.send(join);
  black.expect("room_state");
  white.expect("room_state");

  // 10 MB, moved into place whole, the way a deployment puts a new build over the old one.
  // (The same line over and over: quick to compress, so the test does not wait long for it.)
  std::string big;
  while (big.size() < (10u << 20)) big += "console.log(\"PawnForge\");\n";
  // Written beside the folder, then renamed over big.js, so the server never sees a half-written
  // file.
  const fs::path staged = dir.string() + "-big.js";
  std::ofstream(staged) << big;
  fs::rename(staged, dir / "big.js");
  entered.get_future().wait();  // the worker is about to compress it, and waits for us

  EXPECT_EQ(get(server->port(), "/api/health").status, 200);
  for (const auto& [mover, uci] : {std::pair{&white, "e2e4"}, std::pair{&black, "e7e5"}}) {
    mover->send({{"type", "make_move"},
                 {"sessionId", mover == &white ? "ana-session" : "ben-session"},
                 {"roomCode", code},
                 {"uci", uci}});
    EXPECT_EQ(white.expect("room_state")["movesUci"].back(), uci);
    EXPECT_EQ(black.expect("room_state")["movesUci"].back(), uci);
  }
  // The new content is served already, as it is, until its copies are made.
  const auto plain = sendRaw(server->port(),
                             "GET /big.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br\r\n"
                             "Connection: close\r\n\r\n");
  EXPECT_EQ(plain.header("content-encoding"), "");
  // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing 10 MB; only the body size is
  // printed.
  EXPECT_TRUE(plain.body == big) << plain.body.size();

  release.set_value();
  // Once the worker is released, the request after this rescan must get the brotli copy, under a
  // tenth of the plain size.
  server->server().files().rescan();
  const auto encoded = sendRaw(server->port(),
                               "GET /big.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br\r\n"
                               "Connection: close\r\n\r\n");
  EXPECT_EQ(encoded.header("content-encoding"), "br");
  EXPECT_LT(encoded.body.size(), big.size() / 10);
  EXPECT_TRUE(brotliDecode(encoded.body, big.size()) == big);
  // The server is stopped before its folder is removed.
  server.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pf::server::test
