// The main line of a game loaded from PGN, with the same SAN, UCI and FEN texts as the
// interface's move tree produces when it loads the same text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/position.h"

namespace pf::chess {

struct GameNode {
  int ply = 0;
  std::string san;  // with "+" / "#"
  std::string uci;  // as read back from the move played; castling from SAN is king takes rook
  std::string fen;  // position after the move
  bool isCapture = false;
  bool isCheck = false;
  bool isCastle = false;
};

struct GameLine {
  std::string rootFen;  // the start FEN, or the game's playable FEN tag exactly as written
  std::vector<GameNode> nodes;
};

// The tree's SAN reading: trims the text, drops a trailing run of "?"/"!" unless it holds
// "+" or "#", reads that as SAN and falls back on the trimmed text.
std::optional<Move> readSanLikeTree(const Position& pos, std::string_view text);

// First game of the text only; its FEN tag is used when it reads as a playable position; moves
// are played until the first one that does not read or is not legal. No game: no nodes.
GameLine loadPgnMainLine(std::string_view pgn);

}  // namespace pf::chess
