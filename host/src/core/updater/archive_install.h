#pragma once

#include <filesystem>

#include "result.h"

namespace pawnforge {

// An archive install is the folder unpacked from pawnforge-{version}-linux-x86_64.tar.gz: the
// program, its engine launcher and this marker. Only such a folder updates itself; a copy
// installed by the Debian package (or run from a build folder) has no marker.
inline constexpr const char* kArchiveMarker = ".pawnforge-archive";
inline constexpr const char* kProgramName = "pawnforge";

bool isArchiveInstall(const std::filesystem::path& installDir);

// Beside the install: where a release is unpacked, and where the replaced copy is kept.
std::filesystem::path stagingFolder(const std::filesystem::path& installDir);
std::filesystem::path previousCopy(const std::filesystem::path& installDir);

// Unpacks a verified release archive beside `installDir`, checks what it holds, then swaps the
// two folders in one rename. The replaced copy stays at previousCopy(installDir) until the new
// program has started once. `installDir` is left as it was on any failure.
Result<Done> installArchive(const std::filesystem::path& archive,
                            const std::filesystem::path& installDir);

// Called by a program that has started: the copy it replaced is no longer needed.
void dropPreviousCopy(const std::filesystem::path& installDir);

}  // namespace pawnforge
