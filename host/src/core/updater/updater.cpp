/*
 * Drives updates in three steps. check stores a newer release as the single current offer under a
 * numbered handle. download fetches and verifies that offer's archive into the cache and records
 * it under a fresh handle. install verifies the file again and unpacks it into the install folder.
 * Offer and download handles come from one counter, so they never collide. mutex_ guards the
 * shared state and is released during network work, but keepOffer deletes files while it is held.
 */
#include "updater.h"

#include <system_error>

#include "archive_install.h"
#include "minisign.h"
#include "release_check.h"
#include "release_download.h"

namespace pawnforge {

namespace fs = std::filesystem;
using nlohmann::json;

Updater::Updater(UpdaterSettings settings) : settings_(std::move(settings)) {
  std::error_code ec;
  // Resolves the folder when possible; on error the given path is kept unchanged.
  const fs::path canonical = fs::weakly_canonical(settings_.installDir, ec);
  if (!ec) settings_.installDir = canonical;
}

bool Updater::selfUpdating() const {
  return isArchiveInstall(settings_.installDir);
}

Result<json> Updater::check(std::chrono::milliseconds limit) {
  if (!selfUpdating()) return json(nullptr);
  // The key is parsed only so a bad setting fails before any network work; the parsed value is not
  // used here.
  if (auto key = parsePublicKey(settings_.publicKey); !key) return key.failure();
  HttpsOptions options = settings_.https;
  options.totalLimit = limit;
  auto found = checkForRelease(settings_.endpoint, settings_.currentVersion, options);
  if (!found) return found.failure();
  // No newer release yields null, the same answer a copy that does not update itself gets.
  if (!found.value()) return json(nullptr);
  const Release& release = *found.value();
  std::lock_guard lock(mutex_);
  const std::uint32_t handle = keepOffer(release);
  json offer{{"handle", handle},
             {"version", release.version},
             {"currentVersion", settings_.currentVersion}};
  if (release.notes) offer["body"] = *release.notes;
  if (release.date) offer["date"] = *release.date;
  return offer;
}

std::uint32_t Updater::keepOffer(const Release& release) {
  // For the same release the handle is unchanged, so downloads already made for it stay
  // installable.
  if (offer_ && offer_->release == release) return offer_->handle;
  offer_ = Offer{nextHandle_++, release};
  // Downloads of the offer replaced can never be installed: their files go too.
  for (auto it = downloads_.begin(); it != downloads_.end();) {
    std::error_code ec;
    fs::remove(it->second.file, ec);
    it = downloads_.erase(it);
  }
  return offer_->handle;
}

Result<Release> Updater::offer(std::uint32_t handle) {
  std::lock_guard lock(mutex_);
  if (!offer_ || offer_->handle != handle) return fail("Offre de mise à jour inconnue");
  return offer_->release;
}

Result<std::uint32_t> Updater::download(std::uint32_t handle, const ProgressSink& progress) {
  auto release = offer(handle);
  if (!release) return release.failure();
  auto key = parsePublicKey(settings_.publicKey);
  if (!key) return key.failure();
  auto folder = settings_.cacheFolder();
  if (!folder) return fail("Dossier de cache introuvable : " + folder.error());
  {
    std::lock_guard lock(mutex_);
    // Only one download runs at a time. The flag is set under the lock, and FlagReset clears it on
    // every return below.
    if (downloading_) return fail("Un téléchargement de mise à jour est déjà en cours");
    downloading_ = true;
  }
  struct FlagReset {
    Updater& updater;
    ~FlagReset() {
      std::lock_guard lock(updater.mutex_);
      updater.downloading_ = false;
    }
  } reset{*this};
  ProgressBatcher batcher(progress);
  DownloadEvents events{[&](std::optional<std::uint64_t> length) { batcher.started(length); },
                        [&](std::size_t bytes) { batcher.received(bytes); }};
  HttpsOptions options = settings_.https;
  options.totalLimit = std::chrono::milliseconds(0);  // a large file on a slow line may take long
  auto file = downloadRelease(release.value(), key.value(), folder.value(), options, events);
  if (!file) return file.failure();
  batcher.finished();
  std::lock_guard lock(mutex_);
  // Download ids come from the same counter as offer handles.
  const std::uint32_t id = nextHandle_++;
  downloads_[id] = Download{handle, file.value()};
  return id;
}

Result<Done> Updater::install(std::uint32_t handle, std::uint32_t download) {
  auto release = offer(handle);
  if (!release) return release.failure();
  fs::path file;
  {
    std::lock_guard lock(mutex_);
    const auto found = downloads_.find(download);
    if (found == downloads_.end() || found->second.offer != handle)
      return fail("Téléchargement de mise à jour inconnu pour cette offre");
    file = found->second.file;
  }
  auto key = parsePublicKey(settings_.publicKey);
  if (!key) return key.failure();
  std::lock_guard installing(installing_);
  // Checked again: the file waited in a folder other programs of the user can write to.
  auto verified = verifyRelease(file, release.value(), key.value());
  // A failed verification is returned as it is, without installing. Either way the file is deleted
  // and its entry dropped, so each download is installed at most once.
  auto installed = verified ? installArchive(file, settings_.installDir) : verified;
  std::error_code ec;
  fs::remove(file, ec);
  std::lock_guard lock(mutex_);
  downloads_.erase(download);
  return installed;
}

fs::path Updater::program() const {
  return settings_.installDir / kProgramName;
}

void Updater::confirmStarted() {
  // Only archive installs have a previous copy to drop.
  if (selfUpdating()) dropPreviousCopy(settings_.installDir);
}

}  // namespace pawnforge
