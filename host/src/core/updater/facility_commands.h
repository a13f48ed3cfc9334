#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "shared_check.h"
#include "updater.h"
#include "worker_pool.h"

namespace pawnforge {

// The updater's and the process's operations as the page calls them, beside the host commands:
//   update_check {timeoutMs}                → an offer or null
//   update_download {offer, channel}        → a download handle; progress on the channel
//   update_install {offer, download}        → null
//   process_restart {}                      → does not return when it works
// They run on threads of their own, never on the command workers: a check may wait 30 s for a
// network that is gone, a download for minutes.
class FacilityCommands {
 public:
  // Sends one message on a bridge channel; nothing ends the channel.
  using ChannelSink =
      std::function<void(const std::string& channel, const std::optional<nlohmann::json>& message)>;
  // Replaces the process with the installed program; returns only on failure.
  using Restart = std::function<Failure()>;
  // Receives an operation's outcome, on one of the facility's threads.
  using Reply = std::function<void(const Result<nlohmann::json>& result)>;

  FacilityCommands(Updater& updater, Restart restart, ChannelSink channels);
  ~FacilityCommands();  // waits for the operations under way

  static bool handles(std::string_view name);

  // Checks the arguments, then starts the operation and returns at once. A check asked for while
  // another runs gets that one's answer; the other operations run one after another.
  void start(const std::string& name, const nlohmann::json& args, Reply reply);

 private:
  Result<nlohmann::json> run(const std::string& name, const nlohmann::json& args);
  Result<nlohmann::json> download(const nlohmann::json& args);

  Updater& updater_;
  Restart restart_;
  ChannelSink channels_;
  SharedCheck check_;
  WorkerPool operations_{1};  // downloads, installs and restarts, in the order asked
};

}  // namespace pawnforge
