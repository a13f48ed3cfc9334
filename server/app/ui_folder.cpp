/*
 * Picks the interface folder. A path given with --ui is taken without any check. Otherwise the
 * first of workDir/ui/dist and the installed folder that holds a regular index.html wins. If
 * neither does, the result is an empty path with a French reason.
 */
#include "app/ui_folder.h"

namespace pf::server {

namespace fs = std::filesystem;

namespace {

bool hasIndex(const fs::path& dir) {
  // The error_code overload makes unreadable paths count as absent instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(dir / "index.html", ec);
}

}  // namespace

UiFolder chooseUiFolder(const std::optional<fs::path>& given, const fs::path& workDir,
                        const fs::path& installed) {
  if (given) return {*given, "option --ui"};
  if (const fs::path local = workDir / "ui" / "dist"; hasIndex(local))
    return {local, "ui/dist du dossier de travail"};
  if (hasIndex(installed)) return {installed, "interface installée"};
  return {{},
          "ni " + (workDir / "ui" / "dist").string() + " ni " + installed.string() +
              " ne contient d'index.html"};
}

}  // namespace pf::server
