#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures.h"
#include "https_test_server.h"
#include "test_support.h"
#include "updater.h"

namespace pawnforge::test {

// An archive install of version 0.5.1 in a temporary folder, an HTTPS server on loopback and
// the project's key pair for this test; everything an update goes through.
struct UpdateWorld {
  UpdateWorld();

  std::string endpoint() const { return server.url("/updates/latest.json"); }
  UpdaterSettings settings() const;

  // A 0.6.0-style release: the archive at /files/release.tar.gz and a description announcing
  // `announced` with the given signature text at the endpoint.
  void publish(const std::string& announced, const std::filesystem::path& archive,
               const std::string& signatureText, Route::Body mode = Route::Body::Whole);

  TempDir tmp;
  HttpsTestServer server;
  SigningKey key;
  std::filesystem::path apps;     // holds the install folder, and nothing else until an update
  std::filesystem::path install;  // apps/pawnforge
  std::filesystem::path cache;
  std::filesystem::path releases;  // where tests build archives, apart from the cache
  std::chrono::seconds stallLimit{30};
};

// What one attempt at updating came to: check, then download, then install, stopping at the
// first refusal.
struct Attempt {
  bool offered = false;
  bool installed = false;
  std::string error;
  nlohmann::json offer;
  std::vector<nlohmann::json> progress;
};
Attempt attemptUpdate(const UpdateWorld& world,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

// Names in a folder, sorted; empty for a missing folder.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace pawnforge::test
