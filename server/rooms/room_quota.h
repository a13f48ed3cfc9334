// Who may open a room: a few live rooms per session and per client address, and the last share
// of the table kept for addresses that hold none, so one client (or one address with many
// connections) cannot fill the table and lock everyone else out.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "rooms/room.h"

namespace pf::server {

struct QuotaLimits {
  std::size_t maxRooms = 10000;
  std::size_t perSession = 3;
  std::size_t perAddress = 6;
  // Rooms at the top of the table that only an address holding no room may open.
  std::size_t reserved = 1000;
};

class RoomQuota {
 public:
  explicit RoomQuota(QuotaLimits limits) : limits_(limits) {}

  // Why a new room for this session key and address is refused now (French), or nothing.
  Refusal admit(const std::string& sessionKey, const std::string& address,
                std::size_t liveRooms) const;
  // The same rule on counts kept elsewhere (rooms shared by several processes).
  static Refusal judge(const QuotaLimits& limits, std::size_t bySession, std::size_t byAddress,
                       std::size_t liveRooms);
  void opened(const std::string& sessionKey, const std::string& address);
  void closed(const std::string& sessionKey, const std::string& address);

  std::size_t heldBy(const std::string& address) const { return count(byAddress_, address); }

 private:
  static std::size_t count(const std::unordered_map<std::string, std::size_t>& m,
                           const std::string& k);

  QuotaLimits limits_;
  std::unordered_map<std::string, std::size_t> bySession_;
  std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace pf::server
