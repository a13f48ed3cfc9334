// The Chess.com endpoints over loopback: the real server and the real Stockfish, with the
// Chess.com stand-in serving the fixtures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "chess/position.h"
#include "chesscom/routes.h"
#include "engine/engine_pool.h"
#include "fake_chesscom.h"
#include "http_client.h"
#include "manual_clock.h"
#include "test_server.h"
#include "wait_until.h"

namespace pf::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kClient = "0123456789abcdef01234567";  // the one postRequest sends

// Built on testConfig(2), with Chess.com requests sent to the fake server, 1.5 s allowed per
// request and 5 s for a whole fetch; the timeout cases below rely on these limits.
ServerConfig configFor(const FakeChessCom& fake) {
  auto c = testConfig(2);
  c.chesscom.apiBase = fake.apiBase();
  c.chesscom.requestTimeout = 1500ms;
  c.chesscom.fetchTimeout = 5s;
  return c;
}

json jsonOf(const HttpReply& r) {
  return json::parse(r.body);
}

// Writes the request by hand so the X-PF-Client header can be set or left out. An empty client
// sends no header at all. Progress is kept apart by this header.
HttpReply getAs(unsigned short port, const std::string& target, const std::string& client) {
  return sendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                           (client.empty() ? "" : "X-PF-Client: " + client + "\r\n") + "\r\n");
}

std::string scanBody(const std::string& user, int games) {
  return json{{"username", user}, {"maxGames", games}}.dump();
}

// One fake Chess.com and one server are shared by every test of the suite, so the fake's request
// counts add up across tests. Tests that need exact counts either compare with a count taken
// before or build their own server.
class ChessComEndpoints : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fake_ = new FakeChessCom(FakeChessCom::defaultFixtures());
    server_ = new RunningServer(configFor(*fake_));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete fake_;
  }
  static unsigned short port() { return server_->port(); }
  static FakeChessCom* fake_;
  static RunningServer* server_;
};
FakeChessCom* ChessComEndpoints::fake_ = nullptr;
RunningServer* ChessComEndpoints::server_ = nullptr;

// The games name the player in lowercase, so each game must have that name as white or black, and
// playerColor must match that side.
TEST_F(ChessComEndpoints, ProfileWithRatingsAndNewestGamesFirst) {
  const auto r = get(port(), "/api/chesscom/profile/Ana_FR?limit=50");
  ASSERT_EQ(r.status, 200) << r.body;
  const auto p = jsonOf(r);
  EXPECT_EQ(p["username"], "Ana_FR");
  EXPECT_EQ(p["title"], "WCM");
  EXPECT_EQ(p["country"], "FR");
  EXPECT_EQ(p["avatar"].get<std::string>().rfind("https://images.chesscomfiles.com/", 0), 0u);
  EXPECT_EQ(p["ratings"], json::parse(R"({"bullet":1288,"blitz":1437,"rapid":1511})"));

  const auto& games = p["recentGames"];
  ASSERT_EQ(games.size(), 50u);
  // Starting from the largest value lets the first game pass the newest-first check whatever its
  // end time.
  long long previous = std::numeric_limits<long long>::max();
  int daily = 0;
  for (const auto& g : games) {
    EXPECT_LE(g["endTime"].get<long long>(), previous);
    previous = g["endTime"];
    const bool white = g["white"] == "ana_fr";
    EXPECT_TRUE(white || g["black"] == "ana_fr");
    EXPECT_EQ(g["playerColor"], white ? "white" : "black");
    EXPECT_NE(g["pgn"].get<std::string>().find("[Link \"https://www.chess.com/game/"),
              std::string::npos);
    const auto won = g["playerWon"];
    const std::string text = g["resultText"];
    // The French result text must start with the word that matches playerWon: null for a draw,
    // true for a win, false for a loss.
    EXPECT_EQ(text.rfind(won.is_null()     ? "Nulle"
                         : won.get<bool>() ? "Victoire"
                                           : "Défaite",
                         0),
              0u)
        << text;
    EXPECT_GT(g["whiteRating"].get<int>(), 0);
    // The bool adds 1 for each id with the daily- prefix; exactly one such game is expected among
    // the fifty.
    daily += g["id"].get<std::string>().rfind("daily-", 0) == 0;
    // The Chess960 game of the archive is not listed.
    EXPECT_EQ(g["pgn"].get<std::string>().find("Chess960"), std::string::npos);
  }
  EXPECT_EQ(daily, 1);

  // The three games must be the first three of the fifty, so limit keeps the newest. With no
  // limit, twenty games come back.
  const auto few = jsonOf(get(port(), "/api/chesscom/profile/ana_fr?limit=3"));
  ASSERT_EQ(few["recentGames"].size(), 3u);
  EXPECT_EQ(few["recentGames"][0], games[0]);
  EXPECT_EQ(jsonOf(get(port(), "/api/chesscom/profile/ana_fr"))["recentGames"].size(), 20u);

  // Chess.com is told who asks.
  for (const auto& req : fake_->requests())
    EXPECT_EQ(req.header("user-agent").rfind("PawnForge-Server/0.5.1 (", 0), 0u);
}

TEST_F(ChessComEndpoints, ProfileWithoutTitleCountryAvatarOrSomeRatings) {
  const auto r = get(port(), "/api/chesscom/profile/lea-b?limit=20");
  ASSERT_EQ(r.status, 200) << r.body;
  const auto p = jsonOf(r);
  EXPECT_EQ(p["username"], "lea-b");
  EXPECT_FALSE(p.contains("title"));
  EXPECT_FALSE(p.contains("country"));
  EXPECT_FALSE(p.contains("avatar"));
  EXPECT_EQ(p["ratings"], json::parse(R"({"blitz":1174})"));
  EXPECT_EQ(p["recentGames"].size(), 5u);

  // No stats at all and no games: an empty record, not a failure.
  const auto none = jsonOf(get(port(), "/api/chesscom/profile/sans_parties"));
  // A player with no stats and no games gets an empty object and an empty array, not missing
  // fields.
  EXPECT_EQ(none["ratings"], json::object());
  EXPECT_EQ(none["recentGames"], json::array());
}

TEST_F(ChessComEndpoints, UnknownPlayerAndRefusedNames) {
  const auto r = get(port(), "/api/chesscom/profile/Personne_Ici");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(jsonOf(r)["error"], "Profil Chess.com \"Personne_Ici\" introuvable.");

  // The count is taken first because the shared fake has already served earlier tests. Each
  // refused target below must be turned away without any request leaving the server.
  const int before = fake_->total();
  // Encoded slashes and dots, a space, a one-letter name and a limit one above the fifty allowed
  // all give 400.
  for (const char* target :
       {"/api/chesscom/profile/a%2F..%2F..%2Fx", "/api/chesscom/profile/ana%20fr",
        "/api/chesscom/profile/x", "/api/chesscom/profile/ana_fr?limit=51",
        "/api/chesscom/profile/%2e%2e"}) {
    const auto bad = get(port(), target);
    EXPECT_EQ(bad.status, 400) << target;
    EXPECT_FALSE(jsonOf(bad)["error"].get<std::string>().empty()) << target;
  }
  EXPECT_EQ(fake_->total(), before);  // nothing left the server
}

TEST_F(ChessComEndpoints, RateLimitAndSilenceBecomeFrenchErrors) {
  // A 429 from Chess.com becomes a 503 with a French message.
  fake_->override("/pub/player/limite", {429, R"({"code":0,"message":"Too many requests"})"});
  const auto limited = get(port(), "/api/chesscom/profile/limite");
  EXPECT_EQ(limited.status, 503);
  EXPECT_NE(jsonOf(limited)["error"].get<std::string>().find("trop de requêtes"),
            std::string::npos);
  // A failure is not kept: the next request asks again.
  get(port(), "/api/chesscom/profile/limite");
  // Both requests reached the fake for this name, which shows the failed reply was not kept.
  EXPECT_EQ(fake_->count("/pub/player/limite"), 2);

  // A reply that never comes; the request deadline turns it into a 504.
  FakeResponse silent;
  silent.hang = true;
  fake_->override("/pub/player/muet", silent);
  const auto hung = get(port(), "/api/chesscom/profile/muet");
  EXPECT_EQ(hung.status, 504);
  EXPECT_EQ(jsonOf(hung)["error"],
            "Chess.com ne répond pas (délai dépassé). Réessaie dans un moment.");

  // A month that never comes ends the whole fetch within its own deadline too.
  fake_->override("/pub/player/ana_fr/games/2026/08", silent);
  // Only one month of the archive hangs. A fresh server is used so that ana_fr is fetched again
  // instead of read from whatever the shared server may have kept, and the whole fetch must still
  // end in 504.
  auto config = configFor(*fake_);
  RunningServer other(config);
  const auto slow = get(other.port(), "/api/chesscom/profile/ana_fr?limit=50");
  EXPECT_EQ(slow.status, 504);

  // An HTML body sent with status 200 cannot be read as JSON and becomes a 502.
  fake_->override("/pub/player/vide", {200, "<html>Maintenance</html>", "text/html"});
  const auto odd = get(port(), "/api/chesscom/profile/vide");
  EXPECT_EQ(odd.status, 502);
  EXPECT_EQ(jsonOf(odd)["error"], "Réponse inattendue de Chess.com. Réessaie plus tard.");
}

// Three fixture games are analysed by the real engine; the exact figures below depend on those
// fixtures.
TEST_F(ChessComEndpoints, ScanOfThreeShortGames) {
  const auto r = post(port(), "/api/chesscom/scan", scanBody("Trois_Parties", 25));
  ASSERT_EQ(r.status, 200) << r.body;
  const auto s = jsonOf(r);
  EXPECT_EQ(s["gamesAnalyzed"], 3);
  // 50 % over three games: one win, one loss and one draw score 1.5 out of 3, matching the 100 %
  // and 0 % openings and the stalemate.
  EXPECT_EQ(s["overallWinRatePct"], 50.0);
  EXPECT_EQ(s["phaseMoves"], json::parse(R"({"opening":6,"middlegame":0,"endgame":2})"));
  EXPECT_EQ(s["phaseAccuracy"]["middlegame"], 100.0);
  EXPECT_EQ(s["phaseBlunders"]["endgame"], 1);
  EXPECT_GE(s["phaseBlunders"]["opening"].get<int>(), 1);
  EXPECT_EQ(s["bestOpenings"], json::parse(R"j([{"eco":"C20","name":"Début Ouvert (1.e4 e5)",
    "games":1,"winRatePct":100.0}])j"));
  EXPECT_EQ(s["weakestOpenings"], json::parse(R"([{"eco":"B00","name":"Ouverture du Pion Roi",
    "games":1,"winRatePct":0.0}])"));
  // 41. Qc6 stalemates with 19.5 s left; 2... f6 took 1.5 s with three minutes left.
  EXPECT_EQ(s["timeManagement"]["timeTroubleBlunders"], 1);
  EXPECT_GE(s["timeManagement"]["impulsiveBlunders"].get<int>(), 1);
  EXPECT_EQ(s["trainingPriorities"].size(), 3u);
  EXPECT_EQ(
      s["coachSynthesis"].get<std::string>().rfind("Sur 3 parties, tu marques 50 % des points", 0),
      0u);

  const auto& critical = s["criticalBlunders"];
  ASSERT_GE(critical.size(), 2u);
  // critical[0] is the largest drop, 15 pawns, for a mate in two that was thrown away into
  // stalemate.
  const auto& qc6 = critical[0];  // the worst: a mate in two thrown to a draw
  EXPECT_EQ(qc6["playedSan"], "Qc6");
  EXPECT_EQ(qc6["moveNumber"], 41);
  EXPECT_EQ(qc6["fenBefore"], "1k6/8/1K6/8/8/8/2Q5/8 w - - 2 41");
  EXPECT_EQ(qc6["evalDropPawns"], 15.0);
  EXPECT_EQ(qc6["playerColor"], "white");
  EXPECT_EQ(qc6["gameLabel"], "trois_parties contre ChessTonton, bullet du 24/11/2026");
  // bestUci must be a legal move in the position before the blunder.
  const auto pos = chess::Position::fromFen(qc6["fenBefore"].get<std::string>());
  EXPECT_TRUE(pos && pos->parseUci(qc6["bestUci"].get<std::string>()));
  // f6 is looked for anywhere in the list, since only the first entry's rank is fixed.
  bool sawF6 = false;
  for (const auto& b : critical) {
    if (b["playedSan"] != "f6") continue;
    sawF6 = true;
    EXPECT_EQ(b["moveNumber"], 2);
    EXPECT_EQ(b["playerColor"], "black");
    EXPECT_EQ(b["fenBefore"], "rnbqkbnr/pppppp1p/8/6p1/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 2");
  }
  EXPECT_TRUE(sawF6);
}

TEST_F(ChessComEndpoints, ScanRefusals) {
  struct Case {
    std::string body;
    int status;
    std::string error;
  };
  // maxGames must be an integer from 5 to 50, so both 4 and the string "10" are refused. The last
  // case, a name containing a slash, is checked by status only.
  const std::vector<Case> cases = {
      {scanBody("sans_parties", 10), 404,
       "Aucune partie d'échecs classique trouvée pour \"sans_parties\" sur Chess.com."},
      {scanBody("Personne_Ici", 10), 404, "Profil Chess.com \"Personne_Ici\" introuvable."},
      {scanBody("ana_fr", 4), 400,
       "Le nombre de parties (maxGames) doit être un entier entre 5 et 50."},
      {R"({"username":"ana_fr","maxGames":"10"})", 400,
       "Le nombre de parties (maxGames) doit être un entier entre 5 et 50."},
      {"{", 400, "Corps de requête illisible : JSON attendu."},
      {R"({"username":"a/b"})", 400, ""},
  };
  for (const auto& c : cases) {
    const auto r = post(port(), "/api/chesscom/scan", c.body);
    EXPECT_EQ(r.status, c.status) << c.body;
    if (!c.error.empty()) {
      EXPECT_EQ(jsonOf(r)["error"], c.error) << c.body;
    }
  }
}

TEST_F(ChessComEndpoints, ProgressWhileAScanRuns) {
  const std::string target = "/api/chesscom/scan/progress/ana_fr";
  // Progress is read with the same client id that postRequest sends, since progress is kept per
  // installation.
  EXPECT_EQ(jsonOf(getAs(port(), target, kClient)), json::parse(R"({"running":false})"));
  // The scan runs in the background so its progress can be polled while it works.
  auto scan = std::async(std::launch::async,
                         [] { return post(port(), "/api/chesscom/scan", scanBody("ana_fr", 8)); });
  json seen;
  // Generous: a loaded machine may take long to start the scan.
  waitUntil(
      [&] {
        seen = jsonOf(getAs(port(), target, kClient));
        return seen["running"] == true && seen["stage"] == "analyse";
      },
      60s, "the scan's progress at its analysis stage");
  EXPECT_EQ(seen["gamesTotal"], 8);
  // gamesDone may already have reached gamesTotal when it is read, so only an upper bound is
  // checked.
  EXPECT_LE(seen["gamesDone"].get<int>(), 8);
  // Another installation does not see it.
  EXPECT_EQ(jsonOf(getAs(port(), target, "ffffffffffffffffffffffff"))["running"], false);
  const auto r = scan.get();
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(jsonOf(r)["gamesAnalyzed"], 8);
  // Once the reply has come, this client's progress reads as not running.
  EXPECT_EQ(jsonOf(getAs(port(), target, kClient))["running"], false);
}

TEST_F(ChessComEndpoints, LeavingClientStopsTheEngines) {
  // Reads the engine pool's counters through the shared server.
  const auto stats = [] { return server_->server().pool().stats(); };
  const auto before = stats();
  {
    // A 50-game scan is opened and held until its analysis stage; leaving the block drops the
    // connection while the engines still have work.
    OpenRequest open(port(), postRequest("/api/chesscom/scan", scanBody("ana_fr", 50)));
    waitUntil(
        [&] {
          return jsonOf(getAs(port(), "/api/chesscom/scan/progress/ana_fr", kClient))["stage"] ==
                 "analyse";
        },
        60s, "the scan's analysis stage");
  }
  // Polled, because the engines are released asynchronously after the client has gone.
  waitUntil([&] { return stats().busy == 0 && stats().queued == 0; }, 30s,
            "the engines freed once the client left");
  const auto after = stats();
  EXPECT_EQ(after.busy, 0);
  EXPECT_EQ(after.queued, 0);
  // At least one engine job was dropped or stopped since the counts taken before the scan.
  EXPECT_GT(after.dropped + after.stopped, before.dropped + before.stopped);
}

TEST(ChessComCache, OneFetchForConcurrentRequestsThenKeptAWhile) {
  // This test has its own fake and server, so request counts start from zero here.
  FakeChessCom fake(FakeChessCom::defaultFixtures());
  // The delay keeps the first fetch open while the other four requests arrive.
  fake.delayAll(300ms);  // long enough for every request to arrive during the fetch
  ManualClock clock;
  auto config = configFor(fake);
  config.chesscom.cacheFor = 2s;
  config.chesscom.clock = clock.reader();
  RunningServer server(config);
  std::vector<std::future<HttpReply>> replies;
  // Five spellings that differ only in case. One fetch of the profile and one of the month show
  // that they share a single cache entry.
  for (const char* name : {"ana_fr", "ANA_FR", "Ana_Fr", "ana_fr", "ana_FR"})
    replies.push_back(std::async(std::launch::async, [&, name] {
      return get(server.port(), std::string("/api/chesscom/profile/") + name + "?limit=5");
    }));
  for (auto& r : replies) EXPECT_EQ(r.get().status, 200);
  EXPECT_EQ(fake.count("/pub/player/ana_fr"), 1);
  EXPECT_EQ(fake.count("/pub/player/ana_fr/games/2026/10"), 1);

  // The diagnosis reads the same data.
  EXPECT_EQ(post(server.port(), "/api/chesscom/scan", scanBody("ana_fr", 5)).status, 200);
  // Still one profile request: the scan used the kept data.
  EXPECT_EQ(fake.count("/pub/player/ana_fr"), 1);

  // Kept up to its last moment, fetched again right after.
  clock.advance(1999ms);
  EXPECT_EQ(get(server.port(), "/api/chesscom/profile/ana_fr").status, 200);
  EXPECT_EQ(fake.count("/pub/player/ana_fr"), 1);
  // With cacheFor at 2 s on the manual clock, 1999 ms is still served from the cache, while
  // exactly 2 s counts as expired and triggers a new fetch.
  clock.advance(1ms);
  EXPECT_EQ(get(server.port(), "/api/chesscom/profile/ana_fr").status, 200);
  EXPECT_EQ(fake.count("/pub/player/ana_fr"), 2);
}

// A Chess.com that answers badly: each reply costs at most the size cap and the deadline, and
// becomes a French error, or the fields that can be read.
TEST(ChessComStandIn, SlowHugeWrongTypedDeepAndCutReplies) {
  // This test has its own fake, so the overrides below do not reach the shared suite.
  FakeChessCom fake(FakeChessCom::defaultFixtures());
  FakeResponse cut{200, R"({"username":"coupe","url":"https://www.chess.com/member/coupe"})"};
  // Setting cutAt to 12, without and then with hangAfterCut, gives the 502 case coupe and the 504
  // case coupe-muet below.
  cut.cutAt = 12;
  FakeResponse cutThenSilent = cut;
  cutThenSilent.hangAfterCut = true;
  FakeResponse slow{200, R"({"username":"lent"})"};
  slow.delay = 5s;  // past the 3 s a request may take here
  // A month of Chess.com holding one real game, the same game with a 7 MB record, and entries
  // of every wrong type.
  std::ifstream in(FakeChessCom::defaultFixtures() / "player/trois_parties/games/2026/11.json");
  const json month = json::parse(in);
  json game = month["games"][0];
  json heavy = game;
  // 7 << 20 is 7 MiB of x inside a PGN comment, making this copy too large to keep while the plain
  // copy of the same game stays.
  heavy["pgn"] = game["pgn"].get<std::string>() + " {" + std::string(7 << 20, 'x') + "}";
  // Only game is both well formed and small. The number, string, null, nested array, heavy copy
  // and object with wrong-typed fields must each be skipped.
  const json odd = {{"games",
                     {1,
                      "partie",
                      nullptr,
                      json::array({json::array()}),
                      heavy,
                      game,
                      {{"pgn", 5}, {"white", "a"}, {"rules", {{"x", 1}}}}}}};
  fake.override("/pub/player/trois_parties/games/2026/11", {200, odd.dump()});
  // The archive list mixes one real month URL with a number and an object; only the URL can be
  // followed.
  fake.override(
      "/pub/player/trois_parties/games/archives",
      {200, R"({"archives":["https://api.chess.com/pub/player/trois_parties/games/2026/11",
                      42, {"a":1}]})"});
  // Ratings are given as a string, an array and an object. Only the bullet shape
  // {"last":{"rating":1200}} is read, giving bullet 1200 below.
  fake.override(
      "/pub/player/trois_parties/stats",
      {200,
       R"({"chess_blitz":"1500","chess_rapid":{"last":[1]},"chess_bullet":{"last":{"rating":1200}}})"});
  // Every profile field has the wrong type; the response must still name the player trois_parties
  // and drop avatar, title and country.
  fake.override("/pub/player/trois_parties",
                {200, R"({"username":42,"avatar":["x"],"title":{"a":1},"country":null,"url":7})"});
  // 50 << 20 is 50 MiB of the letter a inside the username.
  fake.override("/pub/player/enorme",
                {200, R"({"username":")" + std::string(50 << 20, 'a') + "\"}"});
  // 1 << 20 opening brackets give a million levels of nesting.
  fake.override("/pub/player/crochets", {200, std::string(1 << 20, '[')});
  // A hundred levels of nesting inside a field that is never read.
  fake.override("/pub/player/imbrique",
                {200, R"({"username":"imbrique","extra":)" + std::string(100, '[') +
                          std::string(100, ']') + "}"});
  fake.override("/pub/player/coupe-muet", cutThenSilent);
  fake.override("/pub/player/coupe", cut);
  fake.override("/pub/player/lent", slow);
  // The refusals must come from what the replies hold, never from the clock: a loaded machine
  // gets time enough to receive a 50 MB reply's head.
  auto config = configFor(fake);
  // 3 s per request, below the 5 s delay of the slow reply, so lent must end in 504.
  config.chesscom.requestTimeout = 3s;
  RunningServer server(config);

  const std::string unexpected = "Réponse inattendue de Chess.com. Réessaie plus tard.";
  const std::string late = "Chess.com ne répond pas (délai dépassé). Réessaie dans un moment.";
  struct Case {
    const char* user;
    int status;
    std::string error;
  } cases[] = {
      {"enorme", 502, unexpected},    // 50 MB, past the cap: refused from its announced length
      {"crochets", 502, unexpected},  // a million levels of nesting
      {"imbrique", 502, unexpected},  // nesting no Chess.com reply has, in a field not even read
      {"coupe", 502, unexpected},     // the connection ends before the announced length
      {"coupe-muet", 504, late},      // half a body, then silence
      {"lent", 504, late},
  };
  for (const auto& c : cases) {
    // Each bad reply must end with its own status and French message.
    const auto r = get(server.port(), std::string("/api/chesscom/profile/") + c.user);
    EXPECT_EQ(r.status, c.status) << c.user;
    EXPECT_EQ(jsonOf(r)["error"], c.error) << c.user;
  }

  // Wrong types give empty fields; the one readable game is listed, the 7 MB one is not kept.
  const auto r = get(server.port(), "/api/chesscom/profile/trois_parties");
  ASSERT_EQ(r.status, 200) << r.body;
  const auto p = jsonOf(r);
  EXPECT_EQ(p["username"], "trois_parties");
  EXPECT_FALSE(p.contains("avatar") || p.contains("title") || p.contains("country"));
  EXPECT_EQ(p["ratings"], json({{"bullet", 1200}}));
  ASSERT_EQ(p["recentGames"].size(), 1u);
  // The one game kept is the plain copy, identified by its PGN.
  EXPECT_EQ(p["recentGames"][0]["pgn"], game["pgn"]);
}

// One fetch thread held by a silent Chess.com: two more players wait in the queue, the next is
// told at once that the server is busy; the queue frees as the deadlines pass.
TEST(ChessComStandIn, TheFetchQueueIsBounded) {
  FakeChessCom fake(FakeChessCom::defaultFixtures());
  FakeResponse silent;
  silent.hang = true;
  fake.override("/pub/player/muet", silent);
  auto config = configFor(fake);
  // One fetch thread, two places in the queue and a 3 s fetch deadline.
  config.chesscom.fetchThreads = 1;
  config.chesscom.queuedFetches = 2;
  config.chesscom.fetchTimeout = 3s;
  RunningServer server(config);
  std::vector<std::future<HttpReply>> waiting;
  const auto ask = [&](const std::string& user) {
    waiting.push_back(std::async(std::launch::async, [&server, user] {
      return get(server.port(), "/api/chesscom/profile/" + user);
    }));
  };
  ask("muet0");
  // muet0 must already hold the only fetch thread before the next two are sent, so those two wait
  // in the queue.
  waitUntil([&] { return fake.count("/pub/player/muet0") > 0; }, 30s,
            "the first silent player's fetch");
  ask("muet1");
  ask("muet2");
  auto& cache = server.server().chesscom().cache();
  // Waits until both later fetches are counted as queued, so the next request finds the queue
  // full.
  waitUntil([&] { return cache.stats().queued >= 2; }, 30s, "two fetches queued");
  // With the thread busy and both queue places taken, this request is refused with a 503 before
  // any request reaches Chess.com.
  const auto busy = get(server.port(), "/api/chesscom/profile/ana_fr");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(jsonOf(busy)["error"], "Serveur occupé, réessaie dans un instant.");
  EXPECT_EQ(fake.count("/pub/player/ana_fr"), 0);
  // Every waiting request ends with a 504 once the deadlines pass.
  for (auto& w : waiting) EXPECT_EQ(w.get().status, 504);
  // With the queue freed, the same request that was refused now succeeds.
  EXPECT_EQ(get(server.port(), "/api/chesscom/profile/ana_fr").status, 200);
}

}  // namespace
}  // namespace pf::server::test
