// Reading request bodies: JSON objects whose fields are checked against the request bounds,
// with a French message for the first field that is wrong.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bot/bot_runner.h"
#include "bot/playstyles.h"
#include "chess/position.h"
#include "review/game_review.h"

namespace pf::server {

// A request that cannot be served as sent; `status` is the HTTP status to answer with.
struct RequestError : std::runtime_error {
  RequestError(int code, const std::string& message) : std::runtime_error(message), status(code) {}
  int status;
};

inline constexpr std::size_t kFenMinChars = 10;
inline constexpr std::size_t kFenMaxBytes = 100;
inline constexpr std::size_t kPgnMinChars = 2;
inline constexpr std::size_t kPgnMaxChars = 50000;

// Length as the interface counts it (UTF-16 code units).
std::size_t utf16Length(std::string_view utf8);

// The body as a JSON object; RequestError otherwise.
nlohmann::json parseObject(std::string_view body);

struct CheckedFen {
  std::string text;  // as received, echoed back
  chess::Position position;
};
// At least 10 characters, at most 100 bytes, no control character, a playable position.
CheckedFen fenField(const nlohmann::json& body, const char* name);

// Integer in lo..hi; `fallback` when the field is absent.
int intField(const nlohmann::json& body, const char* name, int fallback, int lo, int hi,
             const std::string& message);

// A list of texts; nothing when absent.
std::optional<std::vector<std::string>> sanListField(const nlohmann::json& body, const char* name);

// 2..50000 characters.
std::string pgnField(const nlohmann::json& body);

// `engine` "maia2" or "stockfish17", `elo` 400..3200, `adaptive` boolean (false), `playstyle` a
// known id ("human_balanced").
BotConfig botField(const nlohmann::json& body, const Playstyles& styles);

// The three engine requests, read whole; RequestError for the first thing wrong.
struct AnalyzeRequest {
  CheckedFen fen;
  int depth = 13;
  int multipv = 3;
  std::optional<std::vector<std::string>> movesSan;
};
AnalyzeRequest readAnalyzeRequest(std::string_view body);

// A review request: the PGN and the budget ("quick" or "deep", deep when absent).
struct ReviewRequest {
  std::string pgn;
  ReviewBudget budget = ReviewBudget::Deep;
};
ReviewRequest readReviewRequest(std::string_view body);

struct BotMoveRequest {
  CheckedFen fen;
  std::vector<std::string> movesSan;
  BotConfig bot;
};
BotMoveRequest readBotMoveRequest(std::string_view body, const Playstyles& styles);

}  // namespace pf::server
