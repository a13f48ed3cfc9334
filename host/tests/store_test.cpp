#include "store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "paths.h"
#include "poisonable_mutex.h"
#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

struct StoreTest : ::testing::Test {
  TempDir tmp;
  fs::path folder = tmp.path() / "data" / "com.pawnforge.desktop";
  Store store{[this]() -> Result<fs::path> { return folder; }};
};

TEST_F(StoreTest, KeyRuleDecidesWhatReachesTheDisk) {
  struct Case {
    std::string key;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"pawnforge_settings_v1", true},
      {"a", true},
      {"0_9", true},
      {std::string(64, 'k'), true},
      {std::string(65, 'k'), false},
      {"", false},
      {"Settings", false},
      {"a-b", false},
      {"a.b", false},
      {"..", false},
      {"a/b", false},
      {"a b", false},
      {"cl\xC3\xA9", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(isValidStoreKey(c.key), c.valid);
    auto written = store.write(c.key, "{}");
    auto read = store.read(c.key);
    if (c.valid) {
      EXPECT_TRUE(written.ok());
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(read.value(), std::optional<std::string>("{}"));
    } else {
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.error(), "Clé de stockage invalide");
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error(), "Clé de stockage invalide");
    }
  }
  // Only the valid keys' documents exist, all inside the folder.
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tmp.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(entry.path().parent_path(), folder);
    EXPECT_EQ(entry.path().extension(), ".json");
  }
  EXPECT_EQ(files, 4u);
}

TEST_F(StoreTest, ReadingAbsentKeyGivesNullAndCreatesNothing) {
  auto read = store.read("pawnforge_client_v1");
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read.value().has_value());
  EXPECT_FALSE(fs::exists(tmp.path() / "data"));
}

TEST_F(StoreTest, WritesCreateTheFolderAndReplaceWholeDocuments) {
  ASSERT_TRUE(store.write("pawnforge_settings_v1", R"({"theme":"dark","name":"Zoé ♞"})").ok());
  EXPECT_EQ(store.read("pawnforge_settings_v1").value(),
            std::optional<std::string>(R"({"theme":"dark","name":"Zoé ♞"})"));
  ASSERT_TRUE(store.write("pawnforge_settings_v1", "[]").ok());
  EXPECT_EQ(readFile(folder / "pawnforge_settings_v1.json"), "[]");
  EXPECT_FALSE(fs::exists(folder / "pawnforge_settings_v1.tmp"));
  // Stored text is not checked for JSON, and empty text stays empty text, not "absent".
  ASSERT_TRUE(store.write("pawnforge_settings_v1", "").ok());
  EXPECT_EQ(store.read("pawnforge_settings_v1").value(), std::optional<std::string>(""));
  ASSERT_TRUE(store.write("pawnforge_last_scan_v1", "not json {").ok());
  EXPECT_EQ(store.read("pawnforge_last_scan_v1").value(), std::optional<std::string>("not json {"));
}

TEST_F(StoreTest, FailedWriteKeepsThePreviousDocument) {
  ASSERT_TRUE(store.write("pawnforge_saved_games_v1", "[1,2,3]").ok());
  // A folder where the temporary file must go makes the write fail even for root.
  fs::create_directory(folder / "pawnforge_saved_games_v1.tmp");
  auto written = store.write("pawnforge_saved_games_v1", "[]");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Is a directory");
  EXPECT_EQ(store.read("pawnforge_saved_games_v1").value(), std::optional<std::string>("[1,2,3]"));
  // The lock was released: other keys still write.
  EXPECT_TRUE(store.write("pawnforge_client_v1", "{}").ok());
}

TEST_F(StoreTest, FolderThatCannotBeCreatedIsReportedWithTheSystemText) {
  fs::create_directories(folder.parent_path());
  writeFile(folder, "a file where the folder should be");
  auto written = store.write("pawnforge_client_v1", "{}");
  ASSERT_FALSE(written.ok());
  EXPECT_FALSE(written.error().empty());
}

TEST_F(StoreTest, DocumentThatIsNotUtf8FailsToRead) {
  fs::create_directories(folder);
  for (const std::string bad : {"\xff", "caf\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
    writeFile(folder / "pawnforge_settings_v1.json", "{\"a\":\"" + bad + "\"}");
    auto read = store.read("pawnforge_settings_v1");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "stream did not contain valid UTF-8");
  }
}

TEST_F(StoreTest, UnnamedFolderFailsBothCommands) {
  Store lost([]() -> Result<fs::path> { return fail(kUnknownPath); });
  EXPECT_EQ(lost.read("pawnforge_client_v1").error(), "unknown path");
  EXPECT_EQ(lost.write("pawnforge_client_v1", "{}").error(), "unknown path");
}

TEST_F(StoreTest, ConcurrentWritesAllSucceedAndReadersNeverSeeAMixture) {
  constexpr int kWriters = 6, kRounds = 25;
  constexpr std::size_t kSize = 200000;
  std::atomic<bool> writing{true};
  std::atomic<int> failures{0}, mixed{0};
  std::thread reader([&] {
    while (writing) {
      auto read = store.read("pawnforge_saved_games_v1");
      if (!read.ok()) ++failures;
      if (!read.ok() || !read.value()) continue;
      const std::string& text = *read.value();
      if (text.size() != kSize || text.find_first_not_of(text[0]) != std::string::npos) ++mixed;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string text(kSize, static_cast<char>('a' + w));
      for (int r = 0; r < kRounds; ++r)
        if (!store.write("pawnforge_saved_games_v1", text).ok()) ++failures;
    });
  }
  for (auto& t : writers) t.join();
  writing = false;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mixed, 0);
  const std::string last = readFile(folder / "pawnforge_saved_games_v1.json");
  EXPECT_EQ(last.size(), kSize);
  EXPECT_FALSE(fs::exists(folder / "pawnforge_saved_games_v1.tmp"));
}

TEST(PoisonableMutexTest, HolderThatFailsRefusesEveryLaterHolder) {
  PoisonableMutex mutex;
  ASSERT_TRUE(mutex.lock().ok());  // a normal holder leaves it usable
  ASSERT_TRUE(mutex.lock().ok());
  EXPECT_THROW(
      {
        auto guard = mutex.lock();
        throw std::runtime_error("fault inside");
      },
      std::runtime_error);
  auto again = mutex.lock();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace pawnforge
