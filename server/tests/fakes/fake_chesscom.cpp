/*
 * Serves Chess.com-shaped answers from fixture files through a LoopbackServer whose handler is
 * answer. Each request is first recorded in seen_ under the mutex, then checked against the
 * override prefixes in the order they were added; the first match is returned as it is. Otherwise
 * a GET below /pub whose path passes safePath is read from a .json file under the fixture folder,
 * and anything else gets Chess.com's 404 shape. The counting methods read seen_ under the same
 * mutex, so tests may call them while server threads are answering.
 */
#include "fake_chesscom.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace pf::server::test {

namespace {

// Allows only lower-case letters, digits, '_', '-' and '/', with no ".." or "//", so the path
// stays among names below the fixture folder; an upper-case name such as "/pub/player/Bob"
// therefore gets a 404.
bool safePath(const std::string& path) {
  if (path.find("..") != std::string::npos || path.find("//") != std::string::npos) return false;
  for (const char c : path)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/'))
      return false;
  return true;
}

FakeResponse notFound(const std::string& path) {
  // Chess.com's own shape for a missing player or an address it does not know.
  std::string message = "Data provider not found for key \"" + path + "\".";
  const std::string player = "/pub/player/";
  // Only a path of exactly "/pub/player/{name}", with no slash after the name, gets the "User not
  // found" message; "/pub/player/bob/stats" keeps the generic one.
  if (path.rfind(player, 0) == 0 && path.find('/', player.size()) == std::string::npos)
    message = "User \"" + path.substr(player.size()) + "\" not found.";
  return {404, nlohmann::json{{"code", 0}, {"message", message}}.dump()};
}

}  // namespace

FakeChessCom::FakeChessCom(std::filesystem::path fixtures, unsigned short port)
    : fixtures_(std::move(fixtures)),
      server_(std::make_unique<LoopbackServer>([this](const FakeRequest& r) { return answer(r); },
                                               port)) {}

std::filesystem::path FakeChessCom::defaultFixtures() {
  return std::filesystem::path(PF_TEST_DIR) / "fixtures" / "chesscom";
}

void FakeChessCom::override(const std::string& prefix, FakeResponse response) {
  std::lock_guard lock(mutex_);
  overrides_.emplace_back(prefix, std::move(response));
}

void FakeChessCom::delayAll(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

int FakeChessCom::count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& r : seen_) n += r.target == path ? 1 : 0;
  return n;
}

int FakeChessCom::total() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(seen_.size());
}

std::vector<FakeRequest> FakeChessCom::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

FakeResponse FakeChessCom::answer(const FakeRequest& req) {
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard lock(mutex_);
    seen_.push_back(req);
    // An override is returned before the method check and before delay_ is read, so it answers any
    // method and only its own delay field applies to it.
    for (const auto& [prefix, response] : overrides_)
      if (req.target.rfind(prefix, 0) == 0) return response;
    delay = delay_;
  }
  const std::string& path = req.target;
  if (req.method != "GET") return {405, R"({"code":0,"message":"Method not allowed."})"};
  if (path.rfind("/pub/", 0) != 0 || !safePath(path)) return notFound(path);
  // substr(5) drops "/pub/", so "/pub/player/bob/stats" reads "player/bob/stats.json" below the
  // fixture folder.
  std::ifstream in(fixtures_ / (path.substr(5) + ".json"), std::ios::binary);
  if (!in) return notFound(path);
  std::ostringstream body;
  body << in.rdbuf();
  FakeResponse res{200, body.str()};
  res.delay = delay;
  return res;
}

}  // namespace pf::server::test
