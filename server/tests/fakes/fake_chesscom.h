// A stand-in for Chess.com's published-data API on loopback, answering from a folder of JSON
// files laid out like the API's paths (below "/pub"):
//   player/{user}.json                  GET /pub/player/{user}
//   player/{user}/stats.json            GET /pub/player/{user}/stats
//   player/{user}/games/archives.json   GET /pub/player/{user}/games/archives
//   player/{user}/games/YYYY/MM.json    GET /pub/player/{user}/games/YYYY/MM
// A missing file is Chess.com's 404 ({"code":0,"message":...}). Tests can also make a path
// answer 429, answer late or never answer, and count the requests each path received.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_server.h"

namespace pf::server::test {

class FakeChessCom {
 public:
  explicit FakeChessCom(std::filesystem::path fixtures, unsigned short port = 0);

  // "http://127.0.0.1:{port}/pub", the value for --chesscom-api.
  std::string apiBase() const { return server_->base() + "/pub"; }
  unsigned short port() const { return server_->port(); }

  // Every request whose path starts with `prefix` ("/pub/player/bob") gets `response` instead.
  void override(const std::string& prefix, FakeResponse response);
  // Every answer from the fixtures waits this long first.
  void delayAll(std::chrono::milliseconds delay);
  // Requests received for this exact path.
  int count(const std::string& path) const;
  int total() const;
  std::vector<FakeRequest> requests() const;

  // The folder holding the fixtures that ship with the tests.
  static std::filesystem::path defaultFixtures();

 private:
  FakeResponse answer(const FakeRequest& req);

  std::filesystem::path fixtures_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, FakeResponse>> overrides_;
  std::chrono::milliseconds delay_{0};
  std::vector<FakeRequest> seen_;
  std::unique_ptr<LoopbackServer> server_;  // last: stops first
};

}  // namespace pf::server::test
