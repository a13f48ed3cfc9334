// Ranked engine lines from the raw output of one search, seen from White's side.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"

namespace pf::server {

struct EngineLine {
  int multipv = 1;
  int evalCpWhite = 0;  // a mate in n counts +-(10000 - 10n)
  std::optional<int> mateWhite;
  std::string bestUci;
  std::string bestSan;             // the UCI text when the move cannot be written as SAN
  std::vector<std::string> pvUci;  // at most 6 moves
  std::vector<std::string> pvSan;  // the playable beginning of pvUci
};

struct EngineLineSet {
  chess::Color turn = chess::Color::White;
  std::vector<EngineLine> lines;  // ascending multipv
};

// Keeps the deepest "info ... pv ..." line per multipv (a later line of equal depth wins), turns
// scores to White's side and writes the variations in SAN from `fen`.
EngineLineSet parseEngineOutput(std::string_view fen, const std::vector<std::string>& output);

// Side to move read from the FEN's second field, as the records report it.
chess::Color fenTurn(std::string_view fen);

// Centipawns for a mate in n for the side to move (n < 0: being mated).
int mateScore(int n);

}  // namespace pf::server
