// One room: two seats owned by session keys, the game the server referees, its clocks and the
// rematch votes. Pure: the caller passes the time, draws the ids and sends the states.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/position.h"
#include "rooms/game_clock.h"

namespace pf::server {

enum class RoomStatus { Waiting, Active, Finished };
enum class EndReason { Checkmate, Stalemate, Timeout, Resign, Insufficient };
// A finished game's result: a colour, or nothing for a draw.
using Winner = std::optional<chess::Color>;

struct TimeControl {
  int initialSeconds = 300;
  int incrementSeconds = 2;
};

struct Player {
  std::string key;  // sessionKey() of the session that took the seat
  std::string name;
  nlohmann::json profile;  // checked PublicProfile, or null
};

// Why an action was refused (French, shown to the player); nothing when it was carried out.
using Refusal = std::optional<std::string>;

class Room {
 public:
  using Time = GameClock::Time;

  Room(std::string code, std::string gameId, TimeControl control, GameClock::Duration secondLength);

  // The creator's seat.
  void seat(chess::Color color, Player player);
  // A join: the seat of that session back (name and profile refreshed), else a free seat (the
  // game starts), else nothing (a spectator). `changed` tells whether the state moved.
  std::optional<chess::Color> join(Player player, Time now, bool& changed);
  std::optional<chess::Color> seatOf(std::string_view key) const;

  Refusal move(std::string_view key, std::string_view uci, Time now);
  Refusal resign(std::string_view key, Time now);
  // `nextGameId` names the new game when this vote completes the pair.
  Refusal voteRematch(std::string_view key, std::string nextGameId, Time now);
  // Ends the game when the side to move has no time left; true when it did.
  bool expire(Time now);

  // After a restart the clock waits for a seated player to come back.
  void resume(Time now);
  void halt(Time now);
  std::optional<Time> flagAt() const;

  const std::string& code() const { return code_; }
  const std::string& gameId() const { return gameId_; }
  RoomStatus status() const { return status_; }
  TimeControl control() const { return control_; }
  const std::optional<Player>& player(chess::Color c) const { return seats_[index(c)]; }
  const std::vector<std::string>& movesUci() const { return uci_; }
  const std::vector<std::string>& movesSan() const { return san_; }
  const GameClock& clock() const { return clock_; }
  const Winner& winner() const { return winner_; }
  std::optional<EndReason> reason() const { return reason_; }
  bool voted(chess::Color c) const { return votes_[index(c)]; }

  // Rebuilds a journaled room: the moves are played again from the start (nothing when one is
  // not legal); the clocks stay halted.
  static std::optional<Room> restore(std::string code, std::string gameId, TimeControl control,
                                     GameClock::Duration secondLength,
                                     std::array<std::optional<Player>, 2> seats,
                                     const std::vector<std::string>& movesUci, RoomStatus status,
                                     std::array<GameClock::Duration, 2> left, Winner winner,
                                     std::optional<EndReason> reason, std::array<bool, 2> votes);

 private:
  static int index(chess::Color c) { return static_cast<int>(c); }
  Refusal seatedAndPlaying(std::string_view key, std::optional<chess::Color>& seat) const;
  void newGame(Time now);
  void finish(Winner winner, EndReason reason, Time now);

  std::string code_;
  std::string gameId_;
  TimeControl control_;
  GameClock::Duration secondLength_;
  std::array<std::optional<Player>, 2> seats_;
  RoomStatus status_ = RoomStatus::Waiting;
  chess::Position position_ = chess::Position::start();
  std::vector<std::string> uci_;
  std::vector<std::string> san_;
  GameClock clock_;
  Winner winner_;
  std::optional<EndReason> reason_;
  std::array<bool, 2> votes_{};
};

}  // namespace pf::server
