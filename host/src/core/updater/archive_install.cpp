/*
 * Installs a release archive over a self-updating folder. tar unpacks the archive into a hidden
 * staging folder beside the install, and checkUnpacked accepts only a single plain pawnforge
 * folder holding an executable program and the marker. swapFolders then moves that folder into
 * place and leaves the old copy at the .previous path. installArchive removes the staging folder
 * on every exit through its done lambda. dropPreviousCopy removes the kept copy later, but only
 * when, as installArchive also requires, it is a real folder carrying the marker.
 */
#include "archive_install.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "run_program.h"

namespace pawnforge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTar = "/bin/tar";

Failure installFailure(const std::string& why) {
  return fail("Installation impossible : " + why);
}

Failure badArchive(const std::string& why) {
  return fail("Installation impossible : archive de mise à jour invalide (" + why + ")");
}

// For /opt/pawnforge, prefix "." and suffix ".update" give /opt/.pawnforge.update, and "" with
// ".previous" gives /opt/pawnforge.previous.
fs::path sibling(const fs::path& dir, const std::string& prefix, const std::string& suffix) {
  return dir.parent_path() / (prefix + dir.filename().string() + suffix);
}

// symlink_status does not follow links, so a link to a folder is not accepted.
bool isPlainDir(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

Result<Done> checkUnpacked(const fs::path& staging) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(staging, ec))
    if (entry.path().filename() != kProgramName)
      return badArchive("élément inattendu " + entry.path().filename().string());
  const fs::path root = staging / kProgramName;
  if (!isPlainDir(root)) return badArchive("dossier pawnforge absent");
  const auto program = fs::symlink_status(root / kProgramName, ec);
  // The program must be a regular file, not a link, with the owner's execute bit set.
  if (program.type() != fs::file_type::regular ||
      (program.permissions() & fs::perms::owner_exec) == fs::perms::none)
    return badArchive("programme pawnforge absent");
  if (fs::symlink_status(root / kArchiveMarker, ec).type() != fs::file_type::regular)
    return badArchive(std::string("marqueur ") + kArchiveMarker + " absent");
  return Done{};
}

// Puts `fresh` at `installDir` and the old copy at `fresh`, in one step where the filesystem
// can swap, else in two renames that are undone on failure.
Result<Done> swapFolders(const fs::path& fresh, const fs::path& installDir,
                         const fs::path& previous) {
  // RENAME_EXCHANGE swaps both names in one step; afterwards `fresh` names the old copy, which is
  // then moved to `previous`.
  if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installDir.c_str(), RENAME_EXCHANGE) == 0) {
    std::error_code ec;
    fs::rename(fresh, previous, ec);  // a failure only leaves the old copy in the staging folder
    return Done{};
  }
  // Only these errors mean the filesystem cannot swap; any other error returns with installDir
  // untouched.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
    return installFailure(systemFailure(errno).text);
  std::error_code ec;
  fs::rename(installDir, previous, ec);
  if (ec) return installFailure(ec.message());
  fs::rename(fresh, installDir, ec);
  // The old copy is put back so that installDir is not left missing.
  if (ec) {
    std::error_code undo;
    fs::rename(previous, installDir, undo);
    return installFailure(ec.message());
  }
  return Done{};
}

}  // namespace

bool isArchiveInstall(const fs::path& installDir) {
  std::error_code ec;
  return fs::is_regular_file(installDir / kArchiveMarker, ec);
}

fs::path stagingFolder(const fs::path& installDir) {
  return sibling(installDir, ".", ".update");
}

fs::path previousCopy(const fs::path& installDir) {
  return sibling(installDir, "", ".previous");
}

Result<Done> installArchive(const fs::path& archive, const fs::path& installDir) {
  if (!isArchiveInstall(installDir))
    return installFailure("cette copie est mise à jour par le système, pas par elle-même");
  const fs::path staging = stagingFolder(installDir);
  const fs::path previous = previousCopy(installDir);
  std::error_code ec;
  // A kept copy from an earlier update that never started is replaced; anything else of the
  // user's under that name is left alone.
  if (fs::exists(fs::symlink_status(previous, ec))) {
    if (!isPlainDir(previous) || !isArchiveInstall(previous))
      return installFailure(previous.string() + " existe déjà");
    fs::remove_all(previous, ec);
    if (ec) return installFailure(ec.message());
  }
  // Leftovers of an interrupted install are cleared; only create_directory's error is checked.
  fs::remove_all(staging, ec);
  fs::create_directory(staging, ec);
  if (ec) return installFailure(staging.string() + " : " + ec.message());

  auto done = [&](Result<Done> result) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return result;
  };
  auto unpacked =
      runProgram({kTar, "-xzf", archive.string(), "-C", staging.string(), "--no-same-owner"});
  if (!unpacked) return done(installFailure(unpacked.error()));
  if (auto checked = checkUnpacked(staging); !checked) return done(checked);
  return done(swapFolders(staging / kProgramName, installDir, previous));
}

void dropPreviousCopy(const fs::path& installDir) {
  std::error_code ec;
  const fs::path previous = previousCopy(installDir);
  if (isPlainDir(previous) && isArchiveInstall(previous)) fs::remove_all(previous, ec);
  fs::remove_all(stagingFolder(installDir), ec);
}

}  // namespace pawnforge
