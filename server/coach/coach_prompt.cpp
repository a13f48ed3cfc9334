/*
 * Builds the system and user texts of the coach prompt from a coach request. The system text is a
 * fixed list of French rules, plus one hint line for levels 1 and 2. The user text adds one line
 * for each field present, in a fixed order, and prefers the readable board, move and plan texts
 * over FEN, SAN and PV. It ends with the player's question or a default request. Facts go in as
 * factsForQuestion returns them for the question, under its label.
 */
#include "coach/coach_prompt.h"

#include <cstdio>

#include "coach/facts_coach.h"

namespace pf::server {

namespace {

const char* const kSystemLines[] = {
    "Tu es le Coach d'Échecs officiel de PawnForge (niveau Maître FIDE pédagogue).",
    "RÈGLE ABSOLUE : Ne calcule jamais de variantes au hasard. Appuie-toi UNIQUEMENT sur "
    "l'évaluation et le meilleur coup Stockfish fournis dans le contexte.",
    "Réponds en français, directement au joueur (tutoiement), en 2 à 5 phrases simples et "
    "concrètes.",
    "Écris toujours les coups en toutes lettres (exemple : « cavalier en f3 »), jamais en notation "
    "abrégée.",
    "Tu rédiges à partir des FAITS VÉRIFIÉS fournis : n'invente aucune menace, aucune case, aucun "
    "coup. Si les faits ne répondent pas à la question, dis-le.",
};

const char* hintLine(int level) {
  if (level == 1)
    return "MODE INDICE NIVEAU 1 : Donne uniquement une piste stratégique ou la zone de "
           "l'échiquier à regarder, SANS révéler ni la pièce ni la case.";
  if (level == 2)
    return "MODE INDICE NIVEAU 2 : Indique quelle pièce mérite l'attention, SANS donner la case "
           "d'arrivée.";
  // Level 3, or any other level, adds no hint line.
  return nullptr;
}

bool present(const std::optional<std::string>& t) {
  // An empty text counts as absent, so it falls back to the other field or is left out.
  return t && !t->empty();
}

std::string joined(const std::vector<std::string>& items, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

}  // namespace

std::string formatPawns(double evalCp) {
  char buf[32];
  // A negative zero prints "0.00", as in the interface; -0.4 still prints "-0.00" there too.
  std::snprintf(buf, sizeof buf, "%.2f", evalCp == 0 ? 0.0 : evalCp / 100);
  return buf;
}

CoachPrompt buildCoachPrompt(const CoachRequest& r) {
  std::vector<std::string> system(std::begin(kSystemLines), std::end(kSystemLines));
  if (r.hintLevel)
    if (const char* hint = hintLine(*r.hintLevel)) system.push_back(hint);

  std::vector<std::string> user;
  // The readable board text wins; only when it is absent or empty is the FEN itself sent.
  user.push_back(present(r.boardText) ? "Pièces sur l'échiquier — " + *r.boardText
                                      : "Position FEN : " + r.fen);
  if (r.playerColor)
    user.push_back(std::string("Le joueur que tu conseilles a les ") +
                   (*r.playerColor == chess::Color::Black ? "Noirs" : "Blancs") + ".");
  if (present(r.openingName)) user.push_back("Ouverture reconnue : " + *r.openingName);
  // The readable text wins over SAN: with lastMoveText "cavalier en f3" and lastMoveSan "Nf3",
  // only the first is sent. The same rule picks the best move below.
  const auto& lastMove = present(r.lastMoveText) ? r.lastMoveText : r.lastMoveSan;
  if (present(lastMove)) user.push_back("Dernier coup joué : " + *lastMove);
  if (r.classification)
    user.push_back("Verdict moteur : " + std::string(chess::classificationName(*r.classification)));
  if (r.evalCp)
    user.push_back("Évaluation exacte Stockfish : " + formatPawns(*r.evalCp) +
                   " pions (du point de vue des Blancs)");
  const auto& best = present(r.bestMoveText) ? r.bestMoveText : r.bestMoveSan;
  if (present(best)) user.push_back("Meilleur coup calculé par Stockfish : " + *best);
  const auto asked = factsForQuestion(r.question.value_or(""), r.facts);
  if (!asked.label.empty()) user.push_back("Question comprise : " + asked.label + ".");
  if (!asked.facts.empty()) {
    user.push_back("FAITS VÉRIFIÉS :");
    for (const auto& f : asked.facts) user.push_back("- " + f);
  }
  // When both exist, the plan text is sent instead of the PV. Plan items are joined with " ; puis
  // ", PV moves with single spaces.
  if (!r.planText.empty())
    user.push_back("Suite probable selon Stockfish : " + joined(r.planText, " ; puis "));
  else if (!r.pvSan.empty())
    user.push_back("Suite optimale Stockfish (PV) : " + joined(r.pvSan, " "));
  // Earlier turns come before the question, in request order, each labelled by who spoke.
  for (const auto& h : r.history)
    user.push_back(std::string(h.fromPlayer ? "Joueur" : "Coach") + " (avant) : " + h.text);
  user.push_back(present(r.question)
                     ? "Question du joueur : " + *r.question
                     : "Explique clairement pourquoi le coup de Stockfish est fort et quels sont "
                       "les plans.");
  // Lines are joined with newlines, with none after the last line.
  return {joined(system, "\n"), joined(user, "\n")};
}

}  // namespace pf::server
