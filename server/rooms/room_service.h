// What the WebSocket side needs from the rooms, whoever keeps them: the hub of one process
// (memory and the SQLite journal) or the hub shared with other processes through Redis.
#pragma once

#include <cstddef>
#include <memory>

#include "rooms/client_message.h"
#include "rooms/room_peer.h"
#include "rooms/room_settings.h"

namespace pf::server {

class RoomService {
 public:
  virtual ~RoomService() = default;
  virtual void handle(const std::shared_ptr<RoomPeer>& peer, ClientMessage message) = 0;
  // The connection is gone.
  virtual void leave(RoomPeer* peer) = 0;
  virtual const RoomSettings& settings() const = 0;
  // Rooms this process holds (shared hubs: those its connections are in).
  virtual std::size_t roomCount() const = 0;
};

}  // namespace pf::server
