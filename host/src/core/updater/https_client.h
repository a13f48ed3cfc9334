#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "result.h"

namespace pawnforge {

// Requests to the update server: HTTPS only, redirects followed only to HTTPS addresses.
struct HttpsOptions {
  std::optional<std::filesystem::path> caFile;  // extra trust anchors (tests, developer tool)
  std::chrono::milliseconds totalLimit{0};      // 0: none
  std::chrono::seconds stallLimit{30};          // give up when no byte arrives for this long
  std::size_t maxBytes = 0;                     // 0: any size; a download stops past it
};

struct HttpsResponse {
  long status = 0;
  std::string body;
};

// The final answer's status and body, whatever the status.
Result<HttpsResponse> httpsGet(const std::string& url, const HttpsOptions& options);

struct DownloadEvents {
  // Once, when the body starts (or ends empty): its size when the server gave one.
  std::function<void(std::optional<std::uint64_t> contentLength)> started;
  // Each block written to the file.
  std::function<void(std::size_t bytes)> received;
};

// Writes a "200" answer's body to `file` (created or truncated); any other status fails.
Result<std::uint64_t> httpsDownload(const std::string& url, const std::filesystem::path& file,
                                    const HttpsOptions& options, const DownloadEvents& events);

}  // namespace pawnforge
