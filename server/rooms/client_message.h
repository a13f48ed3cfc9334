// The messages a client sends on the rooms' WebSocket, read and checked against their bounds.
// Anything out of bounds is refused with a French message naming the field.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "chess/types.h"
#include "rooms/room.h"

namespace pf::server {

struct MessageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Who opens a room dialogue.
struct Identity {
  std::string sessionId;
  std::string clientId;
  std::string playerName;
  nlohmann::json profile;  // checked PublicProfile (unknown fields left out), or null
};

struct CreateRoom {
  Identity who;
  TimeControl control;
  std::optional<chess::Color> preferredColor;  // nothing: drawn at random
};

struct JoinRoom {
  Identity who;
  std::string roomCode;
};

// An action on the room the connection is in.
struct RoomAction {
  enum class Kind { Move, Resign, Rematch } kind;
  std::string sessionId;
  std::string roomCode;
  std::string uci;  // moves only
};

struct Ping {
  nlohmann::json ts;
};

using ClientMessage = std::variant<CreateRoom, JoinRoom, RoomAction, Ping>;

// Throws MessageError for text that is not a JSON object, an unknown `type` or a field out of
// bounds.
ClientMessage readClientMessage(std::string_view text);

// The PublicProfile bounds; throws MessageError.
nlohmann::json readProfile(const nlohmann::json& value);

}  // namespace pf::server
