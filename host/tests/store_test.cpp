/*
 * Tests Store, which keeps one .json document per key in a folder that a callback names, and
 * PoisonableMutex. The fixture points the store at a nested folder that does not exist yet, so
 * tests can check that reads create nothing and that writes create the folder. Cases cover the key
 * rule, whole-document replacement, failures that must keep the old document and leave no stray
 * files, the UTF-8 check on read, and writers in threads and in separate processes whose readers
 * must never see a partly written document.
 */
#include "store.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include "paths.h"
#include "poisonable_mutex.h"
#include "test_support.h"

// environ is handed to posix_spawn so that the writer process inherits this process's environment.
extern char** environ;

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Every file in `folder` that is not a document: what failed or unfinished writes left behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  // Folders count too, which is why a folder named like a temporary file shows up in the list.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() != ".json") names.push_back(entry.path().filename().string());
  return names;
}

// Each test gets a fresh TempDir; the store's folder lies two levels below it and is not created
// here, so a test can observe its absence or put something in its way first.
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
  // Keys from 1 to 64 characters of lowercase letters, digits and underscores pass; 65 characters,
  // empty, capitals, punctuation, path parts, spaces, non-ASCII bytes and an embedded NUL all
  // fail.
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
    // Write and read are both tried for every key, so each command must refuse a bad key on its
    // own, not only isValidStoreKey.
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
  // Walks the whole temp dir, so a key such as .. or a/b that wrote outside the folder would be
  // caught here.
  for (const auto& entry : fs::recursive_directory_iterator(tmp.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(entry.path().parent_path(), folder);
    EXPECT_EQ(entry.path().extension(), ".json");
  }
  // The table has four valid keys, each written once, so exactly four documents.
  EXPECT_EQ(files, 4u);
}

TEST_F(StoreTest, ReadingAbsentKeyGivesNullAndCreatesNothing) {
  auto read = store.read("pawnforge_client_v1");
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read.value().has_value());
  // Not even the parent data folder may exist after reading a missing key.
  EXPECT_FALSE(fs::exists(tmp.path() / "data"));
}

TEST_F(StoreTest, WritesCreateTheFolderAndReplaceWholeDocuments) {
  // Non-ASCII text must come back byte for byte.
  ASSERT_TRUE(store.write("pawnforge_settings_v1", R"({"theme":"dark","name":"Zoé ♞"})").ok());
  EXPECT_EQ(store.read("pawnforge_settings_v1").value(),
            std::optional<std::string>(R"({"theme":"dark","name":"Zoé ♞"})"));
  ASSERT_TRUE(store.write("pawnforge_settings_v1", "[]").ok());
  EXPECT_EQ(readFile(folder / "pawnforge_settings_v1.json"), "[]");
  // No temporary file is left after a successful replace.
  EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
  // Stored text is not checked for JSON, and empty text stays empty text, not "absent".
  ASSERT_TRUE(store.write("pawnforge_settings_v1", "").ok());
  EXPECT_EQ(store.read("pawnforge_settings_v1").value(), std::optional<std::string>(""));
  ASSERT_TRUE(store.write("pawnforge_last_scan_v1", "not json {").ok());
  EXPECT_EQ(store.read("pawnforge_last_scan_v1").value(), std::optional<std::string>("not json {"));
}

// Files may grow to `bytes` at most while it lives; a larger write fails with EFBIG, for root too.
class FileSizeLimit {
 public:
  // Lowers only the soft limit and keeps the hard one, so the destructor can raise it back.
  // SIGXFSZ is ignored because its default action ends the process; with it ignored, the oversized
  // write fails with EFBIG instead.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

// The first document is written before the limit is set, so only the replacement meets it.
TEST_F(StoreTest, FailedWriteKeepsThePreviousDocumentAndLeavesNothingBehind) {
  ASSERT_TRUE(store.write("pawnforge_settings_v1", "[1,2,3]").ok());
  // A folder named like an old temporary file is in nobody's way.
  fs::create_directory(folder / "pawnforge_settings_v1.tmp");
  {
    // A limit of 4 bytes: "[4,5,6]" needs 7, so the write fails, and "File too large" is the
    // system's text for EFBIG.
    FileSizeLimit limit(4);
    auto written = store.write("pawnforge_settings_v1", "[4,5,6]");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "File too large");
  }
  EXPECT_EQ(store.read("pawnforge_settings_v1").value(), std::optional<std::string>("[1,2,3]"));
  // Only the folder made above remains, so the failed write removed whatever it had started.
  EXPECT_EQ(leftovers(folder), std::vector<std::string>{"pawnforge_settings_v1.tmp"});
  // The lock was released: the same key writes again.
  EXPECT_TRUE(store.write("pawnforge_settings_v1", "[]").ok());
  EXPECT_EQ(store.read("pawnforge_settings_v1").value(), std::optional<std::string>("[]"));
}

// Only a missing file is "no document": one that cannot be read is an error the page shows, so
// that it never writes defaults over a document it could not read.
TEST_F(StoreTest, OnlyAMissingFileIsAnAbsentDocument) {
  fs::create_directories(folder);
  fs::create_symlink(folder / "nowhere.json", folder / "pawnforge_client_v1.json");
  EXPECT_EQ(store.read("pawnforge_client_v1").value(), std::nullopt);  // a dangling link
  // A folder where the document should be and a link to itself both exist but cannot be read, so
  // each must be an error, not null.
  fs::create_directory(folder / "pawnforge_settings_v1.json");
  fs::create_symlink(folder / "pawnforge_last_scan_v1.json",
                     folder / "pawnforge_last_scan_v1.json");
  for (const char* key : {"pawnforge_settings_v1", "pawnforge_last_scan_v1"}) {
    SCOPED_TRACE(key);
    auto read = store.read(key);
    ASSERT_FALSE(read.ok());
    // Only the start is pinned: the system's reason after the colon varies.
    EXPECT_TRUE(read.error().starts_with("Lecture impossible de " + std::string(key) + ".json : "))
        << read.error();
  }
}

TEST_F(StoreTest, FolderThatCannotBeCreatedIsReportedWithTheSystemText) {
  fs::create_directories(folder.parent_path());
  // A regular file takes the folder's name, so creating the folder fails; the system's message is
  // only checked to be non-empty.
  writeFile(folder, "a file where the folder should be");
  auto written = store.write("pawnforge_client_v1", "{}");
  ASSERT_FALSE(written.ok());
  EXPECT_FALSE(written.error().empty());
}

TEST_F(StoreTest, DocumentThatIsNotUtf8FailsToRead) {
  fs::create_directories(folder);
  // Each value breaks UTF-8 in a different way, and every one must give the same fixed message
  // naming the file.
  for (const std::string bad : {"\xff", "caf\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
    writeFile(folder / "pawnforge_settings_v1.json", "{\"a\":\"" + bad + "\"}");
    auto read = store.read("pawnforge_settings_v1");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(),
              "Le document pawnforge_settings_v1.json n'est pas un texte UTF-8 valide");
  }
}

TEST_F(StoreTest, UnnamedFolderFailsBothCommands) {
  // The callback's failure text reaches the caller unchanged through both read and write.
  Store lost([]() -> Result<fs::path> { return fail(kUnknownPath); });
  EXPECT_EQ(lost.read("pawnforge_client_v1").error(), "unknown path");
  EXPECT_EQ(lost.write("pawnforge_client_v1", "{}").error(), "unknown path");
}

TEST_F(StoreTest, ConcurrentWritesAllSucceedAndReadersNeverSeeAMixture) {
  // Six writers each write 25 times a 200000-byte text of a single letter while one reader keeps
  // reading the same key.
  constexpr int kWriters = 6, kRounds = 25;
  constexpr std::size_t kSize = 200000;
  std::atomic<bool> writing{true};
  std::atomic<int> failures{0}, mixed{0};
  std::thread reader([&] {
    while (writing) {
      auto read = store.read("pawnforge_settings_v1");
      if (!read.ok()) ++failures;
      // A null read is allowed: it happens before the first write lands.
      if (!read.ok() || !read.value()) continue;
      const std::string& text = *read.value();
      // Anything other than exactly kSize copies of one letter means the reader saw a partial or
      // mixed document.
      if (text.size() != kSize || text.find_first_not_of(text[0]) != std::string::npos) ++mixed;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string text(kSize, static_cast<char>('a' + w));
      for (int r = 0; r < kRounds; ++r)
        if (!store.write("pawnforge_settings_v1", text).ok()) ++failures;
    });
  }
  for (auto& t : writers) t.join();
  // The reader stops only after every writer has joined, so it runs across all the writes.
  writing = false;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mixed, 0);
  const std::string last = readFile(folder / "pawnforge_settings_v1.json");
  // The final file is whole; which writer's letter won is not checked.
  EXPECT_EQ(last.size(), kSize);
  EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
}

// Spawns store_writer with folder, key, letter, size and rounds; returns the child's pid, or -1 if
// it could not be spawned. argv points into args, which lives until posix_spawn returns.
pid_t startWriter(const fs::path& folder, char letter, std::size_t size, int rounds) {
  std::vector<std::string> args = {STORE_WRITER_PATH,       folder.string(),
                                   "pawnforge_settings_v1", std::string(1, letter),
                                   std::to_string(size),    std::to_string(rounds)};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Two copies of the program on one store: their StoreLocks know nothing of each other.
TEST_F(StoreTest, WritersInSeparateProcessesNeverLeaveAReaderABrokenDocument) {
  // 1 MiB documents make each write long enough that reads are likely to overlap the other
  // process's writes.
  constexpr std::size_t kSize = 1 << 20;
  constexpr int kRounds = 20;
  fs::create_directories(folder);
  const pid_t writers[] = {startWriter(folder, 'a', kSize, kRounds),
                           startWriter(folder, 'b', kSize, kRounds)};
  ASSERT_GT(writers[0], 0);
  ASSERT_GT(writers[1], 0);
  int reads = 0, broken = 0, running = 2;
  std::vector<int> statuses;
  // Polls both children without blocking and reads between polls until both have exited.
  while (running > 0) {
    for (const pid_t pid : writers) {
      int status = 0;
      // waitpid gives back the pid only once per child, so running drops exactly once for each.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        statuses.push_back(status);
        --running;
      }
    }
    auto read = store.read("pawnforge_settings_v1");
    // A failed read counts as broken too: a reader must never get an error while a document is
    // replaced.
    if (!read.ok()) {
      ++broken;
      continue;
    }
    if (!read.value()) continue;  // nothing written yet
    ++reads;
    const std::string& text = *read.value();
    if (text.size() != kSize || text.find_first_not_of(text[0]) != std::string::npos) ++broken;
  }
  // store_writer exits 0 only if every one of its rounds succeeded.
  for (const int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(readFile(folder / "pawnforge_settings_v1.json").size(), kSize);
  EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
}

// A guard that ends normally leaves the mutex usable; one ended by an exception poisons it for
// every later lock.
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
