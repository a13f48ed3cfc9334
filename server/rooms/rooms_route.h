// The rooms' WebSocket at "/ws", on the listener's upgrade hook.
#pragma once

#include "net/router.h"

namespace pf::server {

class RoomService;

void addRoomsRoute(Router& router, RoomService& hub);

}  // namespace pf::server
