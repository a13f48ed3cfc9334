/*
 * Downloads a release archive and keeps it only once its minisign signature checks.
 * releaseSignature verifies the trusted comment and its version before any transfer.
 * downloadRelease then bounds the transfer by the signed size, writes to a ".part" file, checks
 * its length and file signature, and only then renames it to its final name. Every failure after
 * the transfer starts removes the partial file.
 */
#include "release_download.h"

#include <system_error>

#include "version.h"

namespace pawnforge {

namespace fs = std::filesystem;

// Example: version 0.6.0 gives pawnforge-0.6.0-linux-x86_64.tar.gz.
fs::path releaseFile(const fs::path& folder, const Release& release) {
  // The version was checked to be digits and dots, so it cannot leave the folder.
  return folder / ("pawnforge-" + release.version + "-" + kPlatformKey + ".tar.gz");
}

Result<Signature> releaseSignature(const Release& release, const PublicKey& key) {
  auto signature = decodeSignature(release.signature);
  if (!signature) return signature.failure();
  if (auto verified = verifyComment(signature.value(), key); !verified) return verified.failure();
  const auto version = signedVersion(signature.value().trustedComment);
  if (!version) return fail("Signature refusée : elle n'indique pas la version signée");
  // Ties the signature to the announced release, so a correctly signed archive of another version
  // cannot be offered under this one.
  if (*version != release.version)
    return fail("Signature refusée : version signée " + *version +
                " différente de la version annoncée " + release.version);
  return signature;
}

Result<Done> verifyRelease(const fs::path& file, const Release& release, const PublicKey& key) {
  auto signature = releaseSignature(release, key);
  if (!signature) return signature.failure();
  // Decodes the signature from the release again and rechecks its comment and version, then checks
  // the file itself.
  return verifyFile(file, signature.value(), key);
}

Result<fs::path> downloadRelease(const Release& release, const PublicKey& key,
                                 const fs::path& folder, const HttpsOptions& options,
                                 const DownloadEvents& events) {
  if (!parseVersion(release.version))
    return fail("Version annoncée illisible : " + release.version);
  // Checked before a byte is written: a refused release costs no disk space.
  auto signature = releaseSignature(release, key);
  if (!signature) return signature.failure();
  auto size = signedSize(signature.value().trustedComment);
  if (!size) return size.failure();
  HttpsOptions limited = options;
  // A signed size becomes the exact ceiling; without one, the caller's limit is kept, and when
  // that is 0 too, kMaxReleaseBytes applies.
  if (size.value())
    limited.maxBytes = *size.value();
  else if (limited.maxBytes == 0)
    limited.maxBytes = kMaxReleaseBytes;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("Création impossible de " + folder.string() + " : " + ec.message());
  const fs::path target = releaseFile(folder, release);
  fs::path partial = target;
  partial += ".part";
  // Removes the partial file on every refusal; a failed removal does not change the failure that
  // is returned.
  auto refuse = [&](Failure failure) -> Result<fs::path> {
    fs::remove(partial, ec);
    return failure;
  };
  auto received = httpsDownload(release.url, partial, limited, events);
  if (!received) return refuse(received.failure());
  // Catches a transfer that ended short of the signed size without any curl error.
  if (size.value() && received.value() != *size.value())
    return refuse(fail("Téléchargement incomplet : " + std::to_string(received.value()) +
                       " octets reçus sur " + std::to_string(*size.value()) + " signés"));
  if (auto verified = verifyRelease(partial, release, key); !verified)
    return refuse(verified.failure());
  // The rename happens only after verification, so the final name never holds an unchecked file.
  fs::rename(partial, target, ec);
  if (ec)
    return refuse(fail("Enregistrement impossible de " + target.string() + " : " + ec.message()));
  return target;
}

}  // namespace pawnforge
