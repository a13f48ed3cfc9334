/*
 * Converts a Room to and from JSON. roomState builds the client message, with names and profiles
 * only; roomSnapshot builds the journal form, which also carries each seat's session key and the
 * time control. readSnapshot rebuilds a Room through Room::restore and gives nothing on a version
 * other than 1, a missing field, a wrong type or an unknown name. Status and end reason are
 * written by enum value as names from kStatus and kReasons and read back by position in the same
 * arrays, so their order must follow the enums.
 */
#include "rooms/room_json.h"

#include <array>

namespace pf::server {

using chess::Color;
using nlohmann::json;

namespace {

// Indexed by RoomStatus value when writing, and a found index is cast back to RoomStatus when
// reading.
constexpr std::array<std::string_view, 3> kStatus = {"waiting", "active", "finished"};
// Same two-way mapping for EndReason.
constexpr std::array<std::string_view, 5> kReasons = {"checkmate", "stalemate", "timeout", "resign",
                                                      "insufficient"};

// duration_cast truncates toward zero: 1999.7 ms becomes 1999.
long long millis(GameClock::Duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Null while the game runs; once finished, the winner's colour name, or "draw" when there is none.
json winnerJson(const Room& room) {
  if (room.status() != RoomStatus::Finished) return nullptr;
  return room.winner() ? json(chess::colorName(*room.winner())) : json("draw");
}

// Captureless lambdas convert to this function pointer; an empty seat gives null under its colour
// name.
json perSide(const Room& room, json (*field)(const Player&)) {
  json out = json::object();
  for (Color c : {Color::White, Color::Black}) {
    const auto& p = room.player(c);
    out[std::string(chess::colorName(c))] = p ? field(*p) : json(nullptr);
  }
  return out;
}

template <std::size_t N>
std::optional<std::size_t> lookup(const std::array<std::string_view, N>& names, const json& v) {
  if (!v.is_string()) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i)
    if (v.get_ref<const std::string&>() == names[i]) return i;
  return std::nullopt;
}

// A null seat is empty; a missing key or name throws a json exception that readSnapshot catches,
// and a missing profile becomes null.
std::optional<Player> readPlayer(const json& v) {
  if (v.is_null()) return std::nullopt;
  Player p;
  p.key = v.at("key").get<std::string>();
  p.name = v.at("name").get<std::string>();
  p.profile = v.value("profile", json(nullptr));
  return p;
}

}  // namespace

std::string_view seatName(std::optional<Color> seat) {
  return seat ? chess::colorName(*seat) : "spectator";
}

json roomState(const Room& room, Room::Time now) {
  // left() is read at now, so the side to move shows its time as of this moment.
  const auto& clock = room.clock();
  json state = {
      {"type", "room_state"},
      {"roomCode", room.code()},
      {"gameId", room.gameId()},
      {"status", kStatus[static_cast<int>(room.status())]},
      {"players", perSide(room, [](const Player& p) { return json(p.name); })},
      {"profiles", perSide(room, [](const Player& p) { return p.profile; })},
      {"movesUci", room.movesUci()},
      {"movesSan", room.movesSan()},
      {"clocks",
       {{"whiteMs", millis(clock.left(Color::White, now))},
        {"blackMs", millis(clock.left(Color::Black, now))},
        {"activeColor", chess::colorName(clock.active())}}},
      {"winner", winnerJson(room)},
      {"rematchVotes", {{"white", room.voted(Color::White)}, {"black", room.voted(Color::Black)}}},
  };
  // The key is left out when there is no reason; readSnapshot tests for it with contains.
  if (room.reason()) state["reason"] = kReasons[static_cast<int>(*room.reason())];
  return state;
}

json roomSnapshot(const Room& room, Room::Time now) {
  json seats = json::object();
  for (Color c : {Color::White, Color::Black}) {
    const auto& p = room.player(c);
    seats[std::string(chess::colorName(c))] =
        p ? json{{"key", p->key}, {"name", p->name}, {"profile", p->profile}} : json(nullptr);
  }
  json snap = {
      {"version", 1},
      {"code", room.code()},
      {"gameId", room.gameId()},
      {"initialSeconds", room.control().initialSeconds},
      {"incrementSeconds", room.control().incrementSeconds},
      {"status", kStatus[static_cast<int>(room.status())]},
      {"seats", seats},
      {"movesUci", room.movesUci()},
      {"whiteMs", millis(room.clock().left(Color::White, now))},
      {"blackMs", millis(room.clock().left(Color::Black, now))},
      {"winner", winnerJson(room)},
      {"rematchVotes", {room.voted(Color::White), room.voted(Color::Black)}},
  };
  if (room.reason()) snap["reason"] = kReasons[static_cast<int>(*room.reason())];
  return snap;
}

std::optional<Room> readSnapshot(const json& s, GameClock::Duration secondLength) {
  try {
    // at throws on a missing field, which counts as an unreadable snapshot.
    if (s.at("version") != 1) return std::nullopt;
    const auto status = lookup(kStatus, s.at("status"));
    if (!status) return std::nullopt;
    std::optional<EndReason> reason;
    if (s.contains("reason")) {
      const auto r = lookup(kReasons, s["reason"]);
      if (!r) return std::nullopt;
      reason = static_cast<EndReason>(*r);
    }
    // Any other value, including "draw" and null, leaves it empty.
    Winner winner;
    if (s.at("winner") == "white") winner = Color::White;
    if (s.at("winner") == "black") winner = Color::Black;
    const auto& seats = s.at("seats");
    const auto& votes = s.at("rematchVotes");
    // Each get<> throws a type_error on a wrong type, caught below; secondLength comes from the
    // settings rather than the snapshot.
    return Room::restore(
        s.at("code").get<std::string>(), s.at("gameId").get<std::string>(),
        {s.at("initialSeconds").get<int>(), s.at("incrementSeconds").get<int>()}, secondLength,
        {readPlayer(seats.at("white")), readPlayer(seats.at("black"))},
        s.at("movesUci").get<std::vector<std::string>>(), static_cast<RoomStatus>(*status),
        {std::chrono::milliseconds(s.at("whiteMs").get<long long>()),
         std::chrono::milliseconds(s.at("blackMs").get<long long>())},
        winner, reason, {votes.at(0).get<bool>(), votes.at(1).get<bool>()});
  } catch (const json::exception&) {
    // Only json exceptions are turned into nothing; anything thrown by Room::restore goes on to
    // the caller.
    return std::nullopt;
  }
}

}  // namespace pf::server
