// The engine endpoints over loopback, with the real Stockfish.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "chess/position.h"
#include "engine/engine_pool.h"
#include "http_client.h"
#include "test_server.h"
#include "wait_until.h"

namespace pf::server::test {
namespace {

using nlohmann::json;

// The standard start position, used wherever a request only needs a legal FEN.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One server with two engines, started once and shared by every test in this suite. The lifecycle
// tests below build their own server because they kill engines or change the configuration.
class Endpoints : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new RunningServer(testConfig(2)); }
  static void TearDownTestSuite() {
    // The server is deleted after the last test of the suite, and the pointer is reset so it
    // cannot be used again.
    delete server_;
    server_ = nullptr;
  }
  static unsigned short port() { return server_->port(); }
  static RunningServer* server_;
};
RunningServer* Endpoints::server_ = nullptr;

// Throws on a body that is not JSON, which fails the calling test.
json jsonOf(const HttpReply& r) {
  return json::parse(r.body);
}

// A FEN that does not parse counts as not legal instead of throwing.
bool isLegalFor(const std::string& fen, const std::string& uci) {
  const auto pos = chess::Position::fromFen(fen);
  return pos && pos->parseUci(uci).has_value();
}

TEST_F(Endpoints, HealthReportsEngines) {
  // Without this wait, health could run while the engines are still starting and report fewer than
  // two.
  server_->server().pool().waitFirstStarts();
  const auto r = get(port(), "/api/health");
  ASSERT_EQ(r.status, 200);
  const auto body = jsonOf(r);
  EXPECT_EQ(body["status"], "ok");
  EXPECT_EQ(body["engines"], 2);
  EXPECT_EQ(body["version"], "0.5.1");
  EXPECT_EQ(body["pool"]["total"], 2);
  // Only the sum of free and busy is checked; the split between them can vary from one run to the
  // next.
  EXPECT_EQ(body["pool"]["free"].get<int>() + body["pool"]["busy"].get<int>(), 2);
  EXPECT_EQ(r.header("access-control-allow-origin"), "*");
}

TEST_F(Endpoints, AnalyzeAnswersForTheFenAsSent) {
  // An en-passant square that no pawn can use: the rules library would drop it, the reply must
  // still repeat the request's text.
  const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  const auto r =
      post(port(), "/api/engine/analyze",
           json{{"fen", fen}, {"depth", 10}, {"multipv", 3}, {"movesSan", {"e4"}}}.dump());
  ASSERT_EQ(r.status, 200) << r.body;
  const auto a = jsonOf(r);
  // The reply must carry the FEN exactly as it was sent, with the unusable e3 square still in it.
  EXPECT_EQ(a["fen"], fen);
  EXPECT_EQ(a["turn"], "black");
  // The opening comes from movesSan: after 1.e4 the expected code is B00.
  EXPECT_EQ(a["opening"]["eco"], "B00");
  ASSERT_EQ(a["lines"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& line = a["lines"][i];
    EXPECT_EQ(line["multipv"], i + 1);
    EXPECT_TRUE(isLegalFor(fen, line["bestUci"]));
    // Principal variations are cut to at most six moves, and each one must have as many SAN moves
    // as UCI moves.
    EXPECT_LE(line["pvUci"].size(), 6u);
    EXPECT_EQ(line["pvSan"].size(), line["pvUci"].size());
  }
  // The top-level evaluation must match the first line's evaluation.
  EXPECT_EQ(a["evalCpWhite"], a["lines"][0]["evalCpWhite"]);
  EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
}

TEST_F(Endpoints, AnalyzeUsesDefaultsAndFindsMate) {
  // Black to move mates in one: the score is turned to White's side (negative).
  const std::string fen = "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
  // Only the FEN is sent, so depth and multipv take their defaults.
  const auto r = post(port(), "/api/engine/analyze", json{{"fen", fen}}.dump());
  ASSERT_EQ(r.status, 200) << r.body;
  const auto a = jsonOf(r);
  // No movesSan was sent, so no opening is named.
  EXPECT_EQ(a["opening"], nullptr);
  EXPECT_EQ(a["mateWhite"], -1);
  // A mate is written as 10000 minus 10 per move, signed toward the winner: Black mates in 1, so
  // the result is -(10000 - 10) = -9990.
  EXPECT_EQ(a["evalCpWhite"], -9990);
  EXPECT_EQ(a["lines"][0]["bestSan"], "Rd1#");
}

// White is already mated: the analysis has no lines, a 0 evaluation, no mate, and a 50% win
// chance.
TEST_F(Endpoints, AnalyzeOfAFinishedGameIsNeutral) {
  const std::string mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
  const auto a = jsonOf(post(port(), "/api/engine/analyze", json{{"fen", mated}}.dump()));
  EXPECT_EQ(a["lines"].size(), 0u);
  EXPECT_EQ(a["evalCpWhite"], 0);
  EXPECT_EQ(a["mateWhite"], nullptr);
  EXPECT_EQ(a["winPercentWhite"], 50.0);
}

// errorStart is only a prefix of the expected message, because the messages go on with details.
struct BadRequest {
  const char* path;
  std::string body;
  std::string errorStart;
};

TEST_F(Endpoints, RequestsOutsideTheBoundsAreRefusedInFrench) {
  // Runs of spaces between the fields are allowed: exactly 100 bytes.
  const std::string fen100 =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR" + std::string(45, ' ') + "w KQkq - 0 1";
  // One byte over a PGN limit that "e" (one byte) also fails from below.
  const std::string tooLongPgn(50001, 'e');
  std::string emojiPgn;
  for (int i = 0; i < 25001; ++i) emojiPgn += "\xF0\x9F\x8E\xAF";  // 50002 code units
  // The rows pin the bounds: depth from 4 to 22 as a whole number (the string "13" and 12.5 are
  // refused), multipv from 1 to 6, bot Elo from 400 to 3200 and required, known engines and styles
  // only, and a JSON object as the body.
  const BadRequest cases[] = {
      {"/api/engine/analyze", R"({"fen":"8/8/8/8/8"})", "FEN trop courte"},
      {"/api/engine/analyze", json{{"fen", fen100 + " "}}.dump(), "FEN trop longue"},
      {"/api/engine/analyze", json{{"fen", "8/8/8/8/8/8/8/K6k\tw - - 0 1"}}.dump(),
       "FEN invalide : caractère de contrôle"},
      {"/api/engine/analyze", json{{"fen", "8/8/8/8/8/8/8/K6k\xC2\x85 w - - 0 1"}}.dump(),
       "FEN invalide : caractère de contrôle"},
      {"/api/engine/analyze", json{{"fen", "not a fen at all"}}.dump(), "FEN invalide : not a fen"},
      {"/api/engine/analyze", json{{"fen", "8/8/8/8/8/8/8/8 w - - 0 1"}}.dump(),
       "Position illégale : 8/8/8/8/8/8/8/8"},
      {"/api/engine/analyze", json{{"fen", 42}}.dump(), "Le champ « fen »"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"depth", 3}}.dump(), "La profondeur"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"depth", 23}}.dump(), "La profondeur"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"depth", "13"}}.dump(), "La profondeur"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"depth", 12.5}}.dump(), "La profondeur"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"multipv", 0}}.dump(), "Le nombre de lignes"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"multipv", 7}}.dump(), "Le nombre de lignes"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"movesSan", "e4"}}.dump(),
       "Le champ « movesSan »"},
      {"/api/engine/analyze", json{{"fen", kStart}, {"movesSan", {"e4", 5}}}.dump(),
       "Le champ « movesSan »"},
      {"/api/engine/game-review", json{{"pgn", "e"}}.dump(), "Le PGN doit"},
      {"/api/engine/game-review", json{{"pgn", tooLongPgn}}.dump(), "Le PGN doit"},
      {"/api/engine/game-review", json{{"pgn", emojiPgn}}.dump(), "Le PGN doit"},
      {"/api/engine/game-review", json{{"pgn", nullptr}}.dump(), "Le PGN doit"},
      {"/api/engine/bot-move", json{{"fen", kStart}}.dump(), "Le champ « bot »"},
      {"/api/engine/bot-move",
       json{{"fen", kStart}, {"bot", {{"engine", "maia2"}, {"elo", 399}}}}.dump(), "L'Elo du bot"},
      {"/api/engine/bot-move",
       json{{"fen", kStart}, {"bot", {{"engine", "maia2"}, {"elo", 3201}}}}.dump(), "L'Elo du bot"},
      {"/api/engine/bot-move", json{{"fen", kStart}, {"bot", {{"engine", "maia2"}}}}.dump(),
       "L'Elo du bot"},
      {"/api/engine/bot-move",
       json{{"fen", kStart}, {"bot", {{"engine", "leela"}, {"elo", 1500}}}}.dump(),
       "Moteur du bot inconnu : « leela »"},
      {"/api/engine/bot-move",
       json{{"fen", kStart}, {"bot", {{"engine", "maia2"}, {"elo", 1500}, {"playstyle", "sly"}}}}
           .dump(),
       "Style de jeu inconnu : « sly »"},
      {"/api/engine/bot-move",
       json{{"fen", kStart}, {"bot", {{"engine", "maia2"}, {"elo", 1500}, {"adaptive", "yes"}}}}
           .dump(),
       "Le champ « adaptive »"},
      {"/api/engine/analyze", "{\"fen\": ", "Corps de requête illisible"},
      {"/api/engine/analyze", "[1, 2]", "Le corps de la requête doit être un objet"},
      {"/api/engine/bot-move", "", "Corps de requête illisible"},
  };
  for (const auto& c : cases) {
    const auto r = post(port(), c.path, c.body);
    EXPECT_EQ(r.status, 400) << c.path << " " << c.body.substr(0, 80);
    // This is an ASSERT because jsonOf on a body that is not JSON would throw before the error
    // text could be checked.
    ASSERT_EQ(r.header("content-type"), "application/json; charset=utf-8") << c.body.substr(0, 80);
    const auto error = jsonOf(r)["error"].get<std::string>();
    // rfind with position 0 tests whether the error starts with the expected prefix.
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
  }
}

TEST_F(Endpoints, BoundsAreInclusive) {
  // Runs of spaces between the fields are allowed: exactly 100 bytes.
  const std::string fen100 =
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR" + std::string(45, ' ') + "w KQkq - 0 1";
  ASSERT_EQ(fen100.size(), 100u);
  // The edges themselves are accepted: depth 4 and multipv 1, then depth 22 written as 22.0 (a
  // whole value given as a float) and multipv 6.
  for (const auto& body :
       {json{{"fen", fen100}, {"depth", 4}, {"multipv", 1}},
        json{{"fen", "k7/8/1K6/8/8/8/8/7R w - - 0 1"}, {"depth", 22.0}, {"multipv", 6}}}) {
    const auto r = post(port(), "/api/engine/analyze", body.dump());
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(jsonOf(r)["fen"], body["fen"]);
  }
  // Two characters of PGN: a readable text without moves gives the empty review.
  const auto r = post(port(), "/api/engine/game-review", json{{"pgn", "*\n"}}.dump());
  ASSERT_EQ(r.status, 200) << r.body;
  const auto review = jsonOf(r);
  EXPECT_EQ(review["plies"].size(), 0u);
  EXPECT_EQ(review["opening"], nullptr);
  // With no moves, the review gives 100 accuracy, and a missing White header becomes "Blancs".
  EXPECT_EQ(review["whiteSummary"]["accuracy"], 100.0);
  EXPECT_EQ(review["headers"]["white"], "Blancs");
}

// An unknown path gets 404 with the path in the message; a known path with the wrong method gets
// 405, and the engine routes announce POST in the Allow header.
TEST_F(Endpoints, UnknownPathsAndMethodsGetJsonErrors) {
  auto r = get(port(), "/api/nothing/here");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(jsonOf(r)["error"], "Chemin inconnu : /api/nothing/here.");
  r = get(port(), "/api/engine/analyze");
  EXPECT_EQ(r.status, 405);
  EXPECT_EQ(r.header("allow"), "POST");
  EXPECT_FALSE(jsonOf(r)["error"].get<std::string>().empty());
  r = post(port(), "/api/health", "{}");
  EXPECT_EQ(r.status, 405);
}

TEST_F(Endpoints, OversizedBodiesAndBrokenRequestsAreRefused) {
  // A 300 KiB body goes over the size limit and must be refused with 413 and a JSON error.
  const std::string huge(300 * 1024, ' ');
  auto r = post(port(), "/api/engine/game-review", huge);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(jsonOf(r)["error"].get<std::string>().rfind("Requête trop volumineuse", 0), 0u);
  // A malformed request line gets 400, and the health check that follows shows the server kept
  // running.
  r = sendRaw(port(), "NONSENSE\r\n\r\n");
  EXPECT_EQ(r.status, 400);
  // The server is still there.
  EXPECT_EQ(get(port(), "/api/health").status, 200);
}

// The preflight must answer 204, allow POST and the three request headers, and send no credentials
// header alongside the wildcard origin.
TEST_F(Endpoints, PreflightAllowsJsonBodiesAndIdentificationHeaders) {
  const auto r = sendRaw(port(),
                         "OPTIONS /api/engine/analyze HTTP/1.1\r\nHost: localhost\r\n"
                         "Origin: pawnforge://app\r\nAccess-Control-Request-Method: POST\r\n"
                         "Access-Control-Request-Headers: content-type,x-pf-client,x-pf-version\r\n"
                         "Connection: close\r\n\r\n");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.header("access-control-allow-origin"), "*");
  EXPECT_NE(r.header("access-control-allow-methods").find("POST"), std::string::npos);
  const auto allowed = r.header("access-control-allow-headers");
  for (const char* h : {"Content-Type", "X-PF-Client", "X-PF-Version"})
    EXPECT_NE(allowed.find(h), std::string::npos) << h;
  EXPECT_EQ(r.header("access-control-allow-credentials"), "");
  // Error replies carry the header too, so the page can read their message.
  EXPECT_EQ(post(port(), "/api/engine/analyze", "{}").header("access-control-allow-origin"), "*");
}

TEST_F(Endpoints, ManyAnalysesAtOnceEachGetTheirOwnFen) {
  // Positions after different first moves: every reply must carry its own FEN and moves legal
  // in it.
  std::vector<std::string> fens;
  // The twenty legal first moves give twenty distinct positions, far more than the two engines, so
  // requests queue and any mix-up between replies would show.
  auto start = chess::Position::start();
  for (const auto& m : start.legalMoves()) {
    auto p = start;
    p.play(m);
    fens.push_back(p.fen());
  }
  std::vector<std::future<HttpReply>> replies;
  for (const auto& fen : fens)
    replies.push_back(std::async(std::launch::async, [&, fen] {
      return post(port(), "/api/engine/analyze",
                  json{{"fen", fen}, {"depth", 8}, {"multipv", 2}}.dump());
    }));
  for (std::size_t i = 0; i < fens.size(); ++i) {
    const auto r = replies[i].get();
    ASSERT_EQ(r.status, 200) << r.body;
    const auto a = jsonOf(r);
    EXPECT_EQ(a["fen"], fens[i]);
    // The best move must be legal in the reply's own position, so it cannot have come from another
    // request's search.
    EXPECT_TRUE(isLegalFor(fens[i], a["lines"][0]["bestUci"]));
  }
}

// Three requests are pipelined on one connection; only the last asks to close it, so every reply
// has to arrive before the connection ends.
TEST_F(Endpoints, KeepAliveServesSeveralRequestsOnOneConnection) {
  const std::string one = "GET /api/health HTTP/1.1\r\nHost: localhost\r\n\r\n";
  const auto r = sendRaw(port(), one + one +
                                     "GET /api/health HTTP/1.1\r\nHost: localhost\r\n"
                                     "Connection: close\r\n\r\n");
  EXPECT_EQ(r.status, 200);
  std::size_t count = 0;
  // The search resumes one byte after each match, so each "status":"ok" is counted once; three
  // requests must give three.
  for (auto at = r.body.find("\"status\":\"ok\""); at != std::string::npos;
       at = r.body.find("\"status\":\"ok\"", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
}

TEST_F(Endpoints, GameReviewFollowsTheMainLine) {
  const std::string pgn =
      "[Event \"Test\"]\n[White \"Alice\"]\n[Black \"Bob\"]\n[WhiteElo \"1500\"]\n"
      "[Result \"0-1\"]\n\n1. f3 {comment} e5 (1... d5 2. e4) 2. g4?? Qh4# 0-1";
  const auto r = post(port(), "/api/engine/game-review", json{{"pgn", pgn}}.dump());
  ASSERT_EQ(r.status, 200) << r.body;
  const auto review = jsonOf(r);
  EXPECT_EQ(review["headers"]["white"], "Alice");
  EXPECT_EQ(review["headers"]["whiteElo"], "1500");
  EXPECT_EQ(review["headers"]["result"], "0-1");
  ASSERT_EQ(review["plies"].size(), 4u);
  const char* sans[] = {"f3", "e5", "g4", "Qh4#"};
  const char* ucis[] = {"f2f3", "e7e5", "g2g4", "d8h4"};
  for (int i = 0; i < 4; ++i) {
    const auto& p = review["plies"][i];
    EXPECT_EQ(p["ply"], i + 1);
    EXPECT_EQ(p["san"], sans[i]);
    EXPECT_EQ(p["uci"], ucis[i]);
    EXPECT_EQ(p["mover"], i % 2 == 0 ? "white" : "black");
    if (i > 0) {
      // Each ply's fenBefore must be the previous ply's fenAfter, so the positions form one chain.
      EXPECT_EQ(p["fenBefore"], review["plies"][i - 1]["fenAfter"]);
    }
  }
  const auto& mate = review["plies"][3];
  // On the mating move itself, mate is 0 and the score is the full -10000 toward Black.
  EXPECT_EQ(mate["evalCpWhite"], -10000);
  EXPECT_EQ(mate["mateWhite"], 0);
  // The only move that wins: every other one gives the win away.
  EXPECT_EQ(mate["classification"], "great");
  EXPECT_EQ(mate["playedText"], "La dame d8 va en h4 : échec et mat");
  EXPECT_EQ(mate["commentFr"], "Le meilleur coup de la position. Échec et mat.");
  EXPECT_EQ(review["plies"][2]["classification"], "blunder");
  EXPECT_EQ(review["plies"][2]["fenAfter"],
            "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2");
  // g4 counts as White's blunder, and Black is charged none.
  EXPECT_EQ(review["blackSummary"]["blunder"], 0);
  EXPECT_EQ(review["whiteSummary"]["blunder"], 1);
}

TEST_F(Endpoints, BotMoveFromTheBookAndFromTheEngine) {
  // Start position, no move played: a book move.
  auto r = post(port(), "/api/engine/bot-move",
                json{{"fen", kStart},
                     {"movesSan", json::array()},
                     {"bot", {{"engine", "maia2"}, {"elo", 1200}, {"playstyle", "aggressive"}}}}
                    .dump());
  // Starting with no moves, the bot answers from the opening book with that source and the book's
  // flavor line.
  ASSERT_EQ(r.status, 200) << r.body;
  auto m = jsonOf(r);
  EXPECT_EQ(m["source"], "opening_book");
  EXPECT_EQ(m["uci"], "e2e4");  // the aggressive style only knows 1.e4
  EXPECT_EQ(m["san"], "e4");
  EXPECT_EQ(m["flavorLine"], "Je connais bien cette ouverture.");

  // A set-up position where the book's 1.e4 is not legal: the engine chooses instead.
  const std::string blocked = "4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1";
  r = post(port(), "/api/engine/bot-move",
           json{{"fen", blocked},
                {"bot", {{"engine", "maia2"}, {"elo", 1200}, {"playstyle", "aggressive"}}}}
               .dump());
  ASSERT_EQ(r.status, 200) << r.body;
  // When the book move is illegal, the answer must come from the engine and be legal in that
  // position.
  EXPECT_EQ(jsonOf(r)["source"], "style_engine");
  EXPECT_TRUE(isLegalFor(blocked, jsonOf(r)["uci"]));

  // Out of book: a styled engine move, legal, with one of the style's lines.
  const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  r = post(port(), "/api/engine/bot-move",
           json{{"fen", fen},
                {"movesSan", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6"}},
                {"bot", {{"engine", "maia2"}, {"elo", 2000}, {"playstyle", "grinder"}}}}
               .dump());
  ASSERT_EQ(r.status, 200) << r.body;
  m = jsonOf(r);
  EXPECT_EQ(m["source"], "style_engine");
  EXPECT_TRUE(isLegalFor(fen, m["uci"]));
  const std::vector<std::string> grinder = {
      "Échangeons les pièces lourdes vers une finale technique !",
      "Chaque simplification rapproche le gain.",
      "La technique pure en finale fera la différence."};
  // Any of the grinder's three lines is accepted, since the test does not depend on which one is
  // picked.
  EXPECT_NE(std::find(grinder.begin(), grinder.end(), m["flavorLine"]), grinder.end());

  // Strength-limited Stockfish, far below its own range: clamped, still a legal move.
  for (int elo : {400, 2000, 3200}) {
    r = post(port(), "/api/engine/bot-move",
             json{{"fen", fen}, {"bot", {{"engine", "stockfish17"}, {"elo", elo}}}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    m = jsonOf(r);
    EXPECT_TRUE(isLegalFor(fen, m["uci"])) << m.dump();
    EXPECT_EQ(m["san"].get<std::string>().empty(), false);
  }
}

TEST_F(Endpoints, BotMoveInAFinishedGameIsRefused) {
  const std::string mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
  const auto r = post(port(), "/api/engine/bot-move",
                      json{{"fen", mated}, {"bot", {{"engine", "maia2"}, {"elo", 1500}}}}.dump());
  // A finished game gets 422 here, while analyze answers the same position with a neutral
  // analysis.
  EXPECT_EQ(r.status, 422);
  EXPECT_EQ(jsonOf(r)["error"], "La partie est déjà terminée.");
}

// Waits up to 10 seconds for a pool with no busy engines and an empty queue.
bool poolGoesIdle(EnginePool& pool) {
  return waitUntil(
      [&] {
        const auto s = pool.stats();
        return s.busy == 0 && s.queued == 0;
      },
      std::chrono::seconds(10), "the pool with nothing left to do");
}

TEST(EndpointLifecycle, AClientThatLeavesHasItsSearchesDropped) {
  RunningServer s(testConfig(1));
  // A long game review: 120 positions for one engine.
  std::string pgn;
  for (int i = 0; i < 15; ++i) pgn += "Nf3 Nf6 Ng1 Ng8 ";
  {
    // The request stays open only inside this block; leaving the block is when the client goes
    // away.
    OpenRequest leaving(s.port(),
                        postRequest("/api/engine/game-review", json{{"pgn", pgn}}.dump()));
    // This waits until searches are queued, so the client leaves while the review is still waiting
    // on the single engine.
    ASSERT_TRUE(waitUntil([&] { return s.server().pool().stats().queued > 0; },
                          std::chrono::seconds(30), "the review's searches queued"));
  }
  // After the client has left, its queued searches must be dropped and not run.
  EXPECT_TRUE(poolGoesIdle(s.server().pool()));
  // Nothing is left running for it: a new request is served at once by the one engine.
  EXPECT_EQ(
      post(s.port(), "/api/engine/analyze", json{{"fen", kStart}, {"depth", 6}}.dump()).status,
      200);
}

TEST(EndpointLifecycle, AKilledEngineIsReplaced) {
  RunningServer s(testConfig(2));
  // Wait for both engines (a loaded machine starts them slowly), then kill them from outside.
  std::vector<pid_t> pids;
  // A pid of 0 means an engine that has not started. The result of the wait is ignored, but the
  // ASSERT_GT below still stops the test if one never started.
  waitUntil(
      [&] {
        pids = s.server().pool().enginePids();
        return std::count(pids.begin(), pids.end(), 0) == 0;
      },
      std::chrono::seconds(30), "both engines started");
  for (pid_t pid : pids) {
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
  }
  // Every request must succeed after both engines were killed, which is only possible if
  // replacements start.
  for (int i = 0; i < 4; ++i) {
    const auto r =
        post(s.port(), "/api/engine/analyze", json{{"fen", kStart}, {"depth", 6}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
  }
  const auto health = jsonOf(get(s.port(), "/api/health"));
  EXPECT_GE(health["pool"]["restarts"].get<int>(), 1);
  // None of the current engine pids may be one of the killed ones.
  for (pid_t pid : s.server().pool().enginePids())
    EXPECT_EQ(std::count(pids.begin(), pids.end(), pid), 0);
}

TEST(EndpointLifecycle, AMissingEngineIsReportedNotFatal) {
  auto config = testConfig(1);
  config.engine.path = "/nonexistent/stockfish";
  RunningServer s(config);
  const auto r = post(s.port(), "/api/engine/analyze", json{{"fen", kStart}}.dump());
  // A missing engine binary gives 503 with a message naming the path, and the server process keeps
  // running.
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(jsonOf(r)["error"].get<std::string>().rfind(
                "Moteur indisponible : Stockfish introuvable (/nonexistent/stockfish) : ", 0),
            0u);
  // No engine can start: a load balancer must see this process as out of service.
  s.server().pool().waitFirstStarts();
  const auto health = get(s.port(), "/api/health");
  // With no engine running, health reports 503, "degraded" and 0 engines.
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(jsonOf(health)["status"], "degraded");
  EXPECT_EQ(jsonOf(health)["engines"], 0);
}

}  // namespace
}  // namespace pf::server::test
