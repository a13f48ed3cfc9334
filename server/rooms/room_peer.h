// What the rooms see of one WebSocket connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pf::server {

// Close code for a connection that must not rejoin (its room is gone).
inline constexpr std::uint16_t kCloseNoRejoin = 4403;
// Close code for a client that keeps flooding after being rate-limited.
inline constexpr std::uint16_t kClosePolicy = 1008;

class RoomPeer {
 public:
  virtual ~RoomPeer() = default;
  // Queues one text frame.
  virtual void send(std::shared_ptr<const std::string> text) = 0;
  // Sends what is queued, then closes with `code`; later frames are dropped.
  virtual void close(std::uint16_t code, std::string_view reason) = 0;
  // The client's address, for the per-address room limit.
  virtual const std::string& address() const = 0;
};

// {"type":"error","message":...}
std::shared_ptr<const std::string> errorFrame(std::string_view message);

}  // namespace pf::server
