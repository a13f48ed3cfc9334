// The rooms shared by every server process started with the same Redis: each change is read,
// refereed here by Room, then written back in one atomic step that only succeeds on the
// revision it was computed from (else it is computed again), and published on the room's
// channel; each process sends the states it hears to its own connections in revision order.
// Clocks run on stored wall times, so whichever process notices a flag lets it fall, once.
// While Redis is away, actions are refused with a French notice and the sockets stay open;
// once it is back, each process writes again the rooms its connections are in (a Redis
// restarted without its data loses nothing they saw) and sends what changed meanwhile.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/redis_link.h"
#include "rooms/room.h"
#include "rooms/room_service.h"

namespace pf::server {

class RedisRoomHub : public RoomService {
 public:
  // Throws std::runtime_error (French, naming the address) when Redis does not answer.
  RedisRoomHub(boost::asio::any_io_executor executor, RoomSettings settings,
               RedisEndpoint endpoint);
  ~RedisRoomHub() override;

  void handle(const std::shared_ptr<RoomPeer>& peer, ClientMessage message) override;
  void leave(RoomPeer* peer) override;
  const RoomSettings& settings() const override { return settings_; }
  std::size_t roomCount() const override { return locals_.size(); }

 private:
  struct Member {
    std::weak_ptr<RoomPeer> peer;
    std::string key;
    long long rev = 0;  // last revision sent to it
  };
  // A room some connection of this process is in.
  struct Local {
    explicit Local(const boost::asio::any_io_executor& ex) : flag(ex) {}
    std::unordered_map<RoomPeer*, Member> members;
    long long rev = 0;
    std::string snap;  // latest snapshot seen (kept to write it back after a Redis restart)
    std::string owner, addr;
    bool subscribed = false;
    std::vector<std::function<void(bool)>> waiting;  // run once subscribed (false: failed)
    boost::asio::steady_timer flag;
  };
  struct Outcome {
    enum class Kind { Done, Gone, Unavailable } kind = Kind::Unavailable;
    Refusal refusal;
    long long rev = 0;
    std::string snap;
    std::optional<Room> room;
    Room::Time now{};
  };
  // Returns whether the room changed, and the refusal for the one who asked.
  using Change = std::function<std::pair<bool, Refusal>(Room&, Room::Time)>;

  void create(const std::shared_ptr<RoomPeer>& peer, CreateRoom message, int attempt = 0);
  void join(const std::shared_ptr<RoomPeer>& peer, JoinRoom message);
  void act(const std::shared_ptr<RoomPeer>& peer, const RoomAction& action);
  void transact(const std::string& code, Change change, std::function<void(Outcome)> done,
                int attempt = 0);
  void withChannel(const std::string& code, std::function<void(bool)> then);
  Local& local(const std::string& code);
  void attach(const std::shared_ptr<RoomPeer>& peer, const std::string& code, std::string key);
  void release(const std::string& code);
  void remember(Local& local, const std::string& code, long long rev, const std::string& snap);
  void deliver(const std::string& code, long long rev, const std::string& snap,
               const std::string& body);
  void onMessage(const std::string& channel, const std::string& payload, bool subscribed);
  void armFlag(const std::string& code, Local& local);
  void touch(const std::vector<std::string>& codes);
  void armTouch();
  void commandsUp(bool up);
  void pubsubUp(bool up);
  void resync(const std::string& code);
  void unavailable(RoomPeer& peer);
  void refuseGone(RoomPeer& peer, const std::string& code);
  bool ready() const;
  long long ttlOf(const Local& local) const;

  boost::asio::any_io_executor executor_;
  RoomSettings settings_;
  bool stopping_ = false;
  bool everUp_ = false;
  std::unordered_map<std::string, std::unique_ptr<Local>> locals_;
  std::unordered_map<RoomPeer*, std::string> memberOf_;
  boost::asio::steady_timer touch_;
  RedisLink commands_;
  RedisLink pubsub_;
};

}  // namespace pf::server
