#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "https_client.h"
#include "progress_batcher.h"
#include "release.h"
#include "result.h"

namespace pawnforge {

struct UpdaterSettings {
  std::string endpoint;
  std::string publicKey;  // Base64, as minisign.h reads it
  std::string currentVersion;
  std::filesystem::path installDir;  // folder of the running program
  std::function<Result<std::filesystem::path>()> cacheFolder;
  HttpsOptions https;  // the check's time limit is given per call
};

// The updater facility: offers, verified downloads and installs, each named by a handle the page
// passes back. Thread-safe; every call blocks, so it runs on a worker.
class Updater {
 public:
  explicit Updater(UpdaterSettings settings);

  // Only an archive install updates itself: any other copy is never offered an update.
  bool selfUpdating() const;

  // {"handle","version","body","date","currentVersion"} for a newer release, else null. Only
  // the latest offer is kept: the same release keeps its handle, another one replaces it.
  Result<nlohmann::json> check(std::chrono::milliseconds limit);

  // Fetches and verifies the offer's archive; returns the handle of the verified file.
  Result<std::uint32_t> download(std::uint32_t offer, const ProgressSink& progress);

  // Puts a verified download in place of this copy; restart() then starts it.
  Result<Done> install(std::uint32_t offer, std::uint32_t download);

  // The program a restart starts: the one now in the install folder.
  std::filesystem::path program() const;

  // This copy has started: the one it replaced may go.
  void confirmStarted();

 private:
  struct Offer {
    std::uint32_t handle;
    Release release;
  };
  struct Download {
    std::uint32_t offer;
    std::filesystem::path file;
  };

  std::uint32_t keepOffer(const Release& release);  // called with mutex_ held

  Result<Release> offer(std::uint32_t handle);

  UpdaterSettings settings_;
  std::mutex mutex_;  // guards the offer, the map, the counter and the flag
  std::optional<Offer> offer_;
  std::map<std::uint32_t, Download> downloads_;
  std::uint32_t nextHandle_ = 1;
  bool downloading_ = false;
  std::mutex installing_;  // one install at a time
};

}  // namespace pawnforge
