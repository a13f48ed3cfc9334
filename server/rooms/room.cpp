/*
 * Referees one two-seat game. Seats are matched by session key. Each move is parsed on the
 * position and appended as both SAN and UCI, and an accepted move presses the clock before the end
 * checks run. Every method takes the current time from its caller, so the clock only moves through
 * the run, press and halt calls made here. A finished game is replaced in place by a rematch once
 * both seated players vote. restore rebuilds a room from saved moves and clock times, and rejects
 * records whose status and seats disagree.
 */
#include "rooms/room.h"

namespace pf::server {

using chess::Color;

Room::Room(std::string code, std::string gameId, TimeControl control,
           GameClock::Duration secondLength)
    : code_(std::move(code)),
      gameId_(std::move(gameId)),
      control_(control),
      secondLength_(secondLength),
      clock_(control.initialSeconds * secondLength, control.incrementSeconds * secondLength) {}

void Room::seat(Color color, Player player) {
  seats_[index(color)] = std::move(player);
}

std::optional<Color> Room::seatOf(std::string_view key) const {
  for (Color c : {Color::White, Color::Black})
    if (seats_[index(c)] && seats_[index(c)]->key == key) return c;
  return std::nullopt;
}

// A known key gets its own seat back even after the game has ended; an unknown key only gets a
// seat while the room is still waiting.
std::optional<Color> Room::join(Player player, Time now, bool& changed) {
  changed = false;
  if (const auto own = seatOf(player.key)) {
    auto& seated = *seats_[index(*own)];
    changed = seated.name != player.name || seated.profile != player.profile;
    seated = std::move(player);
    return own;
  }
  if (status_ != RoomStatus::Waiting) return std::nullopt;
  // The creator holds one seat, so the other is taken: a creator seated Black leaves White free, a
  // creator seated White leaves Black.
  const Color free = seats_[index(Color::White)] ? Color::Black : Color::White;
  seats_[index(free)] = std::move(player);
  changed = true;
  // Filling the second seat starts the game and its clock at `now`.
  if (seats_[0] && seats_[1]) {
    status_ = RoomStatus::Active;
    clock_.run(now);
  }
  return free;
}

Refusal Room::seatedAndPlaying(std::string_view key, std::optional<Color>& seat) const {
  seat = seatOf(key);
  if (!seat) return "Tu regardes cette partie : seuls les deux joueurs peuvent agir.";
  if (status_ == RoomStatus::Waiting)
    return "La partie n'a pas commencé : ton adversaire n'est pas encore arrivé.";
  if (status_ == RoomStatus::Finished) return "La partie est terminée.";
  return std::nullopt;
}

Refusal Room::move(std::string_view key, std::string_view uci, Time now) {
  std::optional<Color> seat;
  if (auto refusal = seatedAndPlaying(key, seat)) return refusal;
  if (*seat != position_.turn()) return "Ce n'est pas ton tour.";
  const auto move = position_.parseUci(uci);
  if (!move) return "Coup illégal : " + std::string(uci) + ".";
  // The SAN is computed before play because it is written from the position the move is played in.
  san_.push_back(position_.san(*move));
  uci_.push_back(chess::Position::uci(*move));
  position_.play(*move);
  clock_.press(now);
  // The end checks run on the position after the move, so a mate makes the mover the winner, while
  // stalemate and insufficient material end as draws.
  if (position_.isCheckmate())
    finish(*seat, EndReason::Checkmate, now);
  else if (position_.isStalemate())
    finish(std::nullopt, EndReason::Stalemate, now);
  else if (position_.isInsufficientMaterial())
    finish(std::nullopt, EndReason::Insufficient, now);
  return std::nullopt;
}

Refusal Room::resign(std::string_view key, Time now) {
  std::optional<Color> seat;
  if (auto refusal = seatedAndPlaying(key, seat)) return refusal;
  finish(chess::opposite(*seat), EndReason::Resign, now);
  return std::nullopt;
}

Refusal Room::voteRematch(std::string_view key, std::string nextGameId, Time now) {
  const auto seat = seatOf(key);
  if (!seat) return "Tu regardes cette partie : seuls les deux joueurs peuvent agir.";
  if (status_ != RoomStatus::Finished) return "La revanche se demande une fois la partie terminée.";
  votes_[index(*seat)] = true;
  if (votes_[0] && votes_[1]) {
    // The seats swap so each player takes the other colour in the new game; newGame then clears
    // both votes.
    std::swap(seats_[0], seats_[1]);
    gameId_ = std::move(nextGameId);
    newGame(now);
  }
  return std::nullopt;
}

bool Room::expire(Time now) {
  if (status_ != RoomStatus::Active) return false;
  const auto flag = clock_.flagAt();
  if (!flag || now < *flag) return false;
  // The side on the clock is the one that ran out, so its opponent wins.
  finish(chess::opposite(clock_.active()), EndReason::Timeout, now);
  return true;
}

void Room::resume(Time now) {
  if (status_ == RoomStatus::Active) clock_.run(now);
}

void Room::halt(Time now) {
  clock_.halt(now);
}

std::optional<Room::Time> Room::flagAt() const {
  if (status_ != RoomStatus::Active) return std::nullopt;
  return clock_.flagAt();
}

void Room::newGame(Time now) {
  status_ = RoomStatus::Active;
  position_ = chess::Position::start();
  uci_.clear();
  san_.clear();
  clock_ =
      GameClock(control_.initialSeconds * secondLength_, control_.incrementSeconds * secondLength_);
  clock_.run(now);
  winner_.reset();
  reason_.reset();
  votes_ = {false, false};
}

void Room::finish(Winner winner, EndReason reason, Time now) {
  clock_.halt(now);
  status_ = RoomStatus::Finished;
  winner_ = winner;
  reason_ = reason;
}

std::optional<Room> Room::restore(std::string code, std::string gameId, TimeControl control,
                                  GameClock::Duration secondLength,
                                  std::array<std::optional<Player>, 2> seats,
                                  const std::vector<std::string>& movesUci, RoomStatus status,
                                  std::array<GameClock::Duration, 2> left, Winner winner,
                                  std::optional<EndReason> reason, std::array<bool, 2> votes) {
  Room room(std::move(code), std::move(gameId), control, secondLength);
  room.seats_ = std::move(seats);
  const bool full = room.seats_[0] && room.seats_[1];
  // Waiting must go with a free seat, and the other statuses with both seats taken. For example,
  // Waiting with both seats filled, or Active with one, is rejected.
  if ((status == RoomStatus::Waiting) == full) return std::nullopt;
  for (const auto& text : movesUci) {
    const auto move = room.position_.parseUci(text);
    if (!move) return std::nullopt;
    room.san_.push_back(room.position_.san(*move));
    room.uci_.push_back(text);
    room.position_.play(*move);
  }
  room.status_ = status;
  // The side to move comes from the replayed moves, not from the record.
  room.clock_.set(left[0], left[1], room.position_.turn());
  if (status == RoomStatus::Finished) {
    // A finished record without a reason is rejected. Winner and votes are read only for finished
    // games, so any stored for another status are ignored.
    if (!reason) return std::nullopt;
    room.winner_ = winner;
    room.reason_ = reason;
    room.votes_ = votes;
  }
  return room;
}

}  // namespace pf::server
