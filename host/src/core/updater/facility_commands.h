#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "updater.h"

namespace pawnforge {

// The updater's and the process's operations as the page calls them, beside the host commands:
//   update_check {timeoutMs}                → an offer or null
//   update_download {offer, channel}        → a download handle; progress on the channel
//   update_install {offer, download}        → null
//   process_restart {}                      → does not return when it works
class FacilityCommands {
 public:
  // Sends one message on a bridge channel; nothing ends the channel.
  using ChannelSink =
      std::function<void(const std::string& channel, const std::optional<nlohmann::json>& message)>;
  // Replaces the process with the installed program; returns only on failure.
  using Restart = std::function<Failure()>;

  FacilityCommands(Updater& updater, Restart restart, ChannelSink channels)
      : updater_(updater), restart_(std::move(restart)), channels_(std::move(channels)) {}

  static bool handles(std::string_view name);

  // Checks the arguments, then runs. Blocking: call from a worker thread.
  Result<nlohmann::json> run(const std::string& name, const nlohmann::json& args);

 private:
  Result<nlohmann::json> download(const nlohmann::json& args);

  Updater& updater_;
  Restart restart_;
  ChannelSink channels_;
};

}  // namespace pawnforge
