/*
 * Reads the raw UCI output of one search and turns it into ranked lines seen from White's side.
 * Each line is split into whitespace-separated words, and its numbers are read by toInt within
 * fixed bounds. For each multipv, only the deepest "info … pv …" line that has a readable score is
 * kept, in a map keyed by multipv, so the results come out in ascending multipv order. The kept
 * moves are then written in SAN from the same FEN.
 */
#include "analysis/engine_output.h"

#include <cctype>
#include <charconv>
#include <map>

#include "chess/position.h"

namespace pf::server {

namespace {

// Any run of whitespace separates words, and no empty word is produced. The views point into
// `text`, so `text` must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Digits, with a minus sign only where `signed_`, as the interface reads them. An engine's
// numbers are far below a million; larger ones are not read, so that nothing computed from them
// can overflow.
std::optional<int> toInt(std::string_view s, bool signed_) {
  constexpr int kLimit = 1'000'000;
  const bool negative = signed_ && !s.empty() && s[0] == '-';
  const auto digits = s.substr(negative ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  int v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // from_chars also fails on values too large for int, such as "99999999999". For example, "-5"
  // with `signed_` gives -5, while "+5" is refused.
  if (r.ec != std::errc() || v > kLimit) return std::nullopt;
  return negative ? -v : v;
}

// The number after the first `word` that is followed by one.
std::optional<int> numberAfter(const std::vector<std::string_view>& w, std::string_view word) {
  // A word at the very end has no number after it and is ignored. When the following word is not a
  // number, the search goes on, so "depth x depth 12" gives 12.
  for (std::size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == word)
      if (const auto n = toInt(w[i + 1], false)) return n;
  return std::nullopt;
}

struct Kept {
  int depth = 0;
  int score = 0;  // side to move
  std::optional<int> mate;
  std::vector<std::string> moves;
};

}  // namespace

chess::Color fenTurn(std::string_view fen) {
  const auto w = words(fen);
  // A missing second field, or any value other than "b", counts as White.
  return w.size() > 1 && w[1] == "b" ? chess::Color::Black : chess::Color::White;
}

int mateScore(int n) {
  // Shorter mates score further from zero: n = 3 gives 9970, and n = -2 gives -10000 + 20 = -9980.
  return n > 0 ? 10000 - 10 * n : -10000 - 10 * n;
}

EngineLineSet parseEngineOutput(std::string_view fen, const std::vector<std::string>& output) {
  EngineLineSet set;
  set.turn = fenTurn(fen);
  const int sign = set.turn == chess::Color::White ? 1 : -1;
  std::map<int, Kept> best;
  for (const auto& line : output) {
    const std::string_view text(line);
    if (text.substr(0, 5) != "info ") continue;
    // Depth, score and multipv are read only from the text before the first " pv ", so move text
    // can never be taken for those words.
    const auto pvAt = text.find(" pv ");
    if (pvAt == std::string_view::npos) continue;
    const auto head = words(text.substr(0, pvAt));
    const auto depth = numberAfter(head, "depth");
    if (!depth) continue;
    std::optional<int> score, mate;
    // The first "score cp|mate n" that reads.
    for (std::size_t i = 0; i + 2 < head.size() && !score; ++i) {
      if (head[i] != "score") continue;
      if (const auto n = toInt(head[i + 2], true)) {
        if (head[i + 1] == "cp") score = *n;
        // A mate keeps its move count in `mate` and also gets its centipawn equivalent in `score`.
        if (head[i + 1] == "mate") mate = *n, score = mateScore(*n);
      }
    }
    if (!score) continue;
    auto moves = words(text.substr(pvAt + 4));
    if (moves.empty()) continue;
    if (moves.size() > 6) moves.resize(6);
    const int multipv = numberAfter(head, "multipv").value_or(1);
    auto& kept = best[multipv];
    // A new map entry has no moves, so it is always filled. Because the comparison is >=, a later
    // line of equal depth replaces the earlier one.
    if (kept.moves.empty() || *depth >= kept.depth) {
      kept = Kept{*depth, *score, mate, {}};
      for (auto m : moves) kept.moves.emplace_back(m);
    }
  }
  for (auto& [multipv, kept] : best) {
    EngineLine line;
    line.multipv = multipv;
    // Engine scores are for the side to move. With Black to move, cp 50 becomes -50 for White.
    line.evalCpWhite = kept.score * sign;
    if (kept.mate) line.mateWhite = *kept.mate * sign;
    line.pvSan = chess::pvToSan(fen, kept.moves);
    line.pvUci = std::move(kept.moves);
    // front() is always valid here, because lines with an empty pv were skipped above.
    line.bestUci = line.pvUci.front();
    // pvSan can stop early at a move it cannot write. When it is empty, the UCI text stands in for
    // bestSan.
    line.bestSan = line.pvSan.empty() ? line.bestUci : line.pvSan.front();
    set.lines.push_back(std::move(line));
  }
  return set;
}

}  // namespace pf::server
