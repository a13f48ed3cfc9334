/*
 * Buffers numbered host-to-page items per channel and hands them to the page through long polls.
 * push and finish number each item from the channel's counter and go through add, which answers a
 * parked poll at once. poll first drops the items the page acknowledged through `after`, then
 * either answers or parks itself. answer erases the whole channel once a batch holds the final
 * marker, so a later push to that name starts again at index 1.
 */
#include "channel_hub.h"

#include <algorithm>

namespace pawnforge {

using nlohmann::json;

void ChannelHub::push(const std::string& channel, json message) {
  auto& state = channels_[channel];
  // The index is read before add increments it, so a channel's first message is 1.
  add(channel, json{{"index", state.nextIndex}, {"message", std::move(message)}});
}

void ChannelHub::finish(const std::string& channel) {
  auto& state = channels_[channel];
  add(channel, json{{"index", state.nextIndex}, {"final", true}});
}

void ChannelHub::add(const std::string& channel, json item) {
  auto& state = channels_[channel];
  ++state.nextIndex;
  state.items.push_back(std::move(item));
  if (state.waiting) {
    auto reply = std::move(*state.waiting);
    state.waiting.reset();
    // The parked poll's own `after` picks the batch: with waitingAfter 3 and items 4 and 5
    // buffered, both go out.
    answer(channel, state, state.waitingAfter, reply);
  }
}

void ChannelHub::poll(const std::string& channel, std::uint64_t after, Reply reply) {
  auto& state = channels_[channel];
  // Only one poll waits per channel; an earlier one is closed with an empty batch.
  if (state.waiting) (*state.waiting)(json::array());
  state.waiting.reset();
  // Items up to `after` reached the page: forget them.
  std::erase_if(state.items,
                [after](const json& item) { return item["index"].get<std::uint64_t>() <= after; });
  // Every kept item has an index above `after`, so an empty list here means nothing new is
  // waiting.
  if (state.items.empty()) {
    state.waiting = std::move(reply);
    state.waitingAfter = after;
    return;
  }
  answer(channel, state, after, reply);
}

void ChannelHub::answer(const std::string& channel, Channel& state, std::uint64_t after,
                        const Reply& reply) {
  json batch = json::array();
  bool ended = false;
  for (const auto& item : state.items) {
    if (item["index"].get<std::uint64_t>() <= after) continue;
    batch.push_back(item);
    ended = ended || item.contains("final");
  }
  // The page stops polling after the final marker, so nothing of the channel is kept.
  if (ended) channels_.erase(channel);
  reply(batch);
}

void ChannelHub::unlisten(const std::string& channel) {
  const auto found = channels_.find(channel);
  // With no parked poll, the channel and its buffered items stay as they are.
  if (found == channels_.end() || !found->second.waiting) return;
  auto reply = std::move(*found->second.waiting);
  found->second.waiting.reset();
  reply(json::array());
}

}  // namespace pawnforge
