// A stand-in for an Ollama service's chat API (POST /api/chat, stream false) on loopback. It
// answers with the text it was given, in Ollama's reply shape, and keeps the bodies it received.
#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "loopback_server.h"

namespace pf::server::test {

class FakeOllama {
 public:
  FakeOllama();
  std::string base() const { return server_->base(); }

  void answerWith(std::string content);
  // The next replies use this status and body, or hang.
  void fail(int status, std::string body = R"({"error":"model not found"})");
  void hang();

  std::vector<nlohmann::json> bodies() const;

 private:
  FakeResponse answer(const FakeRequest& req);

  mutable std::mutex mutex_;
  std::string content_ = "D'accord.";
  FakeResponse failure_;
  bool failing_ = false;
  std::vector<nlohmann::json> bodies_;
  std::unique_ptr<LoopbackServer> server_;  // last: stops first
};

}  // namespace pf::server::test
