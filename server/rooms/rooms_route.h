// The rooms' WebSocket at "/ws", on the listener's upgrade hook.
#pragma once

#include "net/router.h"

namespace pf::server {

class RoomHub;

void addRoomsRoute(Router& router, RoomHub& hub);

}  // namespace pf::server
