// Reading the Chess.com requests; RequestError (request_fields.h) for the first thing wrong.
#pragma once

#include <string>
#include <string_view>

namespace pf::server {

inline constexpr int kProfileLimitDefault = 20;
inline constexpr int kProfileLimitMax = 50;
inline constexpr int kScanGamesMin = 5;
inline constexpr int kScanGamesMax = 50;
inline constexpr int kScanGamesDefault = 25;

struct PlayerName {
  std::string shown;  // as sent, for messages
  std::string user;   // checked, lower case
};

// The name segment after "/api/chesscom/profile/" (percent-encoded) or ".../progress/".
PlayerName readNameSegment(std::string_view encoded);

// "limit=25" in the query; 20 without one; 0..50.
int readProfileLimit(std::string_view query);

struct ScanRequest {
  PlayerName name;
  int maxGames = kScanGamesDefault;
};
ScanRequest readScanRequest(std::string_view body);

}  // namespace pf::server
