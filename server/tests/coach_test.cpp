// The coach without the network: reading requests, the prompt, the claim check and the answer
// written from the facts.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "api/request_fields.h"
#include "coach/claims.h"
#include "coach/coach_prompt.h"
#include "coach/facts_answer.h"
#include "coach/ollama_chat.h"

namespace pf::server {
namespace {

// The standard starting position, used below as the position the claims are checked in.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// After 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6: White may castle.
constexpr const char* kItalian =
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// Short name for readCoachRequest, which throws RequestError on a bad body.
CoachRequest request(const std::string& json) {
  return readCoachRequest(json);
}

// A full body reads every field: evalCp keeps its sign, "missed_win" maps to MissedWin, "black"
// maps to Black, a coach history entry has fromPlayer false, and hintLevel 2 is kept.
TEST(CoachRequests, BoundsAndTypes) {
  const auto full = request(R"({"fen":"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "bestMoveSan":"e4","pvSan":["e4","e5"],"evalCp":-125,"classification":"missed_win",
    "question":"Pourquoi ?","facts":["Matériel égal."],"planText":["Le pion e2 avance en e4"],
    "playerColor":"black","history":[{"role":"coach","text":"Bonjour"}],"hintLevel":2})");
  EXPECT_EQ(full.bestMoveSan, "e4");
  EXPECT_EQ(full.evalCp, -125);
  EXPECT_EQ(full.classification, chess::Classification::MissedWin);
  EXPECT_EQ(full.playerColor, chess::Color::Black);
  ASSERT_EQ(full.history.size(), 1u);
  EXPECT_FALSE(full.history[0].fromPlayer);
  EXPECT_EQ(full.hintLevel, 2);

  // An empty-board fen of valid shape, so each bad case below fails only on its one other field.
  const std::string fen = R"("fen":"8/8/8/8/8/8/8/8 w - - 0 1")";
  // A 1001-character question, a 301-character fact, 21 facts, a non-string plan step, an unknown
  // classification, color or role, evalCp as a string, hintLevel 4, 7 history entries and a null
  // bestMoveSan are each refused.
  const std::vector<std::string> bad = {
      "{",
      R"({"fen":"short"})",
      R"({"fen":12345678901})",
      "{" + fen + R"(,"question":")" + std::string(1001, 'a') + "\"}",
      "{" + fen + R"(,"facts":[")" + std::string(301, 'a') + "\"]}",
      "{" + fen + R"(,"facts":["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p",
        "q","r","s","t","u"]})",
      "{" + fen + R"(,"planText":[1]})",
      "{" + fen + R"(,"classification":"superb"})",
      "{" + fen + R"(,"evalCp":"12"})",
      "{" + fen + R"(,"playerColor":"red"})",
      "{" + fen + R"(,"hintLevel":4})",
      "{" + fen + R"(,"history":[{"role":"bot","text":"x"}]})",
      "{" + fen + R"(,"history":[{},{},{},{},{},{},{}]})",
      "{" + fen + R"(,"bestMoveSan":null})",
  };
  for (const auto& body : bad) {
    try {
      request(body);
      ADD_FAILURE() << body;
    } catch (const RequestError& e) {
      EXPECT_EQ(e.status, 400) << body;
    }
  }
  // A position that does not read is still a question the facts can answer.
  EXPECT_NO_THROW(request("{" + fen + "}"));
}

// buildCoachPrompt writes one line per present field in a fixed order: board text, player color,
// opening, last move words, classification, evaluation, best move, understood intent, facts as
// bullets, plan steps joined by "; puis", history with speaker labels, then the question. evalCp
// -125 becomes -1.25 pawns from White's side.
TEST(CoachPrompt, LinesInTheInterfacesOrder) {
  const auto p =
      buildCoachPrompt(request(R"({"fen":"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "boardText":"Blancs : roi e1. Noirs : roi e8. Trait aux Blancs.","playerColor":"white",
    "openingName":"Partie Italienne","lastMoveSan":"Bc4","lastMoveText":"Le fou f1 va en c4",
    "classification":"mistake","evalCp":-125,"bestMoveSan":"Nf3",
    "facts":["Matériel égal.","Le roi adverse est encore au centre."],
    "planText":["Le cavalier g1 va en f3","Le pion d7 avance en d6"],"pvSan":["Nf3","d6"],
    "history":[{"role":"player","text":"Et maintenant ?"},{"role":"coach","text":"Développe."}],
    "question":"Quel est le plan ?","hintLevel":1})"));
  EXPECT_EQ(p.user,
            "Pièces sur l'échiquier — Blancs : roi e1. Noirs : roi e8. Trait aux Blancs.\n"
            "Le joueur que tu conseilles a les Blancs.\n"
            "Ouverture reconnue : Partie Italienne\n"
            "Dernier coup joué : Le fou f1 va en c4\n"
            "Verdict moteur : mistake\n"
            "Évaluation exacte Stockfish : -1.25 pions (du point de vue des Blancs)\n"
            "Meilleur coup calculé par Stockfish : Nf3\n"
            "Question comprise : le plan à suivre.\n"
            "FAITS VÉRIFIÉS :\n"
            "- Matériel égal.\n"
            "- Le roi adverse est encore au centre.\n"
            "Suite probable selon Stockfish : Le cavalier g1 va en f3 ; puis Le pion d7 avance en "
            "d6\n"
            "Joueur (avant) : Et maintenant ?\n"
            "Coach (avant) : Développe.\n"
            "Question du joueur : Quel est le plan ?");
  // hintLevel 1 adds a hint-mode section, and the system prompt must begin with the coach's
  // identity sentence.
  EXPECT_NE(p.system.find("MODE INDICE NIVEAU 1"), std::string::npos);
  EXPECT_EQ(p.system.rfind("Tu es le Coach d'Échecs officiel de PawnForge", 0), 0u);
}

// With no board text the raw fen is shown, with no plan words the pvSan moves are listed in SAN,
// evalCp 0 still prints as 0.00, and with no question a default request to explain the best move
// ends the prompt. No hint level means no hint section.
TEST(CoachPrompt, FallbacksWhenDataIsMissing) {
  const auto p = buildCoachPrompt(
      request(R"({"fen":"8/8/8/8/8/8/8/8 w - - 0 1","evalCp":0,"pvSan":["e4","e5"]})"));
  EXPECT_EQ(p.user,
            "Position FEN : 8/8/8/8/8/8/8/8 w - - 0 1\n"
            "Évaluation exacte Stockfish : 0.00 pions (du point de vue des Blancs)\n"
            "Suite optimale Stockfish (PV) : e4 e5\n"
            "Explique clairement pourquoi le coup de Stockfish est fort et quels sont les plans.");
  EXPECT_EQ(p.system.find("MODE INDICE"), std::string::npos);
  // Centipawns are divided by 100 and printed with two decimals: -125 gives -1.25 and 4 gives
  // 0.04.
  EXPECT_EQ(formatPawns(-125), "-1.25");
  EXPECT_EQ(formatPawns(4), "0.04");
}

// findFalseClaims lists each piece-on-square and from-to move named in the answer that is false in
// the position, without regard to case, each written once in order of first mention. A move counts
// as true only if it is an evidence move. The evidence piece is accepted on both its start and end
// squares.
TEST(Claims, TheInterfacesRule) {
  const std::vector<MoveEvidence> evidence = {{kStart, "e2e4"}};
  struct Case {
    const char* answer;
    std::vector<std::string> claims;
  };
  const std::vector<Case> cases = {
      {"Le fou blanc en c4 est fort.", {"fou c4"}},
      {"Le cavalier en g1 attend.", {}},
      {"Les pions noirs en d5 tiennent.", {"pion d5"}},  // read as a pawn on d5: false
      {"Le pion noir en d7 est là.", {}},
      {"Un retour en d5 est possible.", {}},  // "retour" names no piece
      {"Joue e2-e4 ou e2 – e4.", {}},         // the evidence move, either dash
      {"Puis d2-d4 et g1-f3.", {"d2-d4", "g1-f3"}},
      {"La Dame sur h5 et le FOU DE c4, encore la dame sur h5.", {"dame h5", "fou c4"}},
      {"Le pion en e4 avance (ce pion e2 joue e2-e4).", {}},  // the evidence piece on both squares
  };
  for (const auto& c : cases)
    EXPECT_EQ(findFalseClaims(c.answer, kStart, evidence), c.claims) << c.answer;
  // A position that does not read makes no claim false.
  EXPECT_TRUE(findFalseClaims("Le fou en c4, a1-h8.", "pas une FEN du tout", evidence).empty());
}

// data/vectors/claims.json is written by the interface (ui/src/coach/claimsVectors.test.ts).
TEST(Claims, SameClaimsAsTheInterface) {
  // If the file cannot be opened, parse throws and the test fails instead of passing with no
  // cases; the size check also catches a truncated file.
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/claims.json");
  const auto all = nlohmann::json::parse(in);
  ASSERT_GE(all.size(), 20u);
  for (const auto& v : all) {
    std::vector<MoveEvidence> evidence;
    // Each vector's evidence gives the position before the move and the move in UCI form.
    for (const auto& e : v.at("evidence")) evidence.push_back({e.at("fenBefore"), e.at("uci")});
    EXPECT_EQ(findFalseClaims(v.at("answer").get<std::string>(), v.at("fen"), evidence),
              v.at("claims").get<std::vector<std::string>>())
        << v.at("name");
  }
}

// namedSquares takes squares from SAN, UCI and plain words in reading order: captures, checks, a
// promotion such as e7e8q (giving e7 and e8) and bare square names. Castling gives none. Ordinary
// words, ranks 9 or 0, files past h and decimals give none either.
TEST(Claims, NamedSquares) {
  EXPECT_EQ(namedSquares("Cxe5, puis Fb5+ et exd6 ; e7e8q, O-O, la case h3 et a1."),
            (std::vector<std::string>{"e5", "b5", "d6", "e7", "e8", "h3", "a1"}));
  EXPECT_TRUE(namedSquares("de, le, h9, a0, x9, i3, 1.35").empty());
}

// checkAnswer adds a "case" claim for each named square found nowhere in the request: not in the
// position, the best line, the facts or the question. These come after the piece and move claims,
// in text order. Here g1 and e4 come from the castling line and Nxe4, d5 from the facts and g5
// from the question.
TEST(Claims, ServerAnswersNameOnlyWhatTheRequestHolds) {
  const auto req = request(std::string(R"({"fen":")") + kItalian +
                           R"(","bestMoveSan":"O-O","pvSan":["O-O","Nxe4"],
    "facts":["Le pion adverse e5 est attaqué ; la case d5 est faible."],
    "question":"Et Cg5 ?"})");
  struct Case {
    const char* answer;
    std::vector<std::string> claims;
  };
  const std::vector<Case> cases = {
      // The castling king goes to g1 (the engine's way), the knight of the line takes on e4.
      {"Roque : le roi en g1 est à l'abri, et le cavalier en e4 menace.", {}},
      {"La case d5 est faible et Cg5 attaque f7.", {}},  // d5 in the facts, g5 in the question
      {"Le fou en e3 se développe.", {"fou e3", "case e3"}},
      {"Pousse h4 puis c2-c3.", {"c2-c3", "case h4", "case c3"}},
      {"Joue Fb5 !", {"case b5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(checkAnswer(c.answer, req), c.claims) << c.answer;
}

// For a best-move question, factsAnswer names the move from bestMoveText in lower case, then the
// plan step that follows it, with French spacing. The classification, opening and facts do not
// appear in this reply.
TEST(FactsAnswer, AnswersTheQuestionFromTheRequest) {
  const auto req = request(std::string(R"({"fen":")") + kItalian + R"(",
    "classification":"mistake","evalCp":135,"bestMoveSan":"O-O","bestMoveText":"Petit roque",
    "planText":["Petit roque","Le cavalier f6 prend le pion en e4"],"openingName":"Partie Italienne",
    "question":"Quel est le meilleur coup ?",
    "facts":["Matériel égal.","Le roi du joueur est encore au centre."]})");
  EXPECT_EQ(factsAnswer(req),
            "Le meilleur coup selon Stockfish\u00a0: petit roque. La suite probable\u00a0: le "
            "cavalier f6 prend le pion en e4. Joue-le, puis regarde ce que ton adversaire peut "
            "répondre.");
  // The facts answer passes the server's own check with no claims.
  EXPECT_TRUE(checkAnswer(factsAnswer(req), req).empty());
}

// Hints reveal in steps: level 1 gives only the side of the board (the king side for a move to
// g5), level 2 names the piece and its square, and level 3 shows the target square.
TEST(FactsAnswer, HintsHideWhatTheirLevelHides) {
  const std::string base = std::string(R"({"fen":")") + kItalian +
                           R"(","bestMoveSan":"Ng5","bestMoveText":"Le cavalier f3 va en g5",
    "planText":["Le cavalier f3 va en g5"],"hintLevel":)";
  const auto one = factsAnswer(request(base + "1}"));
  EXPECT_EQ(one, "Indice : regarde du côté de l'aile roi.");
  const auto two = factsAnswer(request(base + "2}"));
  EXPECT_EQ(two, "Indice : la pièce à jouer est le cavalier f3.");
  EXPECT_NE(factsAnswer(request(base + "3}")).find("g5"), std::string::npos);
  // Without the words, the SAN is read in the position; a move that does not read is left out.
  EXPECT_EQ(
      factsAnswer(request(std::string(R"({"fen":")") + kItalian + R"(","bestMoveSan":"O-O"})")),
      "Le meilleur coup selon Stockfish\u00a0: petit roque. Joue-le, puis regarde ce que ton "
      "adversaire peut répondre.");
  const std::string none =
      "Stockfish n’a pas encore donné de meilleur coup pour cette position. Lance l’analyse, puis "
      "repose-moi la question.";
  // Qh8 cannot be played by White here, so the reply is the same as having no best move at all.
  EXPECT_EQ(
      factsAnswer(request(std::string(R"({"fen":")") + kItalian + R"(","bestMoveSan":"Qh8"})")),
      none);
  EXPECT_EQ(factsAnswer(request(R"({"fen":"8/8/8/8/8/8/8/8 w - - 0 1"})")), none);
}

// ollamaChatBody asks for one non-streamed reply with thinking off, sending the system message
// before the user message. ollamaAnswer trims whitespace and removes a think block. Blank content,
// a missing message or content, non-JSON and non-string content give nullopt.
TEST(Ollama, ChatBodyAndReplies) {
  const auto body = nlohmann::json::parse(ollamaChatBody("qwen3:8b", {"S", "U"}));
  EXPECT_EQ(body, nlohmann::json::parse(R"({"model":"qwen3:8b","stream":false,"think":false,
    "messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}]})"));
  EXPECT_EQ(ollamaAnswer(R"({"message":{"role":"assistant","content":"  Bien joué.\n"}})"),
            "Bien joué.");
  EXPECT_EQ(ollamaAnswer(R"({"message":{"content":"<think>hmm</think>\nRoque."}})"), "Roque.");
  for (const char* none : {R"({"message":{"content":"   "}})", R"({"message":{}})",
                           R"({"done":true})", "not json", R"({"message":{"content":5}})"})
    EXPECT_FALSE(ollamaAnswer(none)) << none;
}

}  // namespace
}  // namespace pf::server
