#pragma once

#include <cstdint>
#include <filesystem>

#include "https_client.h"
#include "minisign.h"
#include "release.h"
#include "result.h"

namespace pawnforge {

// Where a release's archive is kept in `folder`: "pawnforge-{version}-linux-x86_64.tar.gz".
std::filesystem::path releaseFile(const std::filesystem::path& folder, const Release& release);

// The most a release may weigh when its signature states no size.
inline constexpr std::uint64_t kMaxReleaseBytes = 300ull * 1024 * 1024;

// The release's signature, once its trusted comment is known to come from `key` and to state
// exactly the version the endpoint announced: its fields can be used before the download.
Result<Signature> releaseSignature(const Release& release, const PublicKey& key);

// The file carries a valid signature from `key`, and that signature states exactly the version
// the endpoint announced.
Result<Done> verifyRelease(const std::filesystem::path& file, const Release& release,
                           const PublicKey& key);

// Downloads the release's archive into `folder` and verifies it. The download stops as soon as it
// passes the size the signature states, or without one `options.maxBytes` (kMaxReleaseBytes
// when 0). A file that fails any step is deleted: on success the verified archive is at
// releaseFile(folder, release).
Result<std::filesystem::path> downloadRelease(const Release& release, const PublicKey& key,
                                              const std::filesystem::path& folder,
                                              const HttpsOptions& options,
                                              const DownloadEvents& events);

}  // namespace pawnforge
