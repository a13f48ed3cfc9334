// One Chess.com game as the profile lists it, seen from the searched player's side.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/types.h"
#include "chesscom/upstream.h"

namespace pf::server {

struct ChessComGame {
  std::string id;  // the number of the game's address; "daily-" before it for daily games
  std::string white, black;
  int whiteRating = 0, blackRating = 0;
  std::string resultText;         // French, from the player's side
  std::string timeClass;          // "bullet", "blitz", "rapid", "daily"
  std::optional<bool> playerWon;  // nothing for a draw
  chess::Color playerColor = chess::Color::White;
  long long endTime = 0;  // seconds since the epoch
  std::string pgn;
  std::string timeControl;  // "180+2", "600", "1/86400"
};

// Standard-chess games only (variants cannot be replayed here); nothing for a game of another
// rule set, without a PGN, or in which `userLower` did not play.
std::optional<ChessComGame> toChessComGame(const UpstreamGame& game, std::string_view userLower);

// "Victoire par abandon", "Défaite au temps", "Nulle par répétition"...
std::string frenchResult(std::string_view ownCode, std::string_view opponentCode);

// Win, loss (false) or draw (nothing) for a side's Chess.com result code.
std::optional<bool> wonFromCode(std::string_view code);

}  // namespace pf::server
