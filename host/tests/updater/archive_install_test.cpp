/*
 * Tests installArchive, which swaps an install folder for the one unpacked from a release archive
 * and keeps the old folder beside it as the previous copy until dropPreviousCopy removes it. Each
 * test starts from an archive install of 0.5.1 holding a user file, so the version file tells the
 * old and new copies apart. Refused archives, a copy without the archive marker and a user's
 * folder already under the previous copy's name must all leave the install and its neighbours as
 * they were.
 */
#include "archive_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "fixtures.h"
#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// The version file holds the version and a newline, as the expectations show.
std::string versionIn(const fs::path& dir) {
  return test::readFile(dir / "version");
}

class ArchiveInstallTest : public ::testing::Test {
 protected:
  // Members are set in declaration order (tmp, apps, install), so tmp exists before apps is built
  // from it, and apps before install.
  ArchiveInstallTest() : apps(tmp.path() / "apps"), install(apps / "pawnforge") {
    test::makeInstallTree(apps, "0.5.1");
    test::writeFile(install / "user-note.txt", "kept with the old copy");
  }

  // Everything beside the install folder, by name.
  std::vector<std::string> besideInstall() const {
    std::vector<std::string> names;
    // Sorted so the comparisons do not depend on the order the directory lists its entries.
    for (const auto& entry : fs::directory_iterator(apps)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir tmp;
  fs::path apps;
  fs::path install;
};

TEST_F(ArchiveInstallTest, SwapsFoldersAndKeepsThePreviousCopyUntilTheNewOneStarted) {
  const fs::path archive = test::makeReleaseArchive(tmp.path() / "cache", "0.6.0");
  auto installed = installArchive(archive, install);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(versionIn(install), "0.6.0\n");
  EXPECT_TRUE(isArchiveInstall(install));
  EXPECT_EQ(versionIn(previousCopy(install)), "0.5.1\n");
  // The user's file goes with the old copy; the new copy comes only from the archive.
  EXPECT_TRUE(fs::exists(previousCopy(install) / "user-note.txt"));
  // Nothing else is left beside the install, such as a folder the archive was unpacked into.
  EXPECT_EQ(besideInstall(), (std::vector<std::string>{"pawnforge", "pawnforge.previous"}));

  dropPreviousCopy(install);
  EXPECT_EQ(besideInstall(), (std::vector<std::string>{"pawnforge"}));
  EXPECT_EQ(versionIn(install), "0.6.0\n");
}

TEST_F(ArchiveInstallTest, AnUnstartedEarlierUpdateIsReplaced) {
  ASSERT_TRUE(installArchive(test::makeReleaseArchive(tmp.path() / "a", "0.6.0"), install));
  ASSERT_TRUE(installArchive(test::makeReleaseArchive(tmp.path() / "b", "0.7.0"), install));
  EXPECT_EQ(versionIn(install), "0.7.0\n");
  // The untouched previous copy (0.5.1) is discarded, and the 0.6.0 install becomes the previous
  // copy.
  EXPECT_EQ(versionIn(previousCopy(install)), "0.6.0\n");
}

TEST_F(ArchiveInstallTest, ArchivesWithoutAUsableProgramAreRefusedAndNothingMoves) {
  test::TempDir stage;
  struct Case {
    const char* what;
    std::function<void(const fs::path& root)> spoil;  // applied to an unpacked 0.6.0 tree
    const char* error;
  };
  // Each case spoils one part of a valid tree, and its expected error names that part.
  const Case cases[] = {
      {"no program", [](const fs::path& r) { fs::remove(r / "pawnforge" / "pawnforge"); },
       "programme pawnforge absent"},
      {"program not executable",
       [](const fs::path& r) {
         // Owner read only: the file is there but cannot be run, which is reported the same as a
         // missing program.
         fs::permissions(r / "pawnforge" / "pawnforge", fs::perms::owner_read);
       },
       "programme pawnforge absent"},
      {"program is a link",
       [](const fs::path& r) {
         fs::remove(r / "pawnforge" / "pawnforge");
         // Even a link to a working program is refused, with the same message as a missing
         // program.
         fs::create_symlink("/bin/sh", r / "pawnforge" / "pawnforge");
       },
       "programme pawnforge absent"},
      {"no marker", [](const fs::path& r) { fs::remove(r / "pawnforge" / ".pawnforge-archive"); },
       "marqueur .pawnforge-archive absent"},
      {"extra top folder", [](const fs::path& r) { fs::create_directory(r / "other"); },
       "élément inattendu other"},
      {"wrong top folder",
       [](const fs::path& r) { fs::rename(r / "pawnforge", r / "pawnforge-0.6.0"); },
       "élément inattendu pawnforge-0.6.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = stage.path() / c.what;
    test::makeInstallTree(root, "0.6.0");
    c.spoil(root);
    const fs::path archive = stage.path() / (std::string(c.what) + ".tar.gz");
    std::vector<std::string> args{"/bin/tar", "-czf", archive.string(), "-C", root.string()};
    // The archive's members are the tree's top-level names, so an extra or renamed top folder
    // really ends up in the archive.
    for (const auto& entry : fs::directory_iterator(root)) args.push_back(entry.path().filename());
    test::runOrThrow(args);

    auto installed = installArchive(archive, install);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find("archive de mise à jour invalide"), std::string::npos);
    EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
    EXPECT_EQ(versionIn(install), "0.5.1\n");
    // Nothing moved: the old version is still installed and no previous copy was made.
    EXPECT_EQ(besideInstall(), (std::vector<std::string>{"pawnforge"}));
  }

  const fs::path notGzip = stage.path() / "not-gzip.tar.gz";
  test::writeFile(notGzip, "plain text");
  auto installed = installArchive(notGzip, install);
  ASSERT_FALSE(installed);
  // A file tar cannot unpack fails at extraction, with a different message from a refused tree.
  EXPECT_NE(installed.error().find("Installation impossible : /bin/tar a échoué"),
            std::string::npos)
      << installed.error();
  EXPECT_EQ(besideInstall(), (std::vector<std::string>{"pawnforge"}));
}

TEST_F(ArchiveInstallTest, OnlyAnArchiveInstallUpdatesItselfAndUserFoldersAreLeftAlone) {
  const fs::path archive = test::makeReleaseArchive(tmp.path() / "cache", "0.6.0");

  // A copy without the marker (the Debian package's, a build folder) is not replaced.
  fs::remove(install / ".pawnforge-archive");
  EXPECT_FALSE(isArchiveInstall(install));
  auto refused = installArchive(archive, install);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("mise à jour par le système"), std::string::npos);
  // The marker is put back so the next refusal comes only from the folder under the previous
  // copy's name.
  test::writeFile(install / ".pawnforge-archive", "");

  // Something of the user's under the name the previous copy would take.
  fs::create_directory(previousCopy(install));
  test::writeFile(previousCopy(install) / "notes.txt", "mine");
  refused = installArchive(archive, install);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("existe déjà"), std::string::npos);
  dropPreviousCopy(install);
  // dropPreviousCopy leaves the user's folder alone, since the install never created it.
  EXPECT_EQ(test::readFile(previousCopy(install) / "notes.txt"), "mine");
  EXPECT_EQ(versionIn(install), "0.5.1\n");
}

}  // namespace
}  // namespace pawnforge
