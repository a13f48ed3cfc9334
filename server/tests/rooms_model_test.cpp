// The room model without sockets: seats, refereeing, clocks on injected times, rematches, the
// journal's snapshot, and the bounds of client messages.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "rooms/client_message.h"
#include "rooms/room.h"
#include "rooms/room_json.h"
#include "rooms/room_quota.h"
#include "rooms/secure_random.h"

namespace pf::server::test {
namespace {

using chess::Color;
using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Time = Room::Time;

// All times are fixed offsets from this base, so no test reads the real clock and every clock
// result is exact.
const Time t0 = Time{} + std::chrono::hours(1);

// With no name given, the key doubles as the name. The third member is left null.
Player player(const std::string& key, const std::string& name = "") {
  return {key, name.empty() ? key : name, nullptr};
}

// White "w", black "b", game started at t0 with 300+2.
Room activeRoom() {
  // White is seated directly. The second player's join fills the last seat and starts the 300+2
  // game at t0.
  Room room("ABCDEF", "g1", {300, 2}, seconds(1));
  room.seat(Color::White, player("w"));
  bool changed = false;
  room.join(player("b"), t0, changed);
  return room;
}

// Each move is sent by the key seated at the clock's active colour, so the moves alternate the way
// a real game does. ASSERT_FALSE returns only from this helper, and the calling test goes on.
void play(Room& room, const std::vector<std::string>& moves, Time at = t0) {
  for (const auto& uci : moves) {
    const auto refusal = room.move(room.player(room.clock().active())->key, uci, at);
    ASSERT_FALSE(refusal) << uci << ": " << *refusal;
  }
}

TEST(RoomQuota, LimitsSessionsAndAddressesAndKeepsTheTopForNewcomers) {
  // 20 rooms, 2 of them kept for addresses holding none; 2 per session, 3 per address.
  RoomQuota quota({20, 2, 3, 2});
  quota.opened("s1", "a1");
  quota.opened("s1", "a1");
  // Session s1 already holds 2 rooms, its limit.
  EXPECT_NE(quota.admit("s1", "a1", 2)->find("Tu as déjà 2 salles"), std::string::npos);
  EXPECT_NE(quota.admit("s1", "a9", 2), std::nullopt);  // a new address does not reset a session
  // Session s2 is new, and address a1 holds 2 of its 3.
  EXPECT_EQ(quota.admit("s2", "a1", 2), std::nullopt);
  quota.opened("s2", "a1");
  // Address a1 now holds 3, so any session from it is refused.
  EXPECT_NE(quota.admit("s3", "a1", 3)->find("Ton adresse a déjà 3 salles"), std::string::npos);
  // The reserve: near the top, only an address without a room gets one.
  quota.opened("s4", "a2");
  // With 17 rooms open, a2 is still below the reserve, 20 − 2 = 18. At 18, a2 already holds a room
  // and is refused, while a3, holding none, gets a place at 19 but not at 20.
  EXPECT_EQ(quota.admit("s5", "a2", 17), std::nullopt);
  EXPECT_NE(quota.admit("s5", "a2", 18)->find("nombre maximal"), std::string::npos);
  EXPECT_EQ(quota.admit("s5", "a3", 19), std::nullopt);
  EXPECT_NE(quota.admit("s5", "a3", 20)->find("nombre maximal"), std::string::npos);
  // A closed room gives its place back to its session and address.
  quota.closed("s1", "a1");
  // Closing a room gave s1 and a1 one place back each: s1 is down to 1, and a1 to 2.
  EXPECT_EQ(quota.admit("s1", "a1", 3), std::nullopt);
  EXPECT_EQ(quota.heldBy("a1"), 2u);
  quota.closed("s1", "a1");
  quota.closed("s2", "a1");
  EXPECT_EQ(quota.heldBy("a1"), 0u);
}

TEST(GameClock, ChargesOnlyTheRunningSideAndAddsTheIncrementToTheMover) {
  // Trace of a 60+2 clock: White runs from 0 and presses at 5, leaving 60 − 5 + 2 = 57. Black runs
  // from 5, so at 9 it has 56, and its flag falls at 5 + 60 = 65.
  GameClock clock(seconds(60), seconds(2));
  clock.run(t0);
  clock.press(t0 + seconds(5));  // white used 5 s
  EXPECT_EQ(clock.left(Color::White, t0 + seconds(9)), seconds(57));
  EXPECT_EQ(clock.left(Color::Black, t0 + seconds(9)), seconds(56));
  EXPECT_EQ(clock.active(), Color::Black);
  EXPECT_EQ(clock.flagAt(), t0 + seconds(65));
  // Halted across a gap (a restart), nothing is charged.
  clock.halt(t0 + seconds(10));
  EXPECT_FALSE(clock.flagAt());
  clock.run(t0 + seconds(500));
  EXPECT_EQ(clock.left(Color::Black, t0 + seconds(501)), seconds(54));
  EXPECT_EQ(clock.left(Color::Black, t0 + seconds(9999)), seconds(0));
}

// A seat belongs to the key of the player's session. The name is only updated when that key joins
// again.
TEST(Room, SeatsBelongToTheirSessions) {
  Room room("ABCDEF", "g1", {300, 2}, seconds(1));
  room.seat(Color::Black, player("creator", "Ana"));
  bool changed = false;
  // The creator coming back keeps the seat; the game does not start.
  EXPECT_EQ(room.join(player("creator", "Ana"), t0, changed), Color::Black);
  EXPECT_FALSE(changed);
  EXPECT_EQ(room.status(), RoomStatus::Waiting);
  // A new name is taken on a rejoin.
  room.join(player("creator", "Ana B."), t0, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(room.player(Color::Black)->name, "Ana B.");
  // Another session takes the free seat and the game starts with white's clock.
  EXPECT_EQ(room.join(player("friend"), t0, changed), Color::White);
  EXPECT_EQ(room.status(), RoomStatus::Active);
  // White's clock starts when the second seat is taken, so 300 s from t0.
  EXPECT_EQ(room.flagAt(), t0 + seconds(300));
  // A third session is a spectator and changes nothing.
  EXPECT_EQ(room.join(player("third"), t0, changed), std::nullopt);
  EXPECT_FALSE(changed);
  EXPECT_EQ(room.seatOf("third"), std::nullopt);
  EXPECT_EQ(room.seatOf("friend"), Color::White);
}

// For each refusal, the room's serialised state is compared before and after the call, so a
// refused move must leave no trace.
TEST(Room, RefusedActionsChangeNothing) {
  Room waiting("ABCDEF", "g1", {300, 2}, seconds(1));
  waiting.seat(Color::White, player("w"));
  Room finished = activeRoom();
  // An empty optional means the resignation was accepted, so this room is finished before the
  // cases run.
  ASSERT_FALSE(finished.resign("b", t0));
  Room active = activeRoom();
  play(active, {"e2e4"});

  struct Case {
    Room* room;
    const char* key;
    const char* uci;
    const char* message;
  } cases[] = {
      {&waiting, "w", "e2e4", "pas commencé"},
      {&active, "spectator", "e7e5", "seuls les deux joueurs"},
      {&active, "w", "d2d4", "pas ton tour"},
      {&active, "b", "e7e4", "Coup illégal : e7e4"},
      {&active, "b", "e8g8", "Coup illégal"},
      {&active, "b", "a7a8q", "Coup illégal"},
      {&finished, "w", "e2e4", "terminée"},
  };
  for (const auto& c : cases) {
    const auto before = roomState(*c.room, t0).dump();
    const auto refusal = c.room->move(c.key, c.uci, t0);
    ASSERT_TRUE(refusal) << c.uci;
    EXPECT_NE(refusal->find(c.message), std::string::npos) << *refusal;
    EXPECT_EQ(roomState(*c.room, t0).dump(), before) << c.uci;
  }
  // A spectator's resignation is refused, and so is a rematch vote while the game is still going.
  EXPECT_TRUE(active.resign("spectator", t0));
  EXPECT_TRUE(active.voteRematch("w", "g2", t0));  // not finished yet
}

// A line from the start that ends with no mating material left, found by a seeded playout
// that prefers captures.
std::vector<std::string> lineToBareKings() {
  // Tries seeds in order until a playout ends with insufficient material. The loop has no other
  // exit, but a given seed always replays the same game, so the line is the same on each run. Each
  // playout stops after 600 plies even if the game is not over.
  for (unsigned seed = 1;; ++seed) {
    std::mt19937 rng(seed);
    auto pos = chess::Position::start();
    std::vector<std::string> line;
    while (!pos.isGameOver() && line.size() < 600) {
      auto moves = pos.legalMoves();
      std::vector<chess::Move> captures;
      for (const auto& m : moves)
        if (pos.san(m).find('x') != std::string::npos) captures.push_back(m);
      const auto& pool = captures.empty() ? moves : captures;
      const auto m = pool[rng() % pool.size()];
      line.push_back(chess::Position::uci(m));
      pos.play(m);
    }
    // Mate and stalemate are excluded, so the room's end reason can only be Insufficient.
    if (pos.isInsufficientMaterial() && !pos.isCheckmate() && !pos.isStalemate()) return line;
  }
}

// The bare-kings line is not known before the search runs, so its last SAN is not checked
// (nullptr).
TEST(Room, GamesEndOnTheBoard) {
  struct Case {
    const char* name;
    std::vector<std::string> moves;
    Winner winner;
    EndReason reason;
    const char* lastSan;
  } cases[] = {
      {"fool's mate", {"f2f3", "e7e5", "g2g4", "d8h4"}, Color::Black, EndReason::Checkmate, "Qh4#"},
      {"stalemate in ten",
       {"e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6", "c7d7",
        "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"},
       std::nullopt,
       EndReason::Stalemate,
       "Qe6"},
      {"bare kings", lineToBareKings(), std::nullopt, EndReason::Insufficient, nullptr},
  };
  for (const auto& c : cases) {
    Room room = activeRoom();
    play(room, c.moves);
    EXPECT_EQ(room.status(), RoomStatus::Finished) << c.name;
    EXPECT_EQ(room.winner(), c.winner) << c.name;
    EXPECT_EQ(room.reason(), c.reason) << c.name;
    EXPECT_EQ(room.movesUci(), c.moves) << c.name;
    if (c.lastSan) {
      EXPECT_EQ(room.movesSan().back(), c.lastSan) << c.name;
    }
    // A finished game has no flag time left to watch.
    EXPECT_FALSE(room.flagAt()) << c.name;
  }
}

TEST(Room, TheSideToMoveLosesOnTimeAtItsFlag) {
  Room room = activeRoom();
  // White moves at 10: 300 − 10 + 2 = 292 left. Black's 300 s start at 10, so its flag falls at
  // 310.
  play(room, {"e2e4"}, t0 + seconds(10));  // white: 300 - 10 + 2
  EXPECT_EQ(room.flagAt(), t0 + seconds(310));
  // Expiry is exact: one millisecond before the flag time changes nothing.
  EXPECT_FALSE(room.expire(t0 + seconds(310) - milliseconds(1)));
  EXPECT_TRUE(room.expire(t0 + seconds(310)));
  EXPECT_EQ(room.winner(), Color::White);
  EXPECT_EQ(room.reason(), EndReason::Timeout);
  EXPECT_EQ(room.clock().left(Color::Black, t0 + seconds(400)), seconds(0));
  EXPECT_EQ(room.clock().left(Color::White, t0 + seconds(400)), seconds(292));
  // A second expiry on the finished game is refused.
  EXPECT_FALSE(room.expire(t0 + seconds(500)));
}

TEST(Room, ARematchSwapsColoursAndStartsANewGame) {
  Room room = activeRoom();
  play(room, {"e2e4"});
  ASSERT_FALSE(room.resign("b", t0));
  // The first vote only records itself: the game stays finished, and its id argument does not
  // become the new game's id.
  ASSERT_FALSE(room.voteRematch("b", "unused", t0));
  EXPECT_TRUE(room.voted(Color::Black));
  EXPECT_EQ(room.status(), RoomStatus::Finished);
  // The second vote starts the new game, with id "g2", one second later. Colours swap, the moves
  // and votes are cleared, and the new white clock has a full 300 s, so its flag falls at t0 +
  // 301.
  ASSERT_FALSE(room.voteRematch("w", "g2", t0 + seconds(1)));
  EXPECT_EQ(room.gameId(), "g2");
  EXPECT_EQ(room.status(), RoomStatus::Active);
  EXPECT_EQ(room.seatOf("w"), Color::Black);
  EXPECT_EQ(room.seatOf("b"), Color::White);
  EXPECT_TRUE(room.movesUci().empty());
  EXPECT_FALSE(room.voted(Color::White) || room.voted(Color::Black));
  EXPECT_FALSE(room.winner());
  EXPECT_EQ(room.clock().left(Color::White, t0 + seconds(1)), seconds(300));
  EXPECT_EQ(room.flagAt(), t0 + seconds(301));
  // The former black player now opens the game.
  EXPECT_FALSE(room.move("b", "d2d4", t0 + seconds(2)));
}

TEST(RoomJson, StateShowsTheGameAsPlayed) {
  Room room = activeRoom();
  // Both moves at t0+3: White has 300 − 3 + 2 = 299 and Black 300 − 0 + 2 = 302. At t0+4 White,
  // running again, shows 298.
  play(room, {"e2e4", "e7e5"}, t0 + seconds(3));
  const json s = roomState(room, t0 + seconds(4));
  EXPECT_EQ(s["type"], "room_state");
  EXPECT_EQ(s["status"], "active");
  // Players appear by name, and no "key" field reaches the state sent to clients.
  EXPECT_EQ(s["players"], json({{"white", "w"}, {"black", "b"}}));
  EXPECT_EQ(s["movesSan"], json({"e4", "e5"}));
  EXPECT_EQ(s["clocks"],
            json({{"whiteMs", 298000}, {"blackMs", 302000}, {"activeColor", "white"}}));
  EXPECT_TRUE(s["winner"].is_null());
  EXPECT_FALSE(s.contains("reason"));
  EXPECT_FALSE(s.dump().find("\"key\"") != std::string::npos);
}

TEST(RoomJson, SnapshotRestoresTheRoomWithItsClockHalted) {
  Room room = activeRoom();
  // Three moves at t0+3 leave White at 301 and Black at 302, running from 3. The snapshot at 20
  // charges Black 17 s.
  play(room, {"e2e4", "e7e5", "e1e2"}, t0 + seconds(3));
  const json snap = roomSnapshot(room, t0 + seconds(20));
  // Dumping and reparsing checks that the snapshot survives as text, as it would when stored.
  auto back = readSnapshot(json::parse(snap.dump()), seconds(1));
  ASSERT_TRUE(back);
  // Black's 17 s are charged up to the snapshot; the downtime after it is not.
  EXPECT_FALSE(back->flagAt());
  back->resume(t0 + seconds(5000));
  EXPECT_EQ(back->flagAt(), t0 + seconds(5000) + seconds(302 - 17));
  // After resuming at 5000 the state equals the original at 20, which shows the gap was not
  // charged to either side.
  EXPECT_EQ(roomState(*back, t0 + seconds(5000)).dump(), roomState(room, t0 + seconds(20)).dump());
  EXPECT_EQ(back->seatOf("b"), Color::Black);
  EXPECT_FALSE(back->move("b", "e8e7", t0 + seconds(5001)));

  // A finished room with a pending rematch vote must also round-trip.
  Room over = activeRoom();
  ASSERT_FALSE(over.resign("w", t0));
  ASSERT_FALSE(over.voteRematch("w", "x", t0));
  auto overBack = readSnapshot(roomSnapshot(over, t0), seconds(1));
  ASSERT_TRUE(overBack);
  EXPECT_EQ(roomState(*overBack, t0), roomState(over, t0));

  // Applies one edit to a copy of the snapshot. It returns true when readSnapshot refuses the
  // result.
  const auto broken = [&](const std::function<void(json&)>& edit) {
    json s = snap;
    edit(s);
    return !readSnapshot(s, seconds(1));
  };
  EXPECT_TRUE(broken([](json& s) { s["movesUci"].push_back("e2e4"); }));  // not legal there
  EXPECT_TRUE(broken([](json& s) { s["status"] = "paused"; }));
  EXPECT_TRUE(broken([](json& s) { s["status"] = "waiting"; }));   // both seats taken
  EXPECT_TRUE(broken([](json& s) { s["status"] = "finished"; }));  // without a reason
  EXPECT_TRUE(broken([](json& s) { s.erase("seats"); }));
  EXPECT_TRUE(broken([](json& s) { s["version"] = 2; }));
}

TEST(RoomCode, SixCharactersWithoutLookAlikes) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    // The predicate reports codes already drawn as taken, so all 500 codes must be distinct.
    const auto code = makeRoomCode([&](const std::string& c) { return seen.count(c) > 0; });
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_of("0O1IL"), std::string::npos) << code;
    EXPECT_EQ(code.find_first_not_of(kRoomCodeAlphabet), std::string::npos) << code;
    EXPECT_TRUE(seen.insert(code).second);
  }
  // A taken code is drawn again.
  int draws = 0;
  // The predicate reports the first two draws as taken, so exactly three draws are made.
  makeRoomCode([&](const std::string&) { return ++draws < 3; });
  EXPECT_EQ(draws, 3);
  // Different sessions get different keys, each 32 characters long.
  EXPECT_NE(sessionKey("session-1"), sessionKey("session-2"));
  EXPECT_EQ(sessionKey("session-1").size(), 32u);
}

}  // namespace
}  // namespace pf::server::test
