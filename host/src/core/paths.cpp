/*
 * Resolves per-user folders from an environment lookup that can be swapped out, following XDG
 * rules. An XDG variable counts only when it holds an absolute path; otherwise a fixed subfolder
 * of the home directory is used. The home comes from HOME or the password database, and the store,
 * cache and web-data folders are built on it, with any failure passed up unchanged. The documents
 * folder is read from user-dirs.dirs, and the engine is found beside the executable through its
 * link.
 */
#include "paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "app_info.h"
#include "files.h"

namespace pawnforge {

namespace fs = std::filesystem;

EnvLookup processEnv() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

namespace {

std::optional<fs::path> absoluteVar(const EnvLookup& env, const char* name) {
  auto value = env(name);
  // Empty or relative values are ignored. A relative HOME, for example, falls through to the
  // password database.
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return fs::path(*value);
}

// Undoes the shell quoting that xdg-user-dirs writes: surrounding quotes and backslash escapes.
std::string unquote(std::string_view raw) {
  // The value "\"$HOME/My Docs\"" becomes $HOME/My Docs. A backslash keeps the next character
  // literally, and a lone trailing backslash is kept as it is.
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
    raw = raw.substr(1, raw.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

}  // namespace

Result<fs::path> homeDir(const EnvLookup& env) {
  if (auto home = absoluteVar(env, "HOME")) return *home;
  // The buffer size is fixed. An entry that needs more makes getpwuid_r fail, and the result is
  // kUnknownPath.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return fs::path(found->pw_dir);
  return fail(kUnknownPath);
}

Result<fs::path> dataHome(const EnvLookup& env) {
  if (auto dir = absoluteVar(env, "XDG_DATA_HOME")) return *dir;
  auto home = homeDir(env);
  if (!home) return home.failure();
  return home.value() / ".local" / "share";
}

Result<fs::path> storeFolder(const EnvLookup& env) {
  auto base = dataHome(env);
  if (!base) return base.failure();
  return base.value() / kIdentifier;
}

Result<fs::path> cacheHome(const EnvLookup& env) {
  if (auto dir = absoluteVar(env, "XDG_CACHE_HOME")) return *dir;
  auto home = homeDir(env);
  if (!home) return home.failure();
  return home.value() / ".cache";
}

Result<fs::path> cacheFolder(const EnvLookup& env) {
  auto cache = cacheHome(env);
  if (!cache) return cache.failure();
  return cache.value() / kIdentifier;
}

Result<WebDataFolders> webDataFolders(const EnvLookup& env) {
  auto store = storeFolder(env);
  if (!store) return store.failure();
  auto cache = cacheFolder(env);
  if (!cache) return cache.failure();
  return WebDataFolders{store.value() / "webkit", cache.value()};
}

std::optional<fs::path> parseUserDirs(std::string_view text, std::string_view name,
                                      const fs::path& home) {
  std::optional<fs::path> found;
  std::istringstream lines{std::string(text)};
  // found is reassigned on each matching line, so a later valid line overrides an earlier one. A
  // value in any other form leaves the earlier one in place.
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::string_view view(line);
    view.remove_prefix(start);
    // The '=' must follow the name directly, so XDG_DOCUMENTS_DIRX=... does not match.
    if (!view.starts_with(name) || view.size() <= name.size() || view[name.size()] != '=') continue;
    std::string value = unquote(view.substr(name.size() + 1));
    if (value == "$HOME") {
      found = home;
    } else if (value.starts_with("$HOME/")) {
      // "$HOME/Docs" becomes home / "Docs".
      found = home / value.substr(6);
    } else if (value.starts_with("/")) {
      found = fs::path(value);
    }
  }
  return found;
}

Result<fs::path> documentsDir(const EnvLookup& env) {
  auto home = homeDir(env);
  if (!home) return home.failure();
  fs::path config = home.value() / ".config";
  if (auto dir = absoluteVar(env, "XDG_CONFIG_HOME")) config = *dir;
  // A missing or unreadable file falls back silently to ~/Documents.
  if (auto text = readWholeFile(config / "user-dirs.dirs")) {
    if (auto dir = parseUserDirs(text.value(), "XDG_DOCUMENTS_DIR", home.value())) return *dir;
  }
  return home.value() / "Documents";
}

Result<fs::path> executableDir(const fs::path& selfLink) {
  std::error_code ec;
  fs::path exe = fs::read_symlink(selfLink, ec);
  if (ec) return fail(ec.message());
  return exe.parent_path();
}

Result<fs::path> enginePath(const fs::path& selfLink) {
  auto dir = executableDir(selfLink);
  if (!dir) return dir.failure();
  return dir.value() / "stockfish";
}

}  // namespace pawnforge
