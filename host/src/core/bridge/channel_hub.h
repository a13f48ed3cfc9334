#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pawnforge {

// Ordered host→page channels. The host pushes messages (numbered 1, 2, …) and a final marker;
// the page polls with the highest index it already has and gets every later item in order.
// One owner thread only (the window's): the shell hops there before touching it.
class ChannelHub {
 public:
  // Receives a JSON array of items: {"index":n,"message":…} or {"index":n,"final":true}. An empty
  // array ends a poll that was superseded or withdrawn.
  using Reply = std::function<void(const nlohmann::json& items)>;

  void push(const std::string& channel, nlohmann::json message);
  void finish(const std::string& channel);

  // Answers at once when items past `after` are waiting, otherwise when the next one arrives.
  void poll(const std::string& channel, std::uint64_t after, Reply reply);
  void unlisten(const std::string& channel);

 private:
  struct Channel {
    std::uint64_t nextIndex = 1;
    std::vector<nlohmann::json> items;  // not yet acknowledged by a later poll
    std::optional<Reply> waiting;
    std::uint64_t waitingAfter = 0;
  };

  void add(const std::string& channel, nlohmann::json item);
  void answer(const std::string& channel, Channel& state, std::uint64_t after, const Reply& reply);

  std::map<std::string, Channel> channels_;
};

}  // namespace pawnforge
