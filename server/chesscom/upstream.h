// Chess.com's published-data JSON, read into plain records: the player, the stats, the list of
// monthly archives and the games of one month. Unexpected shapes give empty fields, never an
// exception, except a reply that is not a JSON object at all.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pf::server {

// A reply that cannot be read as the expected JSON object.
struct UpstreamShapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct UpstreamPlayer {
  std::string username;  // with the letter case of the profile page when known
  std::optional<std::string> avatar, title, country;
};

struct ChessComRatings {
  std::optional<int> bullet, blitz, rapid;
};

struct ArchiveMonth {
  int year = 0;
  int month = 0;
  bool operator==(const ArchiveMonth&) const = default;
};

struct UpstreamSide {
  std::string username;
  std::optional<int> rating;
  std::string result;  // Chess.com's result code: "win", "checkmated", "agreed"...
};

struct UpstreamGame {
  std::string url, uuid, pgn, timeControl, timeClass, rules;
  long long endTime = 0;
  UpstreamSide white, black;
};

// `requested` is the checked, lower-case name that was asked for.
UpstreamPlayer readPlayer(std::string_view body, std::string_view requested);
ChessComRatings readStats(std::string_view body);
// In the order given (Chess.com lists them oldest first); addresses that do not end in
// ".../YYYY/MM" are skipped. Only the year and month are kept: the server builds every address
// itself.
std::vector<ArchiveMonth> readArchives(std::string_view body);
std::vector<UpstreamGame> readMonth(std::string_view body);

}  // namespace pf::server
