/*
 * Turns one game from a Chess.com monthly archive into a ChessComGame seen from the requested
 * player's side, or into nothing. toChessComGame keeps only standard-chess games that have a PGN
 * and in which the player is one of the sides, and takes the player's colour from that side. It
 * takes names and ratings from the record, falling back on the PGN headers, builds the id from the
 * game URL, and builds the French result text and the won, lost or drawn flag from the two sides'
 * result codes.
 */
#include "chesscom/game_record.h"

#include "chess/pgn.h"
#include "chesscom/username.h"

namespace pf::server {

namespace {

// These are the result codes counted as draws; wonFromCode and frenchResult both rely on the same
// list.
bool isDrawCode(std::string_view code) {
  return code == "agreed" || code == "repetition" || code == "stalemate" ||
         code == "insufficient" || code == "50move" || code == "timevsinsufficient";
}

// How the loser's game ended, after "Victoire" or "Défaite".
std::string lossReason(std::string_view code) {
  if (code == "checkmated") return " par échec et mat";
  if (code == "resigned") return " par abandon";
  if (code == "timeout") return " au temps";
  if (code == "abandoned") return " (partie quittée)";
  return "";
}

std::string drawReason(std::string_view code) {
  if (code == "agreed") return " par accord mutuel";
  if (code == "repetition") return " par répétition";
  if (code == "stalemate") return " par pat";
  if (code == "insufficient") return " par manque de matériel";
  if (code == "50move") return " par la règle des 50 coups";
  if (code == "timevsinsufficient") return " (temps écoulé, matériel insuffisant)";
  return "";
}

// Trailing slashes are dropped first, so ".../live/123/" gives "123". A URL with no slash is
// returned whole.
std::string_view lastSegment(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  const auto slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

// Live and daily games are numbered apart, so the daily ones carry a prefix.
std::string gameId(const UpstreamGame& g) {
  const auto number = lastSegment(g.url);
  bool digits = !number.empty();
  for (const char c : number) digits = digits && c >= '0' && c <= '9';
  // An empty or non-numeric last segment falls back on the uuid. If the uuid is empty too,
  // toChessComGame drops the game.
  if (!digits) return g.uuid;
  const bool daily = g.url.find("/daily/") != std::string::npos;
  // For example, ".../daily/456" gives "daily-456", while ".../live/123" gives "123".
  return (daily ? "daily-" : "") + std::string(number);
}

// Uses the record's rating, then the PGN Elo. A header such as "2850" gives 2850; text stoi cannot
// read gives 0.
int ratingOf(const UpstreamSide& side, const std::optional<std::string>& pgnElo) {
  if (side.rating) return *side.rating;
  if (pgnElo) {
    try {
      return std::stoi(*pgnElo);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

}  // namespace

std::optional<bool> wonFromCode(std::string_view code) {
  if (code == "win") return true;
  if (isDrawCode(code)) return std::nullopt;
  // Every code that is neither "win" nor a draw, unknown codes included, counts as a loss.
  return false;
}

std::string frenchResult(std::string_view own, std::string_view opponent) {
  // On a win, the reason comes from the opponent's code: own "win" with the opponent's "resigned"
  // gives "Victoire par abandon".
  if (own == "win") return "Victoire" + lossReason(opponent);
  if (isDrawCode(own)) return "Nulle" + drawReason(own);
  return "Défaite" + lossReason(own);
}

std::optional<ChessComGame> toChessComGame(const UpstreamGame& g, std::string_view userLower) {
  if (g.rules != "chess" || g.pgn.empty()) return std::nullopt;
  ChessComGame out;
  // Names are compared in lower case, because the requested name arrives in lower case.
  if (asciiLower(g.white.username) == userLower)
    out.playerColor = chess::Color::White;
  else if (asciiLower(g.black.username) == userLower)
    out.playerColor = chess::Color::Black;
  else
    return std::nullopt;
  const auto& own = out.playerColor == chess::Color::White ? g.white : g.black;
  const auto& other = out.playerColor == chess::Color::White ? g.black : g.white;

  const auto headers = chess::parsePgnHeaders(g.pgn);
  out.id = gameId(g);
  if (out.id.empty()) return std::nullopt;
  // An empty name in the record falls back on the PGN header, which gives "Blancs" or "Noirs" when
  // the tag is missing.
  out.white = g.white.username.empty() ? headers.white : g.white.username;
  out.black = g.black.username.empty() ? headers.black : g.black.username;
  out.whiteRating = ratingOf(g.white, headers.whiteElo);
  out.blackRating = ratingOf(g.black, headers.blackElo);
  out.resultText = frenchResult(own.result, other.result);
  out.playerWon = wonFromCode(own.result);
  out.timeClass = g.timeClass;
  out.endTime = g.endTime;
  out.pgn = g.pgn;
  out.timeControl = g.timeControl;
  return out;
}

}  // namespace pf::server
