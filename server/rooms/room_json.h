// A room as JSON: the "room_state" each connection receives, and the snapshot the journal
// keeps (with session keys, never sent to clients).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "rooms/room.h"

namespace pf::server {

// "white", "black" or "spectator".
std::string_view seatName(std::optional<chess::Color> seat);

// The "room_state" message without `yourColor`, clocks read at `now`.
nlohmann::json roomState(const Room& room, Room::Time now);

nlohmann::json roomSnapshot(const Room& room, Room::Time now);
// Nothing when the snapshot does not describe a playable room.
std::optional<Room> readSnapshot(const nlohmann::json& snapshot, GameClock::Duration secondLength);

}  // namespace pf::server
