/*
 * Builds the JSON body for one non-streamed chat request to an Ollama service, posts it with
 * httpFetch and pulls the answer text out of the reply. askOllama chains the helpers:
 * ollamaChatBody makes the body, httpFetch sends it under the caller's stop flag, and ollamaAnswer
 * extracts message.content without surrounding blanks or a leading think block. On a failed fetch
 * or an empty answer, askOllama writes one line to standard error and returns nothing.
 */
#include "coach/ollama_chat.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "net/http_fetch.h"

namespace pf::server {

using nlohmann::json;

namespace {

// Strips spaces, tabs, CR and LF from both ends. An empty or all-blank input gives an empty
// string, because find_first_not_of then returns npos.
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string ollamaChatBody(const std::string& model, const CoachPrompt& prompt) {
  // The replace error handler turns invalid UTF-8 in the prompt into U+FFFD instead of making dump
  // throw.
  return json{{"model", model},
              {"stream", false},
              {"think", false},
              {"messages",
               {{{"role", "system"}, {"content", prompt.system}},
                {{"role", "user"}, {"content", prompt.user}}}}}
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> ollamaAnswer(std::string_view body) {
  // With exceptions off, malformed JSON gives a discarded value instead of throwing, and the next
  // check catches it.
  const json reply = json::parse(body, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
  const auto message = reply.find("message");
  if (message == reply.end() || !message->is_object()) return std::nullopt;
  const auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return std::nullopt;
  std::string text = trimmed(content->get_ref<const std::string&>());
  // Some models still think aloud first.
  if (text.rfind("<think>", 0) == 0) {
    // The 8 is the length of "</think>". An unclosed block leaves nothing, so the reply counts as
    // empty.
    const auto end = text.find("</think>");
    text = end == std::string::npos ? std::string() : trimmed(text.substr(end + 8));
  }
  // A reply that held only blanks, or only thinking, is reported as no answer.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> askOllama(const OllamaSettings& s, const CoachPrompt& prompt,
                                     const std::atomic<bool>& stop) {
  FetchRequest req;
  req.url = s.baseUrl + "/api/chat";
  req.body = ollamaChatBody(s.model, prompt);
  req.headers = {"Content-Type: application/json"};
  req.userAgent = s.userAgent;
  req.timeout = s.timeout;
  // Caps the reply at 4 MiB (4,194,304 bytes).
  req.maxBytes = 4 * 1024 * 1024;
  req.abort = &stop;
  const auto r = httpFetch(req);
  if (!r.ok()) {
    // A reply with a status logs that status number; any other failure logs the fetch's own error
    // text.
    std::cerr << "Coach : Ollama (" << req.url << ") "
              << (r.kind == FetchResult::Kind::Reply ? "statut " + std::to_string(r.status)
                                                     : r.error)
              << std::endl;
    return std::nullopt;
  }
  auto answer = ollamaAnswer(r.body);
  if (!answer) std::cerr << "Coach : réponse d'Ollama sans texte" << std::endl;
  return answer;
}

}  // namespace pf::server
