// The open connections, counted in total and per client address, so that a flood of idle ones
// cannot use up the process's descriptors. When a cap is reached, the connection idle the
// longest (from the same address, for that address's cap) is closed to make room; a new
// connection is refused only when every one it would displace is busy with a request.
// Used on the I/O thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace pf::server {

struct ConnectionCaps {
  std::size_t total = 0;       // 0: no cap
  std::size_t perAddress = 0;  // 0: no cap
};

// Caps that leave room below the open-files limit for the engines' pipes, files and the rest.
ConnectionCaps capsForOpenFiles(std::size_t openFilesLimit, int engines);

class ConnectionTable : public std::enable_shared_from_this<ConnectionTable> {
 public:
  // One admitted connection; its place is given back when it is destroyed.
  class Seat {
   public:
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    // Waiting for the next request (may be closed to make room) or working on one.
    void setIdle(bool idle);
    // What closes the connection when its place is taken.
    void onEvict(std::function<void()> close) { close_ = std::move(close); }

   private:
    friend class ConnectionTable;
    Seat(std::shared_ptr<ConnectionTable> table, std::string address);

    std::shared_ptr<ConnectionTable> table_;
    std::string address_;
    std::function<void()> close_;
    std::list<Seat*>::iterator idleAt_;
    bool idle_ = false;
    bool counted_ = true;
  };

  explicit ConnectionTable(ConnectionCaps caps) : caps_(caps) {}

  // A seat for a new connection from `address`; nothing when it must be refused.
  std::unique_ptr<Seat> admit(const std::string& address);
  // Closes the connection idle the longest, if any; true when one was closed.
  bool evictIdlest();

  std::size_t open() const { return open_; }
  std::size_t idle() const { return idle_.size(); }
  std::size_t evicted() const { return evicted_; }
  std::size_t refused() const { return refused_; }
  ConnectionCaps caps() const { return caps_; }

 private:
  bool evict(const std::string* address);
  void release(Seat& seat);

  ConnectionCaps caps_;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::list<Seat*> idle_;  // longest idle first
  std::size_t evicted_ = 0;
  std::size_t refused_ = 0;
};

}  // namespace pf::server
