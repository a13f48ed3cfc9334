/*
 * Turns a computed scan into French sentences. trainingPriorities builds weighted candidate
 * sentences from phase figures, blunder counts and opening statistics, sorts them by weight,
 * heaviest first, and keeps the first three. coachSynthesis appends a fixed sequence of sentences,
 * each one only when its figures exist. Both rank phases through phasesWeakestFirst and print
 * every decimal figure through frenchNumber.
 */
#include "chesscom/scan_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pf::server {

namespace {

// Only n above 1 takes the plural, so 0 and 1 both read singular, as "0 gaffe" and "1 gaffe",
// against "2 gaffes".
std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n > 1 ? many : one);
}

// p is 0, 1 or 2, in the order opening, middlegame, endgame, as the titles read.
const char* phaseTitle(int p) {
  static const char* const kTitles[] = {"Ouverture (coups 1 à 10)", "Milieu de jeu (coups 11 à 26)",
                                        "Finale (à partir du coup 27)"};
  return kTitles[p];
}

const char* phaseName(int p) {
  static const char* const kNames[] = {"l'ouverture", "le milieu de jeu", "la finale"};
  return kNames[p];
}

const char* phaseAdvice(int p) {
  static const char* const kAdvice[] = {
      "Revois les premiers coups de tes ouvertures et développe tes pièces avant d'attaquer.",
      "Avant chaque coup, cherche les pièces attaquées ou non défendues, les tiennes comme celles "
      "de l'adversaire.",
      "Travaille les finales de base : roi actif, pions passés, et calcule jusqu'au bout avant "
      "d'échanger."};
  return kAdvice[p];
}

// Phases that have moves, weakest first (lower accuracy, then more blunders).
std::vector<int> phasesWeakestFirst(const PhaseFigures& f) {
  std::vector<int> order;
  for (int p = 0; p < 3; ++p)
    if (f.moves[p] > 0) order.push_back(p);
  // The sort is stable, so phases equal in accuracy and in blunders keep their game order, the
  // opening before the endgame.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (f.accuracy[a] != f.accuracy[b]) return f.accuracy[a] < f.accuracy[b];
    return f.blunders[a] > f.blunders[b];
  });
  return order;
}

double phaseWeight(const PhaseFigures& f, int p) {
  // For example, 72 % accuracy with 2 blunders weighs 100 - 72 + 12 = 40.
  return 100 - f.accuracy[p] + 6 * f.blunders[p];
}

std::string phaseLine(const PhaseFigures& f, int p, const char* verdict) {
  return std::string(phaseTitle(p)) + " : " + frenchNumber(f.accuracy[p]) + " % de précision et " +
         counted(f.blunders[p], "gaffe", "gaffes") + " sur " +
         counted(f.moves[p], "coup joué", "coups joués") + ", " + verdict + ". " + phaseAdvice(p);
}

std::string openingName(const OpeningStat& o) {
  return o.name + " (" + o.eco + ")";
}

struct Candidate {
  double weight;
  std::string text;
};

}  // namespace

std::string frenchNumber(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  std::string s = buf;
  // One decimal, then a trailing ".0" dropped and the point turned to a comma: 71.3 gives "71,3"
  // and 70.0 gives "70".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

std::vector<std::string> trainingPriorities(const ChessComScan& s) {
  std::vector<Candidate> c;
  const auto& f = s.phases;
  const auto phases = phasesWeakestFirst(f);
  if (!phases.empty())
    c.push_back({phaseWeight(f, phases[0]), phaseLine(f, phases[0], "ta phase la plus fragile")});
  if (s.impulsiveBlunders > 0)
    c.push_back({20.0 * s.impulsiveBlunders,
                 counted(s.impulsiveBlunders, "gaffe jouée", "gaffes jouées") +
                     " en moins de 2,5 s alors qu'il restait plus d'une minute à la pendule : "
                     "quand la position se tend, prends quelques secondes pour vérifier les "
                     "menaces avant de jouer."});
  if (s.timeTroubleBlunders > 0)
    c.push_back({15.0 * s.timeTroubleBlunders,
                 counted(s.timeTroubleBlunders, "gaffe commise", "gaffes commises") +
                     " avec moins de 20 s à la pendule : joue plus vite les coups simples de "
                     "l'ouverture pour garder du temps pour la fin de partie."});
  if (!s.criticalBlunders.empty()) {
    double worst = 0;
    for (const auto& b : s.criticalBlunders) worst = std::max(worst, b.evalDropPawns);
    // This weight grows with every blunder in the scan, and the text quotes the largest evaluation
    // drop among the critical blunders.
    c.push_back({10.0 + 4 * s.totalBlunders,
                 counted(s.totalBlunders, "gaffe", "gaffes") + " au total, la pire a coûté " +
                     frenchNumber(worst) +
                     " pions : rejoue tes erreurs critiques jusqu'à trouver le coup de "
                     "Stockfish."});
  }
  if (!s.weakestOpenings.empty()) {
    const auto& o = s.weakestOpenings.front();
    // For example, a 30 % success rate over 5 games weighs (50 - 30) / 2 + 20 = 30, so frequent
    // weak openings rank high.
    c.push_back({(50 - o.winRatePct) / 2 + 4 * o.games,
                 openingName(o) + " : " + frenchNumber(o.winRatePct) + " % de réussite sur " +
                     counted(o.games, "partie", "parties") +
                     ". Revois ses plans typiques ou remplace-la par une ouverture que tu "
                     "maîtrises mieux."});
  }
  if (!s.bestOpenings.empty()) {
    const auto& o = s.bestOpenings.front();
    // The fixed low weights of 3 here and 1 below put these sentences after most others, so they
    // appear mainly when there are few other candidates.
    c.push_back({3, "Garde " + openingName(o) + " : " + frenchNumber(o.winRatePct) +
                        " % de réussite sur " + counted(o.games, "partie", "parties") +
                        ", c'est ton ouverture la plus rentable."});
  }
  if (phases.size() > 1)
    c.push_back({phaseWeight(f, phases[1]) / 2, phaseLine(f, phases[1], "à consolider")});
  if (s.gamesAnalyzed > 0)
    c.push_back({1, "Précision moyenne de " + frenchNumber(s.overallAccuracy) + " % sur " +
                        counted(s.gamesAnalyzed, "partie", "parties") +
                        " : ouvre le Bilan de tes parties et compare chaque imprécision au coup "
                        "de Stockfish."});
  // Candidates with equal weights keep the order in which they were added.
  std::stable_sort(c.begin(), c.end(),
                   [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
  std::vector<std::string> out;
  for (const auto& cand : c) {
    // At most three are kept; fewer remain only when fewer candidates were added.
    if (out.size() == 3) break;
    out.push_back(cand.text);
  }
  return out;
}

std::string coachSynthesis(const ChessComScan& s) {
  // With no games analysed the synthesis is empty.
  if (s.gamesAnalyzed == 0) return {};
  std::string text = "Sur " + counted(s.gamesAnalyzed, "partie", "parties") + ", tu marques " +
                     frenchNumber(s.overallWinRatePct) + " % des points (" +
                     counted(s.wins, "victoire", "victoires") + ", " +
                     counted(s.draws, "nulle", "nulles") + ", " +
                     counted(s.losses, "défaite", "défaites") + ") avec une précision moyenne de " +
                     frenchNumber(s.overallAccuracy) + " %.";
  const auto& f = s.phases;
  const auto phases = phasesWeakestFirst(f);
  if (phases.size() > 1) {
    // With two or three phases, the last of the weakest-first order is the strongest.
    const int weak = phases.front(), strong = phases.back();
    text += std::string(" Ta phase la plus solide : ") + phaseName(strong) + " (" +
            frenchNumber(f.accuracy[strong]) + " %) ; la plus fragile : " + phaseName(weak) + " (" +
            frenchNumber(f.accuracy[weak]) + " %, " + counted(f.blunders[weak], "gaffe", "gaffes") +
            ").";
  } else if (phases.size() == 1) {
    text += std::string(" Tous les coups analysés sont dans ") + phaseName(phases[0]) + " (" +
            frenchNumber(f.accuracy[phases[0]]) + " %).";
  }
  if (s.totalBlunders == 0)
    text += " Stockfish ne relève aucune gaffe.";
  else
    text += " Stockfish relève " + counted(s.totalBlunders, "gaffe", "gaffes") + ", dont " +
            std::to_string(s.impulsiveBlunders) + " par impulsivité et " +
            std::to_string(s.timeTroubleBlunders) + " en Zeitnot.";
  // With both openings known, the two clauses are joined by " ;" within one sentence ending in a
  // period.
  if (!s.bestOpenings.empty() || !s.weakestOpenings.empty()) {
    text += " Ouverture";
    if (!s.bestOpenings.empty()) {
      const auto& o = s.bestOpenings.front();
      text += " la plus rentable : " + o.name + " (" + frenchNumber(o.winRatePct) + " %)";
      if (!s.weakestOpenings.empty()) text += " ;";
    }
    if (!s.weakestOpenings.empty()) {
      const auto& o = s.weakestOpenings.front();
      text += " la plus fragile : " + o.name + " (" + frenchNumber(o.winRatePct) + " %)";
    }
    text += ".";
  }
  return text;
}

}  // namespace pf::server
