// The rooms' limits and where they are journaled. Defaults are what the server runs with;
// tests shorten the times.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace pf::server {

struct RoomSettings {
  // Folder of the journal; empty keeps rooms in memory only.
  std::filesystem::path stateDir;
  // redis://host:port/db shared by several processes; empty: this process keeps the rooms.
  std::string redisUrl;
  // A room nobody is connected to is dropped after this.
  std::chrono::milliseconds idleDrop = std::chrono::minutes(15);
  // ... or after this when its second seat was never taken.
  std::chrono::milliseconds unjoinedDrop = std::chrono::minutes(2);
  // What the rooms read the time from; empty: the steady clock. Tests move it by hand.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // Length of one second of a time control (tests shorten it to run clocks out quickly).
  std::chrono::milliseconds secondLength = std::chrono::seconds(1);
  // A text frame above this is answered with an error; above `drainBytes` the connection closes.
  std::size_t frameBytes = 16 * 1024;
  std::size_t drainBytes = 16 * 1024 * 1024;
  // Token bucket per connection: `burst` messages at once, then `perSecond`.
  double burst = 20;
  double perSecond = 10;
  // Messages refused in a row by the bucket before the connection is closed.
  int floodStrikes = 30;
  // Bytes waiting to be written to one connection before it counts as not reading.
  std::size_t queueBytes = 1024 * 1024;
  std::size_t maxRooms = 10000;
  // Live rooms one session, and one client address, may have opened.
  std::size_t roomsPerSession = 3;
  std::size_t roomsPerAddress = 6;
  // The top share of the table, kept for addresses that hold no room.
  double reservedShare = 0.1;
};

}  // namespace pf::server
