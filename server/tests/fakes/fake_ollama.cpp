/*
 * Answers Ollama chat requests through a LoopbackServer, with all state under one mutex. answer
 * rejects anything but POST /api/chat with a plain-text 404. Otherwise it records the parsed body
 * before choosing the reply, so bodies() also lists requests that got a failure or hung. While
 * failing_ is set, the stored failure is returned. answerWith clears failing_ and sets the text
 * that later replies carry.
 */
#include "fake_ollama.h"

namespace pf::server::test {

using nlohmann::json;

FakeOllama::FakeOllama()
    : server_(
          std::make_unique<LoopbackServer>([this](const FakeRequest& r) { return answer(r); })) {}

void FakeOllama::answerWith(std::string content) {
  std::lock_guard lock(mutex_);
  content_ = std::move(content);
  failing_ = false;
}

void FakeOllama::fail(int status, std::string body) {
  std::lock_guard lock(mutex_);
  failure_ = {status, std::move(body)};
  failing_ = true;
}

// Resets the status and body to their defaults and sets hang, so the server holds the connection
// open without replying until it stops.
void FakeOllama::hang() {
  std::lock_guard lock(mutex_);
  failure_ = {};
  failure_.hang = true;
  failing_ = true;
}

std::vector<json> FakeOllama::bodies() const {
  std::lock_guard lock(mutex_);
  return bodies_;
}

FakeResponse FakeOllama::answer(const FakeRequest& req) {
  std::lock_guard lock(mutex_);
  if (req.method != "POST" || req.target != "/api/chat")
    return {404, "404 page not found", "text/plain"};
  // Parsing with exceptions turned off yields a discarded value for unreadable JSON, which is
  // still recorded; the model check below then yields an empty model name.
  const json body = json::parse(req.body, nullptr, false);
  bodies_.push_back(body);
  if (failing_) return failure_;
  const std::string model = body.is_object() && body.contains("model") && body["model"].is_string()
                                ? body["model"].get<std::string>()
                                : "";
  // Ollama's non-streamed chat reply.
  return {200, json{{"model", model},
                    {"created_at", "2026-12-13T20:57:42.123456Z"},
                    {"message", {{"role", "assistant"}, {"content", content_}}},
                    {"done_reason", "stop"},
                    {"done", true},
                    {"total_duration", 4935886791LL},
                    {"load_duration", 534986708LL},
                    {"prompt_eval_count", 412},
                    {"prompt_eval_duration", 107345000LL},
                    {"eval_count", 96},
                    {"eval_duration", 4289432000LL}}
                   .dump()};
}

}  // namespace pf::server::test
