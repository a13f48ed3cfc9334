/*
 * Tests BackupWriter in a temporary folder. The fixture injects a documents-folder function and a
 * clock that returns the mutable now, so backup names, which embed the seconds, are predictable.
 * The tests cover writes cut short by a file-size limit, concurrent exports racing for one name,
 * numbering and pruning of automatic backups, a clock set back, and the error texts of failing
 * folder and clock functions. Backups land under Docs/PawnForge/Sauvegardes, and names() lists
 * that folder so each test can check that nothing extra is left.
 */
#include "backup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <thread>
#include <vector>

#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

struct BackupFolderTest : ::testing::Test {
  test::TempDir tmp;
  // Seconds returned by the clock lambda; tests change it between calls to steer the file name.
  std::int64_t now = 1700000000;
  // Both lambdas capture this, so they read tmp and now at each call; those members are declared
  // first and are therefore built before backup.
  BackupWriter backup{[this]() -> Result<fs::path> { return tmp.path() / "Docs"; },
                      [this]() -> Result<std::int64_t> { return now; }};
  fs::path folder() const { return tmp.path() / "Docs" / "PawnForge" / "Sauvegardes"; }

  // directory_iterator throws when the folder is absent, so this is only called after an export
  // has created it.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder()))
      found.insert(entry.path().filename().string());
    return found;
  }
};

// Lowers the largest file this process may write, as a full disk would stop a write part-way.
class FileSizeLimit {
 public:
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignored, the
  // write fails with an error instead, which the export must report.
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // one back.
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the saved limit and the previous SIGXFSZ disposition, so later tests write normally.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(BackupFolderTest, AWriteCutShortLeavesNoFileAndKeepsTheOldOne) {
  auto first = backup.exportBackup("la sauvegarde d'avant");
  ASSERT_TRUE(first.ok()) << first.error();
  const std::string big(256 * 1024, 'x');
  {
    // 64 KiB lets the 256 KiB text start writing and then stop part-way, for the manual and the
    // automatic name alike.
    FileSizeLimit limit(64 * 1024);
    auto cut = backup.exportBackup(big);
    ASSERT_FALSE(cut.ok());
    EXPECT_FALSE(cut.error().empty());
    auto cutAuto = backup.exportAutomatic(big);
    ASSERT_FALSE(cutAuto.ok());
  }
  // Same second, same name: the earlier file is intact, and no temporary file is left over.
  EXPECT_EQ(test::readFile(first.value()), "la sauvegarde d'avant");
  // now did not change, so the cut export aimed at the first one's name; a single entry shows the
  // failure neither replaced it nor left a temporary file.
  EXPECT_EQ(names(), std::set<std::string>{"pawnforge-sauvegarde-1700000000.json"});
}

TEST_F(BackupFolderTest, ExportsRacingInOneSecondLeaveOneWholeFile) {
  std::vector<std::string> texts;
  // Six 1 MiB texts, each of one repeated letter, are exported at the same second and so race for
  // one name; a mixed file would hold more than one letter.
  for (char c : std::string("abcdef")) texts.emplace_back(1024 * 1024, c);
  std::vector<std::thread> threads;
  // Each slot starts as a failure, so a thread that never ran would show as not ok.
  std::vector<Result<std::string>> results(texts.size(), fail("not run"));
  for (std::size_t i = 0; i < texts.size(); ++i)
    threads.emplace_back([&, i] { results[i] = backup.exportBackup(texts[i]); });
  for (auto& t : threads) t.join();
  const fs::path expected = folder() / "pawnforge-sauvegarde-1700000000.json";
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), expected.string());
  }
  const std::string kept = test::readFile(expected);
  // The kept file must equal one whole text.
  EXPECT_NE(std::find(texts.begin(), texts.end(), kept), texts.end()) << "a mixture was kept";
  EXPECT_EQ(names(), std::set<std::string>{expected.filename().string()});
}

TEST_F(BackupFolderTest, AutomaticBackupsNeverReplaceAFileAndOnlyTheNewestStay) {
  ASSERT_TRUE(backup.exportBackup("manuelle").ok());
  // These carry the automatic prefix but no valid number, so they are not treated as automatic
  // backups and survive pruning.
  test::writeFile(folder() / "pawnforge-sauvegarde-auto-notes.json", "pas une sauvegarde");
  test::writeFile(folder() / "pawnforge-sauvegarde-auto-12x.json", "pas une sauvegarde");

  struct Case {
    std::int64_t seconds;
    std::string name;
  };
  // Within one second the names count up; -10 sorts after -9 as a number.
  const std::vector<Case> cases = {
      {1700000000, "pawnforge-sauvegarde-auto-1700000000.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-2.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-3.json"},
      {1699999999, "pawnforge-sauvegarde-auto-1699999999.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-4.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-5.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-6.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-7.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-8.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-9.json"},
      {1700000000, "pawnforge-sauvegarde-auto-1700000000-10.json"},
  };
  // The clock is set before each export; repeats of one second get -2, -3 and so on, while
  // 1699999999 gets its own plain name.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    now = cases[i].seconds;
    auto path = backup.exportAutomatic("copie " + std::to_string(i));
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(path.value(), (folder() / cases[i].name).string());
    EXPECT_EQ(test::readFile(path.value()), "copie " + std::to_string(i));
  }
  // Of eleven automatic exports only the five with the highest second and number stay, -6 to -10,
  // since -10 sorts after -9 as a number; the earlier second and lower numbers go, while the
  // manual backup and non-matching names stay.
  EXPECT_EQ(names(), (std::set<std::string>{
                         "pawnforge-sauvegarde-1700000000.json",
                         "pawnforge-sauvegarde-auto-notes.json",
                         "pawnforge-sauvegarde-auto-12x.json",
                         "pawnforge-sauvegarde-auto-1700000000-6.json",
                         "pawnforge-sauvegarde-auto-1700000000-7.json",
                         "pawnforge-sauvegarde-auto-1700000000-8.json",
                         "pawnforge-sauvegarde-auto-1700000000-9.json",
                         "pawnforge-sauvegarde-auto-1700000000-10.json",
                     }));
  EXPECT_EQ(test::readFile(folder() / "pawnforge-sauvegarde-1700000000.json"), "manuelle");
}

TEST_F(BackupFolderTest, TheNewestAutomaticBackupStaysWhenTheClockWentBack) {
  // Fills the quota with automatic backups dated later than the clock will read next.
  for (int i = 0; i < BackupWriter::kAutomaticKept; ++i) {
    now = 1800000000 + i;
    ASSERT_TRUE(backup.exportAutomatic("futur").ok());
  }
  // The clock goes back, so the new backup's name orders oldest; it must still survive with its
  // text, while the folder stays at kAutomaticKept files.
  now = 1700000000;
  auto path = backup.exportAutomatic("maintenant");
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(test::readFile(path.value()), "maintenant");
  EXPECT_EQ(names().size(), static_cast<std::size_t>(BackupWriter::kAutomaticKept));
}

TEST_F(BackupFolderTest, FailuresCarryTheirTexts) {
  // The folder function's failure text reaches the caller unchanged.
  BackupWriter lost([]() -> Result<fs::path> { return fail("unknown path"); },
                    BackupWriter::systemClock());
  EXPECT_EQ(lost.exportAutomatic("x").error(), "unknown path");

  BackupWriter early([this]() -> Result<fs::path> { return tmp.path() / "Docs"; },
                     []() -> Result<std::int64_t> { return fail("horloge avant 1970"); });
  EXPECT_EQ(early.exportBackup("x").error(), "horloge avant 1970");
  EXPECT_EQ(early.exportAutomatic("x").error(), "horloge avant 1970");

  // A file where the backup folder should be.
  fs::create_directories(tmp.path() / "Blocked");
  // A regular file named PawnForge blocks creating the backup folder; the export fails with a
  // message and leaves that file's contents untouched.
  test::writeFile(tmp.path() / "Blocked" / "PawnForge", "pas un dossier");
  BackupWriter blocked([this]() -> Result<fs::path> { return tmp.path() / "Blocked"; },
                       BackupWriter::systemClock());
  auto refused = blocked.exportAutomatic("x");
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
  EXPECT_EQ(test::readFile(tmp.path() / "Blocked" / "PawnForge"), "pas un dossier");
}

}  // namespace
}  // namespace pawnforge
