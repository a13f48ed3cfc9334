// One question to an Ollama service's chat API (POST {base}/api/chat, stream false).
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "coach/coach_prompt.h"

namespace pf::server {

struct OllamaSettings {
  std::string baseUrl;  // no trailing "/"; empty when no model is configured
  std::string model;
  std::chrono::milliseconds timeout{90000};
  std::string userAgent;
};

// The request body: model, stream false, think false, a system then a user message.
std::string ollamaChatBody(const std::string& model, const CoachPrompt& prompt);
// The answer text of a reply body (message.content, blanks and a leading <think> block
// removed); nothing when there is none.
std::optional<std::string> ollamaAnswer(std::string_view body);

// The answer, or nothing (the reason written to the log). Blocking.
std::optional<std::string> askOllama(const OllamaSettings& settings, const CoachPrompt& prompt,
                                     const std::atomic<bool>& stop);

}  // namespace pf::server
