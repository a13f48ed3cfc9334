/*
 * Fetches the release description, with its size capped at 1 MiB, and returns a release only when
 * its version is strictly newer than the running one.
 */
#include "release_check.h"

#include "version.h"

namespace pawnforge {

namespace {

// A release description is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxDescriptionBytes = 1 << 20;

}  // namespace

Result<std::optional<Release>> checkForRelease(const std::string& endpoint,
                                               std::string_view currentVersion,
                                               const HttpsOptions& options) {
  const auto current = parseVersion(currentVersion);
  // The running version is checked first, so an unreadable one fails without making any request.
  if (!current) return fail("Version en cours illisible : " + std::string(currentVersion));
  HttpsOptions limited = options;
  limited.maxBytes = kMaxDescriptionBytes;
  auto response = httpsGet(endpoint, limited);
  if (!response) return response.failure();
  if (response.value().status == 204) return std::optional<Release>();
  if (response.value().status != 200)
    return fail("Réponse inattendue du serveur de mises à jour : HTTP " +
                std::to_string(response.value().status));
  auto release = parseReleaseDescription(response.value().body);
  if (!release) return release.failure();
  // Dereferencing is sound because parseReleaseDescription refused unreadable versions. A
  // comparison result of 0 or less, meaning equal or older, counts as no update.
  if (compareVersions(*parseVersion(release.value().version), *current) <= 0)
    return std::optional<Release>();
  return std::optional<Release>(std::move(release).value());
}

}  // namespace pawnforge
