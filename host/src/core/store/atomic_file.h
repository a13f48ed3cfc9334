#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// Whole-or-nothing files for the store and the backups. A text first goes to a hidden temporary
// file of its own in the target's folder, ".pawnforge-{pid}-{n}.tmp", created exclusively (two
// writers, even in two processes, never share one), written, flushed to the disk; only then is
// it renamed, and the folder flushed. A crash leaves the old file or the new one, never a part.

// The temporary file holding `contents`, flushed; removed again when any step fails.
Result<std::filesystem::path> writeTemporary(const std::filesystem::path& folder,
                                             std::string_view contents);

// Makes a finished rename survive a power cut; a file system that refuses changes nothing.
void syncFolder(const std::filesystem::path& folder);

// `contents` as `target`, replacing any file of that name.
Result<Done> replaceFile(const std::filesystem::path& target, std::string_view contents);

// `contents` under the first name `nameFor(1)`, `nameFor(2)`, … that no file has yet, never
// replacing one. Returns the path written.
Result<std::filesystem::path> createFile(const std::filesystem::path& folder,
                                         const std::function<std::string(unsigned)>& nameFor,
                                         unsigned firstNumber, std::string_view contents);

// Renames `file` to "{file}{suffix}" (or "{file}{suffix}.2", … when taken), never replacing
// anything.
Result<std::filesystem::path> keepAside(const std::filesystem::path& file, std::string_view suffix);

// Whether `name` is one of this program's temporary files: ".pawnforge-{pid}-{n}.tmp", or
// "{key}.{pid}-{n}.tmp" as earlier versions named them in the store folder.
bool isOwnTemporaryName(std::string_view name);

// Removes the temporary files a crash left in `folder` (isOwnTemporaryName, regular files only)
// last changed more than `age` ago; returns how many went.
int removeStaleTemporaries(const std::filesystem::path& folder, std::chrono::seconds age);

}  // namespace pawnforge
