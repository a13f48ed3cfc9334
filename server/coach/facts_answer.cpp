#include "coach/facts_answer.h"

#include <cmath>

#include "chess/french.h"
#include "chess/piece_words.h"
#include "chess/position.h"
#include "coach/coach_prompt.h"
#include "coach/facts_coach.h"

namespace pf::server {

namespace {

// "Le cavalier g1 va en f3" -> "le cavalier g1 va en f3" (first ASCII letter only).
std::string lowerFirst(std::string s) {
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

// The best move's piece with its square ("le cavalier g1") and the file it goes to.
struct BestPiece {
  std::string withArticle;
  int toFile = 0;
};

std::optional<BestPiece> bestPiece(const CoachRequest& r) {
  if (!r.bestMoveSan) return std::nullopt;
  const auto pos = chess::Position::fromFen(r.fen);
  if (!pos) return std::nullopt;
  const auto m = pos->parseSan(*r.bestMoveSan);
  if (!m) return std::nullopt;
  const auto p = pos->at(m->from);
  if (!p) return std::nullopt;
  int toFile = chess::fileOf(m->to);
  // Castling is read as the king taking its rook: the king ends on the g or c file.
  if (p->role == chess::Role::King && pos->at(m->to) && pos->at(m->to)->color == p->color)
    toFile = toFile > chess::fileOf(m->from) ? 6 : 2;
  return BestPiece{
      std::string(chess::pieceWords(p->role).withArticle) + " " + chess::squareName(m->from),
      toFile};
}

// The best move in words: the request's own text, else its SAN read in the position, else the
// SAN as sent.
std::string bestInWords(const CoachRequest& r) {
  if (r.bestMoveText && !r.bestMoveText->empty()) return lowerFirst(*r.bestMoveText);
  if (!r.bestMoveSan || r.bestMoveSan->empty()) return {};
  if (const auto pos = chess::Position::fromFen(r.fen))
    if (const auto m = pos->parseSan(*r.bestMoveSan))
      return lowerFirst(chess::describeMove(pos->fen(), chess::Position::uci(*m)));
  return *r.bestMoveSan;
}

const char* zoneOf(int file) {
  if (file <= 2) return "l'aile dame";
  if (file <= 4) return "le centre";
  return "l'aile roi";
}

}  // namespace

std::string factsAnswer(const CoachRequest& r) {
  const int hint = r.hintLevel.value_or(3);
  if (hint == 3) return factsCoachAnswer(r).text;
  std::vector<std::string> lines;
  if (r.classification)
    lines.push_back(std::string("Verdict de Stockfish sur le dernier coup : ") +
                    verdictWords(*r.classification) + ".");
  if (r.evalCp)
    lines.push_back("Évaluation de Stockfish : " +
                    chess::describeEval(static_cast<int>(std::lround(*r.evalCp)), std::nullopt) +
                    " (" + formatPawns(*r.evalCp) + " du point de vue des Blancs).");
  const auto best = bestInWords(r);
  if (hint == 1) {
    if (const auto p = bestPiece(r))
      lines.push_back(std::string("Indice : regarde du côté de ") + zoneOf(p->toFile) + ".");
  } else if (hint == 2) {
    if (const auto p = bestPiece(r))
      lines.push_back("Indice : la pièce à jouer est " + p->withArticle + ".");
  } else {
    if (!best.empty()) lines.push_back("Meilleur coup selon Stockfish : " + best + ".");
    if (!r.planText.empty()) {
      std::string plan;
      for (std::size_t i = 0; i < r.planText.size(); ++i)
        plan += (i ? " ; puis " : "") + lowerFirst(r.planText[i]);
      lines.push_back("Suite probable selon Stockfish : " + plan + ".");
    }
  }
  if (r.openingName && !r.openingName->empty())
    lines.push_back("Ouverture : " + *r.openingName + ".");
  if (!r.facts.empty()) {
    std::string block = "Ce qui est sûr dans cette position :";
    for (const auto& f : r.facts) block += "\n• " + f;
    lines.push_back(block);
  }
  if (lines.empty())
    return "Je n'ai pas d'élément vérifié sur cette position : demande d'abord une analyse à "
           "Stockfish.";
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

}  // namespace pf::server
