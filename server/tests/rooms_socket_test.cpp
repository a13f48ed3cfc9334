// Rooms over the real server on loopback: WebSocket clients create, join, play, lose their
// connection, flood, and see the server restarted under them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "manual_clock.h"
#include "test_server.h"
#include "wait_until.h"
#include "ws_client.h"

namespace pf::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class RoomsTest : public ::testing::Test {
 protected:
  void SetUp() override { startServer(); }

  // Builds the server from `settings` as they stand at this call, so a test that changes them must
  // stop and start the server again, as the tests below do.
  void startServer() {
    auto config = testConfig(1);
    config.rooms = settings;
    // `make_unique` constructs the new server before the assignment destroys any old one, so both
    // would exist for a moment; tests therefore call stopServer before startServer.
    server = std::make_unique<RunningServer>(config);
  }
  void stopServer() { server.reset(); }

  // `from` is the source address the connection uses; the limit tests pick different 127.0.x.y
  // addresses so that their connections count as different clients.
  std::unique_ptr<WsClient> client(const std::string& from = "127.0.0.1") {
    return std::make_unique<WsClient>(server->port(), from);
  }

  // Sends without waiting for a reply, for tests that expect an error instead of a state. `update`
  // runs last, so `options` can override the type, colour or identity.
  static void sendCreate(WsClient& c, const std::string& session, json options = json::object()) {
    json m = identity(session, "Ana");
    m["type"] = "create_room";
    m["preferredColor"] = "white";
    m.update(options);
    c.send(m);
  }

  // Creates a room as white and returns the first state.
  json create(WsClient& c, const std::string& session, json options = json::object()) {
    sendCreate(c, session, std::move(options));
    return c.expect("room_state");
  }

  // Returns the joiner's own state only. The players already in the room also receive a state, and
  // callers must take it off their queues so that later `expect` calls line up.
  json join(WsClient& c, const std::string& session, const std::string& code,
            const std::string& name = "Ben") {
    json m = identity(session, name);
    m["type"] = "join_room";
    m["roomCode"] = code;
    c.send(m);
    return c.expect("room_state");
  }

  // The `uci` field is left out when empty, which is how resign and rematch are sent.
  static json action(const std::string& type, const std::string& session, const std::string& code,
                     const std::string& uci = "") {
    json m = {{"type", type}, {"sessionId", session}, {"roomCode", code}};
    if (!uci.empty()) m["uci"] = uci;
    return m;
  }

  // A room with Ana (white, session "ana-session") and Ben (black, "ben-session") seated.
  std::string seatTwo(json options = json::object(), const std::string& whiteFrom = "127.0.0.1",
                      const std::string& blackFrom = "127.0.0.1") {
    white = client(whiteFrom);
    black = client(blackFrom);
    const auto code = create(*white, "ana-session", options)["roomCode"].get<std::string>();
    join(*black, "ben-session", code);
    // Takes white's copy of the state that Ben's join produced, so both queues are empty when the
    // test starts playing.
    white->expect("room_state");
    return code;
  }

  // Plays moves for the side to move, each answered by a state to both players.
  json play(const std::string& code, const std::vector<std::string>& moves) {
    json last;
    for (const auto& uci : moves) {
      const bool byWhite = toMove == "white";
      (byWhite ? *white : *black)
          .send(action("make_move", byWhite ? "ana-session" : "ben-session", code, uci));
      last = white->expect("room_state");
      // Both players must see the same move list after each move, not only the mover.
      EXPECT_EQ(black->expect("room_state")["movesUci"], last["movesUci"]);
      EXPECT_EQ(last["movesUci"].back(), uci);
      toMove = last["clocks"]["activeColor"];
    }
    return last;
  }

  // Before the server: a test that gives the rooms this clock keeps it until the server is gone.
  ManualClock clock;
  // Defaults unless a test changes them between stopServer and startServer.
  RoomSettings settings;
  std::unique_ptr<RunningServer> server;
  // Only play updates this. A fresh fixture per test starts it at white again.
  std::string toMove = "white";
  std::unique_ptr<WsClient> white, black;
};

// Waits for an error and returns its text. Tests match a fragment of it with `find`, not the whole
// sentence.
std::string errorOf(WsClient& c) {
  return c.expect("error")["message"].get<std::string>();
}

TEST_F(RoomsTest, TwoPlayersPlayToCheckmate) {
  auto ana = client();
  const json first =
      create(*ana, "ana-session", {{"initialSeconds", 180}, {"incrementSeconds", 2}});
  EXPECT_EQ(first["status"], "waiting");
  EXPECT_EQ(first["yourColor"], "white");
  EXPECT_EQ(first["players"], json({{"white", "Ana"}, {"black", nullptr}}));
  EXPECT_EQ(first["profiles"]["white"]["avatar"], "knight");
  EXPECT_EQ(first["clocks"],
            json({{"whiteMs", 180000}, {"blackMs", 180000}, {"activeColor", "white"}}));
  const std::string code = first["roomCode"];
  // A room code is six characters, like the "ZZZZZZ" used for a room that does not exist.
  EXPECT_EQ(code.size(), 6u);

  white = std::move(ana);
  black = client();
  const json joined = join(*black, "ben-session", code);
  EXPECT_EQ(joined["yourColor"], "black");
  EXPECT_EQ(joined["status"], "active");
  const json seen = white->expect("room_state");
  EXPECT_EQ(seen["yourColor"], "white");
  EXPECT_EQ(seen["players"], json({{"white", "Ana"}, {"black", "Ben"}}));
  EXPECT_EQ(seen["gameId"], joined["gameId"]);

  const json afterFirst = play(code, {"f2f3"});
  // The mover got the increment; the waiting side's clock stood still.
  EXPECT_GT(afterFirst["clocks"]["whiteMs"].get<long>(), 180000);
  EXPECT_LE(afterFirst["clocks"]["whiteMs"].get<long>(), 182000);
  EXPECT_EQ(afterFirst["clocks"]["blackMs"], 180000);
  EXPECT_EQ(afterFirst["clocks"]["activeColor"], "black");

  // Fool's mate: f3 e5 g4 Qh4# ends the game on black's second move.
  const json end = play(code, {"e7e5", "g2g4", "d8h4"});
  EXPECT_EQ(end["status"], "finished");
  EXPECT_EQ(end["winner"], "black");
  EXPECT_EQ(end["reason"], "checkmate");
  EXPECT_EQ(end["movesSan"], json({"f3", "e5", "g4", "Qh4#"}));
  EXPECT_EQ(end["rematchVotes"], json({{"white", false}, {"black", false}}));
  // Nothing moves after the end.
  white->send(action("make_move", "ana-session", code, "e1f2"));
  EXPECT_NE(errorOf(*white).find("terminée"), std::string::npos);
}

TEST_F(RoomsTest, IllegalAndOutOfTurnMovesAreRefusedAndChangeNothing) {
  const auto code = seatTwo();
  struct Case {
    bool byWhite;
    const char* uci;
    const char* message;
  } cases[] = {
      {false, "e7e5", "pas ton tour"},
      {true, "e2e5", "Coup illégal : e2e5"},
      {true, "e1g1", "Coup illégal"},
      {true, "b1d2", "Coup illégal"},
  };
  for (const auto& c : cases) {
    auto& who = c.byWhite ? *white : *black;
    who.send(action("make_move", c.byWhite ? "ana-session" : "ben-session", code, c.uci));
    EXPECT_NE(errorOf(who).find(c.message), std::string::npos) << c.uci;
  }
  // The opponent heard nothing of the refused moves: its next state is the legal one.
  white->send(action("make_move", "ana-session", code, "e2e4"));
  EXPECT_EQ(black->expect("room_state")["movesUci"], json({"e2e4"}));
  EXPECT_EQ(white->expect("room_state")["movesUci"], json({"e2e4"}));
}

TEST_F(RoomsTest, AThirdConnectionWatchesButCannotAct) {
  const auto code = seatTwo();
  auto watcher = client();
  const json seen = join(*watcher, "carl-session", code, "Carl");
  EXPECT_EQ(seen["yourColor"], "spectator");
  EXPECT_EQ(seen["players"], json({{"white", "Ana"}, {"black", "Ben"}}));
  // A spectator joining sends both players a fresh state, which is taken here so the next
  // expectations match moves.
  white->expect("room_state");
  black->expect("room_state");

  for (const char* type : {"make_move", "resign", "rematch"}) {
    watcher->send(action(type, "carl-session", code, "e2e4"));
    EXPECT_NE(errorOf(*watcher).find("seuls les deux joueurs"), std::string::npos) << type;
  }
  // Sending a player's session id from the spectator's connection does not help.
  watcher->send(action("make_move", "ana-session", code, "e2e4"));
  // The action is refused because the session id does not belong to this connection, even though
  // it names a seat.
  EXPECT_NE(errorOf(*watcher).find("session"), std::string::npos);

  play(code, {"d2d4"});
  const json watched = watcher->expect("room_state");
  EXPECT_EQ(watched["movesUci"], json({"d2d4"}));
  EXPECT_EQ(watched["yourColor"], "spectator");
}

TEST_F(RoomsTest, ASeatComesBackToItsSessionOnly) {
  const auto code = seatTwo();
  play(code, {"e2e4"});
  white.reset();  // Ana's connection drops

  // Someone else cannot take her seat while she is away.
  auto other = client();
  // While Ana is away her seat stays tied to "ana-session", so another session joins only as a
  // spectator.
  EXPECT_EQ(join(*other, "eve-session", code, "Eve")["yourColor"], "spectator");
  black->expect("room_state");

  // Ana's window comes back with the same session id: her seat, the game, and the moves.
  white = client();
  const json back = join(*white, "ana-session", code, "Ana");
  EXPECT_EQ(back["yourColor"], "white");
  EXPECT_EQ(back["movesUci"], json({"e2e4"}));
  EXPECT_EQ(back["players"]["white"], "Ana");
  black->expect("room_state");
  EXPECT_EQ(play(code, {"e7e5"})["movesUci"], json({"e2e4", "e7e5"}));
}

TEST_F(RoomsTest, TheServerEndsAGameOnTimeWithoutAnyMessage) {
  stopServer();
  settings.secondLength = 10ms;  // 30 s of control run out in 0.3 s
  startServer();
  const auto code = seatTwo({{"initialSeconds", 30}, {"incrementSeconds", 0}});
  // No move is sent. The finished state comes from the server's own timer, with white's clock
  // running from the start and emptying to 0, so black wins.
  const json over = black->expect("room_state");
  EXPECT_EQ(over["status"], "finished");
  EXPECT_EQ(over["reason"], "timeout");
  EXPECT_EQ(over["winner"], "black");
  EXPECT_EQ(over["clocks"]["whiteMs"], 0);
  EXPECT_EQ(white->expect("room_state")["reason"], "timeout");
  white->send(action("make_move", "ana-session", code, "e2e4"));
  EXPECT_NE(errorOf(*white).find("terminée"), std::string::npos);
}

TEST_F(RoomsTest, ARematchSwapsColoursUnderANewGameId) {
  const auto code = seatTwo();
  white->send(action("rematch", "ana-session", code));
  // Rematch is refused while the game is still active.
  EXPECT_NE(errorOf(*white).find("terminée"), std::string::npos);

  const json first = play(code, {"e2e4"});
  black->send(action("resign", "ben-session", code));
  const json resigned = white->expect("room_state");
  black->expect("room_state");
  EXPECT_EQ(resigned["winner"], "white");
  EXPECT_EQ(resigned["reason"], "resign");

  black->send(action("rematch", "ben-session", code));
  const json asked = white->expect("room_state");
  black->expect("room_state");
  // One vote leaves the game finished. Only the second vote starts the new game.
  EXPECT_EQ(asked["rematchVotes"], json({{"white", false}, {"black", true}}));
  EXPECT_EQ(asked["status"], "finished");

  white->send(action("rematch", "ana-session", code));
  const json again = white->expect("room_state");
  const json againBlack = black->expect("room_state");
  // After a rematch the colours swap, the moves are cleared, `winner` is reset to null and
  // `reason` is absent.
  EXPECT_EQ(again["status"], "active");
  EXPECT_NE(again["gameId"], first["gameId"]);
  EXPECT_EQ(again["yourColor"], "black");
  EXPECT_EQ(againBlack["yourColor"], "white");
  EXPECT_EQ(again["players"], json({{"white", "Ben"}, {"black", "Ana"}}));
  EXPECT_EQ(again["movesUci"], json::array());
  EXPECT_EQ(again["rematchVotes"], json({{"white", false}, {"black", false}}));
  EXPECT_TRUE(again["winner"].is_null());
  EXPECT_FALSE(again.contains("reason"));
  // Ben now opens the game.
  black->send(action("make_move", "ben-session", code, "d2d4"));
  EXPECT_EQ(white->expect("room_state")["movesUci"], json({"d2d4"}));
}

TEST_F(RoomsTest, MalformedFramesGetAnErrorAndTheConnectionStaysUsable) {
  auto c = client();
  struct Case {
    std::string frame;
    bool binary;
    const char* message;
  } cases[] = {
      {"hello", false, "illisible"},
      {R"({"type":"create_room","sessionId":42})", false, "« sessionId »"},
      {R"({"type":"make_move","sessionId":"abcd","roomCode":"ABCDEF","uci":"e2"})", false,
       "« uci »"},
      {R"({"type":"self_destruct"})", false, "inconnu"},
      {std::string(1024 * 1024, 'x'), false, "trop volumineux"},
      {"{\"type\":\"" + std::string(1024 * 1024, 'x') + "\"}", false, "trop volumineux"},
      {R"({"type":"ping","ts":1})", true, "texte attendu"},
  };
  for (const auto& k : cases) {
    if (k.binary)
      c->sendBinary(k.frame);
    else
      c->sendText(k.frame);
    EXPECT_NE(errorOf(*c).find(k.message), std::string::npos) << k.frame.substr(0, 60);
  }
  // After all the refusals the same connection still answers a ping and can create a room.
  c->send({{"type", "ping"}, {"ts", 17}});
  EXPECT_EQ(c->expect("pong")["ts"], 17);
  EXPECT_EQ(create(*c, "ana-session")["status"], "waiting");
}

TEST_F(RoomsTest, AFloodIsRateLimitedThenClosed) {
  auto c = client();
  // Sends until the socket closes or 300 pings have gone. The loop below then reads until nothing
  // arrives for 2 s.
  for (int i = 0; i < 300 && c->open(); ++i) c->send({{"type", "ping"}, {"ts", i}});
  int pongs = 0;
  bool limited = false;
  while (auto m = c->next(2s)) {
    if ((*m)["type"] == "pong") ++pongs;
    if ((*m)["type"] == "error")
      limited = (*m)["message"].get<std::string>().find("Trop de messages") != std::string::npos;
  }
  EXPECT_TRUE(limited);
  // Fewer than 100 of the 300 pings are answered before the rate limit and then the close.
  EXPECT_LT(pongs, 100);
  // 1008 is the WebSocket close code for a policy violation.
  EXPECT_EQ(c->closeCode(), 1008);
}

TEST_F(RoomsTest, AGoneRoomClosesWith4403) {
  auto c = client();
  c->send(action("make_move", "ana-session", "ZZZZZZ", "e2e4"));
  EXPECT_NE(errorOf(*c).find("ZZZZZZ"), std::string::npos);
  // A message for a room that does not exist gets an error naming the code and then a close with
  // 4403. That code is in the range WebSocket leaves to applications.
  EXPECT_EQ(c->closeCode(), 4403);
  stopServer();
  settings.idleDrop = 50ms;
  startServer();
  std::string code;
  {
    auto ana = client();
    code = create(*ana, "ana-session")["roomCode"];
  }
  // Dropped once the drop time has gone by with nobody connected.
  waitUntil([&] { return server->server().roomCount() == 0; }, 30s, "the left room dropped");
  auto late = client();
  json m = identity("ana-session", "Ana");
  m["type"] = "join_room";
  m["roomCode"] = code;
  late->send(m);
  EXPECT_NE(errorOf(*late).find("n'existe pas"), std::string::npos);
  EXPECT_EQ(late->closeCode(), 4403);
}

// Sends create_room from every connection, `perConnection` times each with its own session ids,
// and counts the rooms the server opened; every create gets an answer.
int floodCreates(std::vector<std::unique_ptr<WsClient>>& flood, int perConnection,
                 const std::string& tag) {
  int opened = 0;
  for (std::size_t i = 0; i < flood.size(); ++i)
    for (int k = 0; k < perConnection; ++k) {
      json m = identity(tag + "-" + std::to_string(i) + "-" + std::to_string(k), "Flot");
      m["type"] = "create_room";
      flood[i]->send(m);
      // Waits for one reply per create, so the creates never overlap. Any reply other than a room
      // state, such as a limit error, counts as not opened.
      const auto reply = flood[i]->next();
      if (reply && (*reply)["type"] == "room_state") ++opened;
    }
  return opened;
}

TEST_F(RoomsTest, AFloodFromOneAddressCannotLockOthersOutOfTheRooms) {
  stopServer();
  settings.maxRooms = 40;  // one connection's worth of creates would fill it
  startServer();
  // 50 connections from one address, two sessions each, and one session trying many times.
  std::vector<std::unique_ptr<WsClient>> flood;
  for (int i = 0; i < 50; ++i) flood.push_back(client("127.0.0.1"));
  // 50 connections times 2 creates is 100 attempts from one address. Only 6 succeed, the
  // per-address cap named in the error below.
  EXPECT_EQ(floodCreates(flood, 2, "flot"), 6);
  auto same = client("127.0.0.1");
  sendCreate(*same, "une-session");
  EXPECT_NE(errorOf(*same).find("Ton adresse a déjà 6 salles"), std::string::npos);
  auto repeat = client("127.0.0.9");
  for (int i = 0; i < 3; ++i) create(*repeat, "toujours-la-meme");
  sendCreate(*repeat, "toujours-la-meme");
  EXPECT_NE(errorOf(*repeat).find("Tu as déjà 3 salles"), std::string::npos);

  // Someone else, from another address, opens a room and plays in it.
  const auto code = seatTwo(json::object(), "127.0.0.2", "127.0.0.3");
  const auto last = play(code, {"e2e4", "e7e5", "g1f3"});
  EXPECT_EQ(last["status"], "active");
  EXPECT_EQ(last["movesUci"].size(), 3u);
}

TEST_F(RoomsTest, TheTopOfAFullTableIsKeptForAddressesWithoutARoom) {
  stopServer();
  settings.maxRooms = 40;  // the top 4 kept for addresses without a room
  startServer();
  std::vector<std::unique_ptr<WsClient>> flood;
  for (int a = 1; a <= 7; ++a) flood.push_back(client("127.0.1." + std::to_string(a)));
  // Six addresses fill the table up to the kept part; the seventh gets one room of it.
  EXPECT_EQ(floodCreates(flood, 6, "flot"), 37);
  // An address holding a room is refused; a newcomer still gets one of the kept places.
  sendCreate(*flood[6], "encore-une");
  // The seventh address now holds a room, so it may not take another of the kept places.
  EXPECT_NE(errorOf(*flood[6]).find("nombre maximal"), std::string::npos);
  // Two new addresses still get a kept place and can play.
  const auto code = seatTwo(json::object(), "127.0.0.2", "127.0.0.3");
  play(code, {"d2d4"});
}

TEST_F(RoomsTest, ARoomNobodyJoinedGoesSoonAfterItsCreatorLeaves) {
  stopServer();
  settings.unjoinedDrop = 50ms;
  startServer();
  std::string lonely;
  {
    auto ana = client();
    lonely = create(*ana, "ana-session")["roomCode"];
  }
  // Seated and played rooms keep the longer drop time, so only the room nobody joined goes.
  const auto played = seatTwo();
  white.reset();
  black.reset();
  // The short drop goes by; the played room, far from the long one, stays.
  waitUntil([&] { return server->server().roomCount() == 1; }, 30s,
            "the room nobody joined dropped");
  auto ben = client();
  join(*ben, "ben-session", played);
  auto late = client();
  json m = identity("ana-session", "Ana");
  m["type"] = "join_room";
  m["roomCode"] = lonely;
  late->send(m);
  EXPECT_NE(errorOf(*late).find("n'existe pas"), std::string::npos);
  EXPECT_EQ(late->closeCode(), 4403);
}

TEST_F(RoomsTest, ARestartedServerGivesSeatsAndClocksBack) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("pf-rooms-" + std::to_string(::getpid()) + "-restart");
  // Clears anything left from an earlier run under the same process id, so the server starts with
  // no saved rooms.
  std::filesystem::remove_all(dir);
  stopServer();
  settings.stateDir = dir;
  // Time in the rooms comes only from the manual clock, so elapsed thinking is zero unless the
  // test advances it. That is why the clocks can be compared exactly.
  settings.clock = clock.reader();
  startServer();
  const auto code = seatTwo();
  const json before = play(code, {"f2f3", "e7e5"});
  const long whiteBefore = before["clocks"]["whiteMs"];
  white.reset();
  black.reset();
  stopServer();
  clock.advance(1h);  // downtime, not to be charged
  startServer();

  white = client();
  black = client();
  const json whiteBack = join(*white, "ana-session", code, "Ana");
  EXPECT_EQ(whiteBack["yourColor"], "white");
  EXPECT_EQ(whiteBack["movesSan"], json({"f3", "e5"}));
  EXPECT_EQ(whiteBack["gameId"], before["gameId"]);
  EXPECT_EQ(whiteBack["status"], "active");
  // The hour of downtime was not charged: white's time is exactly what it was before the stop.
  EXPECT_EQ(whiteBack["clocks"]["whiteMs"].get<long>(), whiteBefore);
  EXPECT_EQ(whiteBack["clocks"]["blackMs"], before["clocks"]["blackMs"]);
  EXPECT_EQ(join(*black, "ben-session", code)["yourColor"], "black");
  white->expect("room_state");

  clock.advance(5s);  // white thinks: its clock runs again since the rejoin
  const json afterRestart = play(code, {"g2g4"});
  // White is charged the 5000 ms advanced and gets the 2000 ms increment back, so if whiteBack
  // showed 178000 the state would show 175000.
  EXPECT_EQ(afterRestart["clocks"]["whiteMs"].get<long>(),
            whiteBack["clocks"]["whiteMs"].get<long>() - 5000 + 2000);
  const json end = play(code, {"d8h4"});
  EXPECT_EQ(end["reason"], "checkmate");
  EXPECT_EQ(end["winner"], "black");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pf::server::test

namespace pf::server::test {
namespace {

TEST(RoomsStateFolder, AnUnusableFolderStopsTheServerWithAMessage) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("pf-rooms-" + std::to_string(::getpid()) + "-not-a-folder");
  { std::ofstream(file) << "x"; }
  auto config = testConfig(1);
  // The state folder would have to be made inside a file, which cannot work.
  config.rooms.stateDir = file / "state";
  try {
    Server server(config);
    // Reached only if the constructor returns. Any exception other than `runtime_error` escapes,
    // and gtest reports it as a failure.
    ADD_FAILURE() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Dossier d'état inutilisable"), std::string::npos)
        << e.what();
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace pf::server::test
