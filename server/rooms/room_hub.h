// Every live room and the connections in it, on the I/O thread: runs the client messages
// against the rooms, sends each connection its own "room_state" after every change, ends games
// on time with a timer per room, drops rooms nobody is connected to, and hands every change to
// the journal.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <unordered_map>

#include "rooms/client_message.h"
#include "rooms/room.h"
#include "rooms/room_peer.h"
#include "rooms/room_quota.h"
#include "rooms/room_service.h"
#include "rooms/room_settings.h"

namespace pf::server {

class RoomJournal;

class RoomHub : public RoomService {
 public:
  // Restores the journal's rooms (their clocks wait for a seated player to come back).
  RoomHub(boost::asio::any_io_executor executor, RoomSettings settings, RoomJournal* journal);
  // Journals every room with its clocks as they stand, so the downtime is not charged.
  ~RoomHub() override;
  RoomHub(const RoomHub&) = delete;
  RoomHub& operator=(const RoomHub&) = delete;

  void handle(const std::shared_ptr<RoomPeer>& peer, ClientMessage message) override;
  void leave(RoomPeer* peer) override;

  const RoomSettings& settings() const override { return settings_; }
  std::size_t roomCount() const override { return rooms_.size(); }

 private:
  struct Member {
    std::weak_ptr<RoomPeer> peer;
    std::string key;
  };
  struct Entry {
    Entry(Room r, const boost::asio::any_io_executor& ex)
        : room(std::move(r)), flag(ex), idle(ex) {}
    Room room;
    // Session key and address that opened the room (empty for a room read from the journal).
    std::string ownerKey;
    std::string ownerAddress;
    boost::asio::steady_timer flag;
    boost::asio::steady_timer idle;
    std::unordered_map<RoomPeer*, Member> members;
  };

  void create(const std::shared_ptr<RoomPeer>& peer, CreateRoom& message);
  void join(const std::shared_ptr<RoomPeer>& peer, JoinRoom& message);
  void act(const std::shared_ptr<RoomPeer>& peer, const RoomAction& action);
  Room::Time clockNow() const;
  Entry* find(const std::string& code);
  void attach(const std::shared_ptr<RoomPeer>& peer, Entry& entry, std::string key);
  void detach(RoomPeer* peer);
  void changed(Entry& entry, Room::Time now);
  void broadcast(Entry& entry, Room::Time now);
  void armFlag(Entry& entry);
  void armIdle(Entry& entry);
  void refuseGone(RoomPeer& peer, const std::string& code);
  void drop(const std::string& code);

  boost::asio::any_io_executor executor_;
  RoomSettings settings_;
  RoomJournal* journal_;
  RoomQuota quota_;
  std::unordered_map<std::string, std::unique_ptr<Entry>> rooms_;
  std::unordered_map<RoomPeer*, Entry*> memberOf_;
};

}  // namespace pf::server
