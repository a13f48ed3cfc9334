// Rooms shared by two server processes through a real redis-server, with nginx in front as a
// deployment runs them: players on different processes, a process killed under a player, the
// same move reaching both processes at once, Redis going away mid-game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <barrier>
#include <cstdio>
#include <random>
#include <thread>

#include "loopback_parts.h"
#include "server_process.h"
#include "ws_client.h"

namespace pf::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Knights out and back: a game that never ends, for as many moves as a test needs.
const std::vector<std::string> kShuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
const std::vector<std::string> kScholarsMate = {"e2e4", "e7e5", "f1c4", "b8c6",
                                                "d1h5", "g8f6", "h5f7"};

json message(const std::string& type, const std::string& session, const std::string& code,
             const std::string& uci = "") {
  json m = {{"type", type}, {"sessionId", session}, {"roomCode", code}};
  if (!uci.empty()) m["uci"] = uci;
  return m;
}

json joinMessage(const std::string& session, const std::string& name, const std::string& code) {
  json m = identity(session, name);
  m["type"] = "join_room";
  m["roomCode"] = code;
  return m;
}

class SharedRoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      ports[i] = freePort();
      startProcess(i);
    }
  }

  void startProcess(int i) {
    servers[i] = std::make_unique<ServerProcess>(ProcessOptions{
        {"--port", std::to_string(ports[i]), "--engines", "1", "--redis", redis.url()}});
  }
  void killProcess(int i) {
    ::kill(servers[i]->pid(), SIGKILL);
    servers[i].reset();
  }

  std::unique_ptr<WsClient> on(unsigned short port) { return std::make_unique<WsClient>(port); }

  // White (Ana) creates on `whitePort`, black (Ben) joins on `blackPort`; both see the start.
  std::string seat(unsigned short whitePort, unsigned short blackPort) {
    white = on(whitePort);
    black = on(blackPort);
    json create = identity("ana-session", "Ana");
    create["type"] = "create_room";
    create["preferredColor"] = "white";
    white->send(create);
    const std::string code = white->expect("room_state")["roomCode"];
    black->send(joinMessage("ben-session", "Ben", code));
    EXPECT_EQ(black->expect("room_state")["status"], "active");
    EXPECT_EQ(white->expect("room_state")["status"], "active");
    return code;
  }

  // Plays `uci` for the side to move; both players see the state with it, once.
  json play(const std::string& code, const std::string& uci) {
    const bool byWhite = moves.size() % 2 == 0;
    (byWhite ? *white : *black)
        .send(message("make_move", byWhite ? "ana-session" : "ben-session", code, uci));
    moves.push_back(uci);
    const json seen = white->expect("room_state");
    EXPECT_EQ(seen["movesUci"], json(moves));
    EXPECT_EQ(black->expect("room_state")["movesUci"], json(moves));
    return seen;
  }

  RedisProcess redis;
  std::array<unsigned short, 2> ports{};
  std::array<std::unique_ptr<ServerProcess>, 2> servers;
  std::unique_ptr<WsClient> white, black;
  std::vector<std::string> moves;
};

TEST_F(SharedRoomsTest, PlayersOnTwoProcessesPlayToMateAndRematchWhileASpectatorSeesEachMoveOnce) {
  NginxProcess nginx({ports[0], ports[1]});
  const std::string code = seat(ports[0], ports[1]);
  auto spectator = on(nginx.port());
  spectator->send(joinMessage("cleo-session", "Cléo", code));
  const json first = spectator->expect("room_state");
  EXPECT_EQ(first["yourColor"], "spectator");
  EXPECT_EQ(first["players"], json({{"white", "Ana"}, {"black", "Ben"}}));

  json last;
  for (const auto& uci : kScholarsMate) last = play(code, uci);
  EXPECT_EQ(last["status"], "finished");
  EXPECT_EQ(last["winner"], "white");
  EXPECT_EQ(last["reason"], "checkmate");
  // One state per move, in order, none twice.
  for (std::size_t n = 1; n <= kScholarsMate.size(); ++n)
    EXPECT_EQ(spectator->expect("room_state")["movesUci"].size(), n);

  white->send(message("rematch", "ana-session", code));
  EXPECT_EQ(white->expect("room_state")["rematchVotes"]["white"], true);
  black->expect("room_state");
  black->send(message("rematch", "ben-session", code));
  const json rematch = black->expect("room_state");
  EXPECT_EQ(rematch["status"], "active");
  EXPECT_EQ(rematch["yourColor"], "white");  // colours swap
  EXPECT_EQ(rematch["movesUci"], json::array());
  EXPECT_NE(rematch["gameId"], last["gameId"]);
  EXPECT_EQ(white->expect("room_state")["yourColor"], "black");
  EXPECT_EQ(spectator->expect("room_state")["rematchVotes"]["white"], true);
  EXPECT_EQ(spectator->expect("room_state")["status"], "active");
  // Ben now opens on the process where Ana sits.
  std::swap(white, black);
  black->send(message("make_move", "ana-session", code, "e2e4"));
  EXPECT_EQ(black->expect("error")["message"], "Ce n'est pas ton tour.");
  white->send(message("make_move", "ben-session", code, "e2e4"));
  EXPECT_EQ(black->expect("room_state")["movesUci"], json({"e2e4"}));
  EXPECT_EQ(spectator->expect("room_state")["movesUci"], json({"e2e4"}));
}

TEST_F(SharedRoomsTest, TheSameMoveOnBothProcessesAtOnceIsPlayedOnce) {
  const std::string code = seat(ports[0], ports[1]);
  // Ana's second tab, on the other process.
  auto twin = on(ports[1]);
  twin->send(joinMessage("ana-session", "Ana", code));
  EXPECT_EQ(twin->expect("room_state")["yourColor"], "white");
  std::barrier start(2);
  auto slot = std::chrono::steady_clock::now();
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Paced under the per-connection message rate, which would refuse the moves otherwise.
    slot += 150ms;
    std::this_thread::sleep_until(slot);
    const auto& uci = kShuffle[(2 * attempt) % 4];
    std::thread other([&] {
      start.arrive_and_wait();
      twin->send(message("make_move", "ana-session", code, uci));
    });
    start.arrive_and_wait();
    white->send(message("make_move", "ana-session", code, uci));
    other.join();
    moves.push_back(uci);
    // Both of Ana's sockets get the one new state, and one of the two moves is refused.
    int refused = 0;
    std::array<bool, 2> seen{};
    const std::array<WsClient*, 2> tabs = {white.get(), twin.get()};
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!seen[0] || !seen[1] || refused == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), until)
          << "attempt " << attempt << ": a state or the refusal is missing";
      for (int i = 0; i < 2; ++i) {
        const auto m = tabs[i]->next(20ms);
        if (!m) continue;
        if ((*m)["type"] == "error") {
          EXPECT_EQ((*m)["message"], "Ce n'est pas ton tour.") << "attempt " << attempt;
          ++refused;
        } else {
          EXPECT_FALSE(seen[i]) << "attempt " << attempt << ": a state came twice";
          EXPECT_EQ((*m)["movesUci"], json(moves)) << "attempt " << attempt;
          seen[i] = true;
        }
      }
    }
    EXPECT_EQ(refused, 1) << "attempt " << attempt;
    EXPECT_EQ(black->expect("room_state")["movesUci"], json(moves)) << "attempt " << attempt;
    const auto reply = kShuffle[(2 * attempt + 1) % 4];
    black->send(message("make_move", "ben-session", code, reply));
    moves.push_back(reply);
    for (WsClient* c : {white.get(), twin.get(), black.get()})
      EXPECT_EQ(c->expect("room_state")["movesUci"], json(moves)) << "attempt " << attempt;
  }
}

TEST_F(SharedRoomsTest, AKilledProcessLosesNoSeatMoveOrClock) {
  NginxProcess nginx({ports[0], ports[1]});
  std::mt19937 random(20261215);
  const std::string code = seat(ports[0], ports[1]);
  std::array<int, 2> at = {0, 1};  // process of white's and black's sockets
  const auto deadline = std::chrono::steady_clock::now() + 4min;
  for (int round = 0; round < 20; ++round) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "round " << round;
    const int count = 1 + static_cast<int>(random() % 4);
    json last;
    for (int i = 0; i < count; ++i) last = play(code, kShuffle[moves.size() % 4]);
    const auto whiteMs = last["clocks"]["whiteMs"].get<long long>();
    const auto blackMs = last["clocks"]["blackMs"].get<long long>();
    const int victim = static_cast<int>(random() % 2);
    killProcess(victim);
    // Whoever was on it comes back through nginx, which sends them to the other process.
    for (auto* who : {&white, &black}) {
      const bool isWhite = who == &white;
      if (at[isWhite ? 0 : 1] != victim) continue;
      (*who)->closeCode(5s);  // a killed process sends no close frame
      EXPECT_FALSE((*who)->open()) << "round " << round;
      *who = on(nginx.port());
      (*who)->send(
          joinMessage(isWhite ? "ana-session" : "ben-session", isWhite ? "Ana" : "Ben", code));
      const json back = (*who)->expect("room_state");
      EXPECT_EQ(back["yourColor"], isWhite ? "white" : "black") << "round " << round;
      EXPECT_EQ(back["movesUci"], json(moves)) << "round " << round;
      EXPECT_EQ(back["status"], "active");
      // The clocks come back as they stood, the side to move charged since.
      const bool whiteToMove = moves.size() % 2 == 0;
      const auto w = back["clocks"]["whiteMs"].get<long long>();
      const auto b = back["clocks"]["blackMs"].get<long long>();
      EXPECT_EQ(whiteToMove ? b : w, whiteToMove ? blackMs : whiteMs) << "round " << round;
      EXPECT_LE(whiteToMove ? w : b, whiteToMove ? whiteMs : blackMs) << "round " << round;
      EXPECT_GT(whiteToMove ? w : b, (whiteToMove ? whiteMs : blackMs) - 30000)
          << "round " << round;
      at[isWhite ? 0 : 1] = 1 - victim;
    }
    startProcess(victim);
    // Players move back to the restarted process on later rounds: directly, as nginx would.
    if (round % 3 == 2) {
      white = on(ports[victim]);
      white->send(joinMessage("ana-session", "Ana", code));
      EXPECT_EQ(white->expect("room_state")["movesUci"], json(moves));
      at[0] = victim;
    }
  }
}

TEST_F(SharedRoomsTest, RedisAwayForThreeSecondsLosesNoMove) {
  const std::string code = seat(ports[0], ports[1]);
  for (int i = 0; i < 3; ++i) play(code, kShuffle[moves.size() % 4]);
  redis.kill();
  // Black's move while Redis is away is refused, the socket stays open.
  black->send(message("make_move", "ben-session", code, kShuffle[moves.size() % 4]));
  EXPECT_EQ(black->expect("error")["message"], "Salles momentanément indisponibles, reconnexion…");
  std::this_thread::sleep_for(3s);
  redis.start();
  // Both processes write the room back and listen again.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (redis.query({"PUBSUB", "NUMSUB", "pf:ch:" + code}) != "pf:ch:" + code + " 2") {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the processes did not come back";
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(white->open() && black->open());
  for (int i = 0; i < 4; ++i) play(code, kShuffle[moves.size() % 4]);
  EXPECT_EQ(moves.size(), 7u);
}

TEST(SharedRoomsStart, ARedisThatDoesNotAnswerStopsTheStartWithItsAddress) {
  const std::string url = "redis://127.0.0.1:" + std::to_string(freePort()) + "/0";
  const std::string command = std::string(PF_SERVER_EXE) + " --port 0 --engines 1 --redis " + url;
  FILE* out = ::popen((command + " 2>&1").c_str(), "r");
  ASSERT_TRUE(out);
  std::string text;
  char buf[512];
  while (const auto n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  const int status = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
  EXPECT_NE(text.find("Redis injoignable à " + url), std::string::npos) << text;
  EXPECT_EQ(text.find("PawnForge : serveur compagnon"), std::string::npos) << text;
}

}  // namespace
}  // namespace pf::server::test
