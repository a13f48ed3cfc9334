#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

inline constexpr const char* kUnknownPath = "unknown path";

// Reads one environment variable; tests hand in their own table.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

EnvLookup processEnv();

// $HOME, or the password database when HOME is unset.
Result<std::filesystem::path> homeDir(const EnvLookup& env);

// $XDG_DATA_HOME when absolute, else ~/.local/share.
Result<std::filesystem::path> dataHome(const EnvLookup& env);

// The store folder: the data home joined with the application identifier.
Result<std::filesystem::path> storeFolder(const EnvLookup& env);

// $XDG_CACHE_HOME when absolute, else ~/.cache.
Result<std::filesystem::path> cacheHome(const EnvLookup& env);

// The program's cache folder, {cache home}/com.pawnforge.desktop: the web view's caches and
// downloaded updates.
Result<std::filesystem::path> cacheFolder(const EnvLookup& env);

// Where the web view keeps its own files (local storage, caches): under the program's own
// folders, never a folder named after the executable.
struct WebDataFolders {
  std::filesystem::path data;   // {store folder}/webkit
  std::filesystem::path cache;  // the cache folder
};
Result<WebDataFolders> webDataFolders(const EnvLookup& env);

// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents.
Result<std::filesystem::path> documentsDir(const EnvLookup& env);

// The value of `name` in a user-dirs.dirs text ("$HOME/..." or an absolute path), if set.
std::optional<std::filesystem::path> parseUserDirs(std::string_view text, std::string_view name,
                                                   const std::filesystem::path& home);

// Folder of the running executable, read from `selfLink`; the system's error when it cannot.
Result<std::filesystem::path> executableDir(
    const std::filesystem::path& selfLink = "/proc/self/exe");

// The engine beside the executable: "{executable folder}/stockfish".
Result<std::filesystem::path> enginePath(const std::filesystem::path& selfLink = "/proc/self/exe");

}  // namespace pawnforge
