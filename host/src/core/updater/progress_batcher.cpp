/*
 * Turns a download's events into page messages, merging byte counts into Progress messages by size
 * or by time. Every send resets lastSent_, so the one-second rule counts from the last message of
 * any kind.
 */
#include "progress_batcher.h"

namespace pawnforge {

using nlohmann::json;

ProgressBatcher::ProgressBatcher(const ProgressSink& sink, Clock now)
    : sink_(sink), now_(std::move(now)), lastSent_(now_()) {}

void ProgressBatcher::started(std::optional<std::uint64_t> length) {
  json data = json::object();
  if (length) data["contentLength"] = *length;
  send({{"event", "Started"}, {"data", data}});
}

void ProgressBatcher::received(std::size_t bytes) {
  pending_ += bytes;
  // Example: three reads of 100000 bytes reach 300000, past kStep's 262144, so one Progress
  // message of 300000 goes out.
  if (pending_ >= kStep || now_() - lastSent_ >= kMaxQuiet) flush();
}

void ProgressBatcher::finished() {
  flush();
  send({{"event", "Finished"}});
}

void ProgressBatcher::flush() {
  if (pending_ == 0) return;
  send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
  pending_ = 0;
}

void ProgressBatcher::send(const json& message) {
  lastSent_ = now_();
  if (sink_) sink_(message);
}

}  // namespace pawnforge
