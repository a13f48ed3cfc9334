/*
 * Turns the facts carried by a request into a short French answer to the player's question. Each
 * fact string is sorted into a Kind by the phrases it contains and marked as the player's or the
 * opponent's. The question's intent then selects one answer function, which picks facts by ordered
 * (kind, side) preferences and rewrites some as clauses addressed to the player through regexes
 * over the fact text. It ends with one suggestion. factsForQuestion filters raw facts with the
 * same kind tables, and frenchSpaces gives the joined text its French punctuation spacing.
 */
#include "coach/facts_coach.h"

#include <algorithm>
#include <functional>
#include <regex>

#include "chess/french.h"
#include "chess/piece_words.h"
#include "chess/position.h"
#include "coach/french_text.h"

namespace pf::server {

namespace {

// The category of a fact, read from its wording by kindOf; Other covers any text none of its
// phrases match.
enum class Kind {
  Eval,
  Check,
  Material,
  Hanging,
  Attacked,
  Fork,
  Pin,
  Development,
  KingCenter,
  Other
};

// A request fact with its category and side, built once per answer in factsCoachAnswer.
struct Fact {
  Kind kind;
  bool mine;  // the player's own side ("du joueur"), else the opponent's
  std::string text;
};

bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}
bool startsWith(std::string_view text, std::string_view head) {
  // substr clamps when head is longer than text, so a short text just compares unequal instead of
  // throwing.
  return text.substr(0, head.size()) == head;
}

// The first matching test wins, so a text holding two phrases gets the earlier kind. "atériel"
// matches with the leading letter in either case.
Kind kindOf(std::string_view t) {
  if (startsWith(t, "Évaluation de Stockfish")) return Kind::Eval;
  if (has(t, "est en échec")) return Kind::Check;
  if (has(t, "atériel")) return Kind::Material;
  if (has(t, "attaquée et non défendue")) return Kind::Hanging;
  if (has(t, "attaquée par une pièce moins chère")) return Kind::Attacked;
  if (startsWith(t, "Fourchette")) return Kind::Fork;
  if (has(t, "clouée")) return Kind::Pin;
  if (has(t, "à développer")) return Kind::Development;
  if (has(t, "encore au centre")) return Kind::KingCenter;
  return Kind::Other;
}

using Wanted = std::vector<std::pair<Kind, bool>>;

// Preference follows wanted, not the facts' order: with wanted {{Hanging,false},{Fork,true}}, an
// opponent's hanging piece is returned even when a player's fork comes first in facts. Returns
// null when nothing matches. The pointer refers into facts, which must outlive it.
const Fact* pick(const std::vector<Fact>& facts, const Wanted& wanted) {
  for (const auto& [kind, mine] : wanted)
    for (const auto& f : facts)
      if (f.kind == kind && f.mine == mine) return &f;
  return nullptr;
}

// "fact." without its final full stop, first letter lowered, for use inside a sentence.
std::string inner(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return lowerFirstAscii(std::move(text));
}

std::string sentence(std::string clause) {
  if (!clause.empty() && clause[0] >= 'a' && clause[0] <= 'z')
    clause[0] = static_cast<char>(clause[0] - 'a' + 'A');
  return clause + ".";
}

// Always returns at least one item: an empty text gives {""}, and "fou c1 et cavalier b1" split on
// " et " gives two items. On the last piece, next is npos and substr clamps the length to the end
// of text.
std::vector<std::string> split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const auto next = text.find(sep, at);
    out.push_back(text.substr(at, next - at));
    if (next == std::string::npos) return out;
    at = next + sep.size();
  }
}

std::string join(const std::vector<std::string>& items, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? sep : "") + items[i];
  return out;
}

// {"a","b","c"} gives "a, b et c"; one item is returned as it is, and an empty list gives "".
std::string listFr(const std::vector<std::string>& items) {
  if (items.size() <= 1) return join(items, "");
  return join(std::vector<std::string>(items.begin(), items.end() - 1), ", ") + " et " +
         items.back();
}

// The noun is the word before the first space, or the whole label when it has none. Only "tour"
// and "dame" count as feminine.
bool isFeminine(const std::string& label) {
  const auto noun = label.substr(0, label.find(' '));
  return noun == "tour" || noun == "dame";
}
std::string withArticle(const std::string& label) {
  return (isFeminine(label) ? "la " : "le ") + label;
}
std::string agreed(const std::string& label, const std::string& word) {
  return isFeminine(label) ? word + "e" : word;
}
// ("dame d8", true) gives "ta dame d8"; ("cavalier f6", false) gives "le cavalier f6 adverse".
std::string owned(const std::string& label, bool mine) {
  return mine ? (isFeminine(label) ? "ta " : "ton ") + label : withArticle(label) + " adverse";
}
std::string withArticles(const std::string& list) {
  auto items = split(list, " et ");
  for (auto& i : items) i = withArticle(i);
  return join(items, " et ");
}

// kTargetBy takes the label after a colon and the parenthesised attacker list. For "…: pion e4
// (par cavalier f6).", group 1 is "pion e4" and group 2 is "cavalier f6". kFork takes the forking
// piece and its targets up to the final stop, kList everything after the colon, and kMaterial the
// point count and "plus" or "moins".
const std::regex kTargetBy(R"(:\s*([a-z]+ [a-h][1-8]) \(par ([^)]*)\))");
const std::regex kFork(R"(:\s*([a-z]+ [a-h][1-8]) attaque (.*)\.$)");
const std::regex kList(R"(:\s*(.*)\.$)");
const std::regex kMaterial(R"(a (\d+ points?) de matériel de (plus|moins))");

std::optional<std::string> pieceOfFact(const std::string& text) {
  std::smatch m;
  if (std::regex_search(text, m, kTargetBy)) return m[1].str();
  return std::nullopt;
}

// A fact as a clause addressed to the player: "ton pion e4 est attaqué par le cavalier f6…".
std::string clause(const Fact& f) {
  std::smatch t;
  // Searched once, because the Hanging, Attacked and Pin cases all read the same label and
  // attacker groups.
  const bool target = std::regex_search(f.text, t, kTargetBy);
  switch (f.kind) {
    case Kind::Check:
      return f.mine ? "ton roi est en échec" : "le roi adverse est en échec";
    case Kind::KingCenter:
      return f.mine ? "ton roi est encore au centre" : "le roi adverse est encore au centre";
    case Kind::Material: {
      std::smatch m;
      if (std::regex_search(f.text, m, kMaterial))
        return "tu as " + m[1].str() + " de matériel de " + m[2].str();
      // Any material fact whose text lacks a point count is read as equality.
      return "le matériel est égal";
    }
    case Kind::Hanging:
      // For a player's fact with t[1] "dame d1" and t[2] "fou b3 et cavalier c3", this gives "ta
      // dame d1 est attaquée par le fou b3 et le cavalier c3 et n’est pas défendue".
      if (target)
        return owned(t[1], f.mine) + " est " + agreed(t[1], "attaqué") + " par " +
               withArticles(t[2]) + " et n’est pas " + agreed(t[1], "défendu");
      // Each break leads to the plain fallback after the switch when the regex did not match.
      break;
    case Kind::Attacked:
      if (target)
        return owned(t[1], f.mine) + " est " + agreed(t[1], "attaqué") +
               " par une pièce moins chère, " + withArticles(t[2]);
      break;
    case Kind::Pin:
      if (target)
        return owned(t[1], f.mine) + " est " + agreed(t[1], "cloué") + " sur son roi par " +
               withArticles(t[2]);
      break;
    case Kind::Fork: {
      std::smatch m;
      if (std::regex_search(f.text, m, kFork))
        return owned(m[1], f.mine) + " fait une fourchette sur " + withArticles(m[2]);
      break;
    }
    case Kind::Development: {
      std::smatch m;
      if (!std::regex_search(f.text, m, kList)) break;
      // For the player's "cavalier b1, fou c1", this gives "ton cavalier b1 et ton fou c1 ne sont
      // pas encore développés"; one item takes the singular verb.
      auto items = split(m[1], ", ");
      const std::string verb =
          items.size() > 1 ? "ne sont pas encore développés" : "n’est pas encore développé";
      for (auto& i : items) i = (f.mine ? "ton " : "le ") + i;
      return (f.mine ? "" : "chez l’adversaire, ") + listFr(items) + " " + verb;
    }
    default:
      break;
  }
  // Kinds without a rewrite, and facts whose pattern failed, are quoted as they are, without the
  // final stop and with a lowered first letter.
  return inner(f.text);
}

// The four negative verdicts; the rest, Theory included, count as sound.
bool isBad(chess::Classification c) {
  return c == chess::Classification::Inaccuracy || c == chess::Classification::Mistake ||
         c == chess::Classification::Blunder || c == chess::Classification::MissedWin;
}

// Holds a reference to the request, so it must not outlive it; factsCoachAnswer builds and uses it
// within one call.
struct Context {
  const CoachRequest& req;
  std::vector<Fact> facts;
  std::string best;  // the best move in words, empty when unknown
  std::vector<std::string> plan;
};

// answerBest starts at 1, so its follow-up leaves out the plan's first item; answerPlan starts at
// 0 and gives the whole plan.
std::string planText(const std::vector<std::string>& plan, std::size_t from) {
  std::vector<std::string> items;
  for (std::size_t i = from; i < plan.size(); ++i) items.push_back(inner(plan[i]));
  return join(items, " ; puis ");
}

const Fact* evalFact(const Context& c) {
  return pick(c.facts, {{Kind::Eval, false}});
}

std::vector<std::string> answerBest(const Context& c) {
  if (c.best.empty())
    return {"Stockfish n’a pas encore donné de meilleur coup pour cette position.",
            "Lance l’analyse, puis repose-moi la question."};
  std::vector<std::string> out{"Le meilleur coup selon Stockfish : " + inner(c.best) + "."};
  if (c.plan.size() > 1) out.push_back("La suite probable : " + planText(c.plan, 1) + ".");
  // The reason is chosen in this order: the opponent's undefended piece, then the player's fork,
  // then the player's undefended piece, then the opponent in check, then the evaluation.
  if (const auto* why = pick(c.facts, {{Kind::Hanging, false},
                                       {Kind::Fork, true},
                                       {Kind::Hanging, true},
                                       {Kind::Check, false},
                                       {Kind::Eval, false}}))
    out.push_back(why->kind == Kind::Eval ? why->text : "À savoir : " + clause(*why) + ".");
  out.push_back("Joue-le, puis regarde ce que ton adversaire peut répondre.");
  return out;
}

std::vector<std::string> answerLastMove(const Context& c) {
  const auto& last = c.req.lastMoveText;
  const auto& cls = c.req.classification;
  std::vector<std::string> out;
  if (!last || last->empty())
    out.push_back("Aucun coup n’a encore été joué dans cette position.");
  else if (cls)
    out.push_back("Le dernier coup (" + inner(*last) + ") est jugé « " + verdictWords(*cls) +
                  " » par Stockfish.");
  else
    out.push_back("Le dernier coup (" + inner(*last) +
                  ") n’a pas encore de verdict : lance la revue de la partie pour que Stockfish "
                  "le juge.");
  // "Il valait mieux" and the closing safety advice appear only after a negative verdict, never
  // when the classification is missing.
  const bool bad = cls && isBad(*cls);
  if (bad && !c.best.empty()) out.push_back("Il valait mieux : " + inner(c.best) + ".");
  // Here the player's own undefended piece comes first, since the question is about the move just
  // played.
  if (const auto* seen = pick(c.facts, {{Kind::Hanging, true},
                                        {Kind::Fork, false},
                                        {Kind::Check, true},
                                        {Kind::Hanging, false}}))
    out.push_back("Sur l’échiquier, " + clause(*seen) + ".");
  if (bad)
    out.push_back("Avant chaque coup, vérifie quelles pièces il laisse sans défense.");
  else if (!c.best.empty())
    out.push_back("Pour la suite, Stockfish propose : " + inner(c.best) + ".");
  else
    out.push_back("Pour la suite, demande-moi le meilleur coup.");
  return out;
}

std::vector<std::string> answerThreat(const Context& c) {
  static const Wanted kThreats{{Kind::Check, true},
                               {Kind::Hanging, true},
                               {Kind::Fork, false},
                               {Kind::Attacked, true},
                               {Kind::Pin, true}};
  std::vector<const Fact*> threats;
  // Unlike pick, this keeps every match, grouped in kThreats order, so threats[0] is the most
  // urgent kind present.
  for (const auto& [kind, mine] : kThreats)
    for (const auto& f : c.facts)
      if (f.kind == kind && f.mine == mine) threats.push_back(&f);
  if (threats.empty()) {
    std::vector<std::string> out{
        "Je ne vois pas de menace directe : aucune de tes pièces n’est attaquée sans défense."};
    if (const auto* chance = pick(c.facts, {{Kind::Hanging, false}, {Kind::Fork, true}}))
      out.push_back("Au contraire, " + clause(*chance) + ".");
    out.push_back(!c.best.empty()
                      ? "Profites-en : " + inner(c.best) + "."
                      : "Garde l’habitude de regarder les pièces attaquées après chaque coup "
                        "adverse.");
    return out;
  }
  const Fact& first = *threats[0];
  std::vector<std::string> out{"Attention : " + clause(first) + "."};
  // At most two threats are named; the advice that follows is for the first one only.
  if (threats.size() > 1) out.push_back(sentence(clause(*threats[1])));
  // A label is found only for facts in the "(par …)" form; a pin or attack fact without it gets
  // the generic advice.
  const auto label = pieceOfFact(first.text);
  if (first.kind == Kind::Check)
    out.push_back("Sors d’abord ton roi de l’échec.");
  else if (first.kind == Kind::Fork)
    out.push_back("Sauve la pièce la plus chère et cherche à protéger l’autre.");
  else if (label)
    out.push_back(isFeminine(*label) ? "Mets ta " + *label + " à l’abri ou défends-la."
                                     : "Mets ton " + *label + " à l’abri ou défends-le.");
  else
    out.push_back("Mets la pièce menacée à l’abri.");
  return out;
}

std::vector<std::string> answerPlan(const Context& c) {
  std::vector<std::string> out;
  if (const auto* ev = evalFact(c)) out.push_back(ev->text);
  out.push_back(!c.plan.empty() ? "Le plan de Stockfish : " + planText(c.plan, 0) + "."
                                : "Stockfish n’a pas encore de plan pour cette position.");
  const auto* dev = pick(c.facts, {{Kind::Development, true}});
  const auto* king = pick(c.facts, {{Kind::KingCenter, true}});
  // A development note takes precedence over a king-in-centre note, and only one of them is
  // quoted.
  if (const auto* note = dev ? dev : king) out.push_back(sentence(clause(*note)));
  if (dev)
    out.push_back("Développe d’abord ces pièces, puis mets ton roi à l’abri en roquant.");
  else if (king)
    out.push_back("Pense à mettre ton roi à l’abri en roquant.");
  else if (!c.best.empty())
    out.push_back("Premier pas : " + inner(c.best) + ".");
  else
    out.push_back("Lance l’analyse, puis repose-moi la question.");
  return out;
}

std::vector<std::string> answerBetter(const Context& c) {
  const auto* ev = evalFact(c);
  std::vector<std::string> out{ev ? ev->text : "Stockfish n’a pas encore évalué cette position."};
  if (const auto* mat = pick(c.facts, {{Kind::Material, false}}))
    out.push_back(sentence(clause(*mat)));
  // The player's side is listed before the opponent's for each kind, and king safety comes last.
  if (const auto* why = pick(c.facts, {{Kind::Hanging, true},
                                       {Kind::Hanging, false},
                                       {Kind::Fork, true},
                                       {Kind::Fork, false},
                                       {Kind::Check, true},
                                       {Kind::Check, false},
                                       {Kind::KingCenter, false},
                                       {Kind::KingCenter, true}}))
    out.push_back("Ce qui pèse : " + clause(*why) + ".");
  out.push_back(!c.best.empty() ? "Pour garder ou prendre l’avantage : " + inner(c.best) + "."
                                : "Lance l’analyse pour savoir qui est mieux.");
  return out;
}

std::vector<std::string> answerPiece(const Context& c) {
  // An unrecognised piece is taken as the bishop. The colour is the player's if sent, otherwise
  // the side to move, and White when the FEN does not read.
  const auto role = pieceAsked(c.req.question.value_or("")).value_or(chess::Role::Bishop);
  const std::string noun(chess::pieceWords(role).noun);
  const bool feminine = noun == "tour" || noun == "dame";
  const auto pos = chess::Position::fromFen(c.req.fen);
  const auto color =
      c.req.playerColor ? *c.req.playerColor : (pos ? pos->turn() : chess::Color::White);
  std::vector<std::string> squares;
  if (pos)
    for (chess::Square sq = 0; sq < 64; ++sq)
      if (const auto p = pos->at(sq); p && p->color == color && p->role == role)
        squares.push_back(chess::squareName(sq));
  std::vector<std::string> out;
  if (squares.empty())
    out.push_back("Tu n’as plus de " + noun + ".");
  else if (squares.size() == 1)
    out.push_back(std::string(feminine ? "Ta " : "Ton ") + noun + " est en " + squares[0] + ".");
  else
    out.push_back("Tes " + std::string(chess::pieceWords(role).plural) + " sont en " +
                  listFr(squares) + ".");
  std::vector<std::string> labels;
  for (const auto& sq : squares) labels.push_back(noun + " " + sq);
  const Fact* about = nullptr;
  // The first non-evaluation fact that names any of these pieces by label, such as "cavalier f3",
  // is taken as the one about the piece.
  for (const auto& f : c.facts) {
    if (f.kind == Kind::Eval) continue;
    if (std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return has(f.text, l); })) {
      about = &f;
      break;
    }
  }
  if (about) out.push_back(sentence(clause(*about)));
  // Castling counts as moving the piece only when the question is about the king or a rook.
  const bool castles = (startsWith(c.best, "Petit roque") || startsWith(c.best, "Grand roque")) &&
                       (role == chess::Role::King || role == chess::Role::Rook);
  // Otherwise the best-move text must begin with "Le" or "La" followed by one of the labels and a
  // space.
  const bool moves =
      castles || std::any_of(labels.begin(), labels.end(), [&](const auto& l) {
        return startsWith(c.best, "Le " + l + " ") || startsWith(c.best, "La " + l + " ");
      });
  const char* pronoun = feminine ? "elle" : "il";
  if (squares.empty())
    out.push_back(!c.best.empty() ? "Le coup de Stockfish : " + inner(c.best) + "."
                                  : "Demande-moi plutôt le meilleur coup.");
  else if (moves)
    out.push_back("C’est justement la pièce à jouer : " + inner(c.best) + ".");
  else if (about && about->kind == Kind::Development) {
    // about was chosen because it names one of labels, so this search finds that same label.
    const auto idle = std::find_if(labels.begin(), labels.end(),
                                   [&](const auto& l) { return has(about->text, l); });
    out.push_back("Sors ton " + *idle + " vers une case active, d’où il contrôle le centre.");
  } else if (!c.best.empty())
    out.push_back("Pour l’instant, le coup de Stockfish est ailleurs : " + inner(c.best) + ".");
  else
    out.push_back(std::string("Cherche-lui une case plus active, d’où ") + pronoun +
                  " contrôle le centre.");
  return out;
}

std::vector<std::string> answerOpening(const Context& c) {
  const auto& name = c.req.openingName;
  std::vector<std::string> out{name && !name->empty()
                                   ? "Cette partie suit l’ouverture : " + *name + "."
                                   : "Je ne reconnais pas d’ouverture connue dans cette partie."};
  if (const auto* dev = pick(c.facts, {{Kind::Development, true}, {Kind::KingCenter, true}}))
    out.push_back(sentence(clause(*dev)));
  if (c.best.empty())
    out.push_back("Développe tes cavaliers et tes fous, puis roque.");
  else if (name && !name->empty())
    out.push_back("Pour continuer dans l’esprit de l’ouverture : " + inner(c.best) + ".");
  else
    out.push_back("Ici, le coup de Stockfish : " + inner(c.best) + ".");
  return out;
}

std::vector<std::string> answerUnknown(const Context& c) {
  std::vector<std::string> out{"Je n’ai pas compris la question ; voici l’essentiel."};
  if (const auto* ev = evalFact(c)) out.push_back(ev->text);
  if (const auto* useful = pick(c.facts, {{Kind::Check, true},
                                          {Kind::Hanging, true},
                                          {Kind::Fork, false},
                                          {Kind::Hanging, false},
                                          {Kind::Fork, true}}))
    out.push_back(sentence(clause(*useful)));
  if (!c.best.empty()) out.push_back("Le coup de Stockfish : " + inner(c.best) + ".");
  return out;
}

// The best move in words: the request's own text, else its SAN read in the position.
std::string bestText(const CoachRequest& r) {
  // Kept verbatim here; each answer applies inner where it quotes the text inside a sentence.
  if (r.bestMoveText && !r.bestMoveText->empty()) return *r.bestMoveText;
  if (!r.bestMoveSan || r.bestMoveSan->empty()) return {};
  if (const auto pos = chess::Position::fromFen(r.fen))
    if (const auto m = pos->parseSan(*r.bestMoveSan))
      return chess::describeMove(pos->fen(), chess::Position::uci(*m));
  return {};  // a move that does not read in the position is no fact
}

// Unknown yields the empty label that IntentFacts documents for a question not understood.
const char* intentLabel(CoachIntent i) {
  switch (i) {
    case CoachIntent::Best:
      return "le meilleur coup et pourquoi";
    case CoachIntent::LastMove:
      return "ce que vaut le dernier coup";
    case CoachIntent::Threat:
      return "ce que menace l’adversaire";
    case CoachIntent::Plan:
      return "le plan à suivre";
    case CoachIntent::Better:
      return "qui est mieux et pourquoi";
    case CoachIntent::Piece:
      return "que faire d’une pièce";
    case CoachIntent::Opening:
      return "l’ouverture jouée";
    case CoachIntent::Unknown:
      break;
  }
  return "";
}

// These are the kinds factsForQuestion keeps per intent. Piece and Unknown return nothing here
// because they are filtered another way.
std::vector<Kind> intentKinds(CoachIntent i) {
  switch (i) {
    case CoachIntent::Best:
      return {Kind::Eval, Kind::Check, Kind::Hanging, Kind::Fork, Kind::Pin};
    case CoachIntent::LastMove:
      return {Kind::Eval, Kind::Check, Kind::Hanging, Kind::Attacked, Kind::Fork};
    case CoachIntent::Threat:
      return {Kind::Check, Kind::Hanging, Kind::Attacked, Kind::Fork, Kind::Pin};
    case CoachIntent::Plan:
      return {Kind::Eval, Kind::Material, Kind::Development, Kind::KingCenter};
    case CoachIntent::Better:
      return {Kind::Eval, Kind::Material, Kind::Check, Kind::Hanging, Kind::Fork, Kind::KingCenter};
    case CoachIntent::Opening:
      return {Kind::Development, Kind::KingCenter};
    default:
      return {};
  }
}

}  // namespace

const char* verdictWords(chess::Classification c) {
  switch (c) {
    case chess::Classification::Brilliant:
      return "coup brillant";
    case chess::Classification::Great:
      return "très bon coup";
    case chess::Classification::Best:
      return "meilleur coup";
    case chess::Classification::Excellent:
      return "excellent coup";
    case chess::Classification::Good:
      return "bon coup";
    case chess::Classification::Theory:
      return "coup de la théorie";
    case chess::Classification::Inaccuracy:
      return "imprécision";
    case chess::Classification::Mistake:
      return "erreur";
    case chess::Classification::Blunder:
      return "grosse erreur";
    case chess::Classification::MissedWin:
      return "occasion de gain manquée";
  }
  return "";
}

IntentFacts factsForQuestion(std::string_view question, const std::vector<std::string>& facts) {
  const auto intent = readIntent(question);
  IntentFacts out{intent, intentLabel(intent), {}};
  if (intent == CoachIntent::Unknown) {
    out.facts = facts;
    return out;
  }
  const auto kinds = intentKinds(intent);
  // With the bishop as default, the noun is "fou ", so a Piece question keeps "fou c1" facts and
  // the evaluation, in their original order.
  const std::string noun =
      std::string(chess::pieceWords(pieceAsked(question).value_or(chess::Role::Bishop)).noun) + " ";
  for (const auto& f : facts) {
    const auto kind = kindOf(f);
    const bool keep = intent == CoachIntent::Piece
                          ? kind == Kind::Eval || has(f, noun)
                          : std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    if (keep) out.facts.push_back(f);
  }
  return out;
}

FactsCoachAnswer factsCoachAnswer(const CoachRequest& req) {
  // Asked for nothing in particular, the coach explains the engine's move.
  const auto question = req.question.value_or("");
  // An empty or whitespace-only question is answered as a best-move question.
  const bool blank = question.find_first_not_of(" \t\n\r") == std::string::npos;
  const auto intent = blank ? CoachIntent::Best : readIntent(question);
  Context c{req, {}, bestText(req), req.planText};
  // A fact is the player's only when it contains "du joueur"; every other fact is the opponent's.
  for (const auto& f : req.facts) c.facts.push_back({kindOf(f), has(f, "du joueur"), f});
  // Indexed by the intent's integer value, so the entries must stay in CoachIntent's declaration
  // order.
  static const std::function<std::vector<std::string>(const Context&)> kAnswers[] = {
      answerBest,   answerLastMove, answerThreat,  answerPlan,
      answerBetter, answerPiece,    answerOpening, answerUnknown};
  std::string text = join(kAnswers[static_cast<int>(intent)](c), " ");
  // An unknown question also gets the list of questions the coach understands, each inside
  // guillemets.
  if (intent == CoachIntent::Unknown) {
    std::vector<std::string> quoted;
    for (const auto& q : knownQuestions()) quoted.push_back("« " + q + " »");
    text += "\nQuestions que je comprends : " + join(quoted, ", ") + ".";
  }
  // Spacing is applied once, after joining, so the sentences and the quoted questions are all
  // covered.
  return {intent, frenchSpaces(text)};
}

}  // namespace pf::server
