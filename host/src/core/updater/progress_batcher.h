#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace pawnforge {

// Download progress as the page receives it: {"event":"Started","data":{"contentLength":n}},
// {"event":"Progress","data":{"chunkLength":n}}, {"event":"Finished"}.
using ProgressSink = std::function<void(const nlohmann::json& message)>;

// Sends progress in blocks, not one message per network read: a block once `step` bytes have
// come, or once a second has passed with bytes waiting, so that a slow line still shows the page
// it is alive (the page gives up after a long silence).
class ProgressBatcher {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::size_t kStep = 256 * 1024;
  static constexpr std::chrono::seconds kMaxQuiet{1};

  explicit ProgressBatcher(const ProgressSink& sink, Clock now = std::chrono::steady_clock::now);

  void started(std::optional<std::uint64_t> length);
  void received(std::size_t bytes);
  void finished();

 private:
  void flush();
  void send(const nlohmann::json& message);

  const ProgressSink& sink_;
  Clock now_;
  std::chrono::steady_clock::time_point lastSent_;
  std::size_t pending_ = 0;
};

}  // namespace pawnforge
