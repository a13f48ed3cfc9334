/*
 * Tests the atomic-file helpers: which names isOwnTemporaryName claims, what
 * removeStaleTemporaries sweeps, and how keepAside moves a file to a free suffixed name. The sweep
 * test backdates files with utimensat, so age as well as name decides what goes.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <set>

#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(AtomicFileTest, OnlyThisProgramsTemporaryNamesAreItsOwn) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {".pawnforge-1234-7.tmp", true},
      {"pawnforge_settings_v1.1234-7.tmp", true},  // earlier versions, store folder
      {".pawnforge-1234.tmp", false},
      {".pawnforge-12a4-7.tmp", false},
      {".pawnforge--7.tmp", false},
      {".pawnforge-1234-7.tmp.bak", false},
      {"pawnforge-sauvegarde-1700000000.json", false},
      {"Notes.1234-7.tmp", false},
      {".1234-7.tmp", false},
      {"mes-notes.tmp", false},
  };
  // Two forms are accepted: a hidden .pawnforge-<digits>-<digits>.tmp, and a store key followed by
  // .<digits>-<digits>.tmp. A missing, empty or non-digit number, an extra suffix, any other
  // prefix or a plain .tmp name is refused.
  for (const auto& [name, own] : cases) EXPECT_EQ(isOwnTemporaryName(name), own) << name;
}

// Sets both access and modification times to that many seconds ago; AT_SYMLINK_NOFOLLOW ages a
// symbolic link itself, not its target.
void age(const fs::path& file, std::time_t seconds) {
  const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// What a crash leaves (a hidden temporary file of ours) goes once a day old; anything younger,
// or anything that is not a file of ours, stays.
TEST(AtomicFileTest, StaleTemporaryFilesOfOursAreRemovedAndNothingElse) {
  test::TempDir dir;
  const fs::path f = dir.path();
  const std::set<std::string> removed = {".pawnforge-41-1.tmp", "pawnforge_client_v1.41-2.tmp"};
  for (const auto& name : removed) test::writeFile(f / name, "cut short");
  const std::set<std::string> kept = {".pawnforge-42-1.tmp",  // another copy's write under way
                                      "mes-notes.tmp", ".pawnforge-notes.tmp",
                                      "pawnforge_settings_v1.json", ".pawnforge-43-1.tmp"};
  for (const auto& name : kept) test::writeFile(f / name, "x");
  // The file becomes a directory of the same name, which the sweep must leave even though its name
  // and age match.
  fs::remove(f / ".pawnforge-43-1.tmp");
  fs::create_directory(f / ".pawnforge-43-1.tmp");  // a folder of that name is not ours
  // A symbolic link bearing one of our names and pointing at a kept file also survives the sweep.
  fs::create_symlink(f / "pawnforge_settings_v1.json", f / ".pawnforge-44-1.tmp");
  // Everything except .pawnforge-42-1.tmp is made two days old; that young file, with one of our
  // names, stands for a write still under way and must stay.
  for (const auto& entry : fs::directory_iterator(f))
    if (entry.path().filename() != ".pawnforge-42-1.tmp") age(entry.path(), 2 * 24 * 3600);

  // Only the two old regular files with our names go, and the count returned is 2.
  EXPECT_EQ(removeStaleTemporaries(f, 24h), 2);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(f)) left.insert(entry.path().filename());
  std::set<std::string> expected = kept;
  expected.insert(".pawnforge-44-1.tmp");
  EXPECT_EQ(left, expected);
  // A folder that does not exist gives 0 rather than an error.
  EXPECT_EQ(removeStaleTemporaries(f / "absent", 24h), 0);
}

TEST(AtomicFileTest, KeepAsideNeverReplacesAFile) {
  test::TempDir dir;
  const fs::path file = dir.path() / "library.json";
  test::writeFile(file, "first");
  // The first move takes name plus suffix; when that is taken .2 is appended, so the earlier kept
  // copy is not overwritten; with no source file left the call fails.
  EXPECT_EQ(keepAside(file, ".migrated").value(), dir.path() / "library.json.migrated");
  test::writeFile(file, "second");
  EXPECT_EQ(keepAside(file, ".migrated").value(), dir.path() / "library.json.migrated.2");
  EXPECT_EQ(test::readFile(dir.path() / "library.json.migrated"), "first");
  EXPECT_FALSE(keepAside(file, ".migrated").ok());  // nothing left to move
}

}  // namespace
}  // namespace pawnforge
