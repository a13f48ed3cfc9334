#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "library_db.h"
#include "store.h"
#include "test_support.h"

extern char** environ;

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kKey = kSavedGamesKey;

struct LibraryTest : ::testing::Test {
  TempDir tmp;
  fs::path folder = tmp.path() / "com.pawnforge.desktop";
  Store store{[this]() -> Result<fs::path> { return folder; }};

  std::string stored() {
    auto read = store.read(kKey);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() && read.value() ? *read.value() : "<none>";
  }
};

// The page's own rules for its list, on texts: new records first, then the stored ones whose id
// none of them has, sorted by timestamp (newest first, stable), cut to the cap.
struct ModelRecord {
  std::string text;
  json id;  // null: no id
  double timestamp;
};

struct Model {
  std::vector<ModelRecord> list;

  static bool sameId(const json& a, const json& b) {
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    return a == b;
  }
  void upsert(const std::vector<ModelRecord>& added, std::size_t cap) {
    std::vector<ModelRecord> merged = added;
    for (const auto& old : list)
      if (std::none_of(added.begin(), added.end(),
                       [&](const ModelRecord& r) { return sameId(r.id, old.id); }))
        merged.push_back(old);
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
    if (merged.size() > cap) merged.resize(cap);
    list = std::move(merged);
  }
  void remove(const std::string& id) {
    std::erase_if(list, [&](const ModelRecord& r) { return r.id == json(id); });
  }
  std::string text() const {
    std::string out = "[";
    for (const auto& r : list) out += (out.size() > 1 ? "," : "") + r.text;
    return out + "]";
  }
};

std::string arrayOf(const std::vector<ModelRecord>& records) {
  std::string out = "[";
  for (const auto& r : records) out += (out.size() > 1 ? ", " : " ") + r.text;
  return out + "]";
}

// Random merges, deletions and restores, with equal timestamps, repeated, numeric and missing
// ids and odd spacing: the rows always read back as the page's own list would be.
TEST_F(LibraryTest, ReadsBackWhatThePageWouldHoldAfterEveryChange) {
  std::mt19937 random(20261214);
  Model model;
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int serial = 0;
  auto record = [&]() {
    const int idKind = pick(10);
    json id = idKind == 0   ? json(pick(6))
              : idKind == 1 ? json(nullptr)
                            : json("g" + std::to_string(pick(12)));
    const double timestamp = pick(6) * 1000.0;
    std::string text = "{ \"n\" : " + std::to_string(++serial);
    if (!id.is_null()) text += ",\"id\":" + id.dump();
    text += ", \"timestamp\":" + (pick(4) == 0 ? std::string("\"soon\"") : json(timestamp).dump());
    text += R"(,"pgn":"1. e4 \u00e9 ♞\n" })";
    const double kept = text.find("\"soon\"") != std::string::npos ? 0 : timestamp;
    return ModelRecord{text, id, kept};
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int what = pick(10);
    if (what < 6) {
      std::vector<ModelRecord> added;
      for (int i = pick(4); i >= 0; --i) added.push_back(record());
      const std::uint32_t cap = pick(5) == 0 ? 5 : 20000;
      ASSERT_TRUE(store.upsertRecords(kKey, arrayOf(added), cap).ok());
      model.upsert(added, cap);
    } else if (what < 9) {
      const std::string id = "g" + std::to_string(pick(12));
      ASSERT_TRUE(store.deleteRecords(kKey, id).ok());
      model.remove(id);
    } else {
      std::vector<ModelRecord> restored;
      for (int i = pick(5); i > 0; --i) restored.push_back(record());
      ASSERT_TRUE(store.write(kKey, arrayOf(restored)).ok());
      // The page only ever writes its list sorted; the rows keep any list sorted, stably.
      model.list.clear();
      model.upsert(restored, 20000);
    }
    ASSERT_EQ(stored(), model.text());
  }
}

TEST_F(LibraryTest, RefusesWhatIsNotAListOfGamesAndChangesNothing) {
  ASSERT_TRUE(store.upsertRecords(kKey, R"([{"id":"a","timestamp":1}])", 10).ok());
  for (const std::string bad : {"[1]", "{}", "[{}", "[{}] x", "", "[[]]", "[{\"a\":\"\xff\"}]"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(store.upsertRecords(kKey, bad, 10).error(), kBadRecords);
    EXPECT_EQ(store.write(kKey, bad).error(), kBadRecords);
  }
  EXPECT_EQ(stored(), R"([{"id":"a","timestamp":1}])");
  EXPECT_EQ(store.upsertRecords("pawnforge_settings_v1", "[]", 10).error(), kLibraryOnly);
}

TEST_F(LibraryTest, NoLibraryReadsAsNoDocumentAndCreatesNothing) {
  EXPECT_EQ(store.read(kKey).value(), std::nullopt);
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_TRUE(store.write(kKey, "[]").ok());
  EXPECT_EQ(stored(), "[]");
  EXPECT_TRUE(fs::exists(folder / kLibraryDatabase));
}

// A library of the earlier format, as the page wrote it: 20,000 games from the benchmarks'
// fixture maker.
TEST_F(LibraryTest, EarlierLibraryIsImportedOnceAndKeptAside) {
  fs::create_directories(folder);
  const fs::path legacy = folder / (kKey + ".json");
  const std::string command =
      std::string(NODE_PATH) + " " + LIBRARY_FIXTURE_SCRIPT + " '" + legacy.string() + "' 20000";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string original = readFile(legacy);
  ASSERT_GT(original.size(), 20'000'000u);

  EXPECT_EQ(stored(), original);  // every byte, in the same order
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(readFile(folder / (kKey + ".json.migrated")), original);

  // Later changes go to the rows; the file set aside is never touched again.
  const std::string newest = R"({"id":"new","timestamp":1800000000000,"pgn":"*"})";
  ASSERT_TRUE(store.upsertRecords(kKey, "[" + newest + "]", 20000).ok());
  const std::string after = stored();
  EXPECT_EQ(after.substr(0, newest.size() + 2), "[" + newest + ",");
  EXPECT_EQ(json::parse(after).size(), 20000u);  // the oldest game went past the cap
  EXPECT_EQ(readFile(folder / (kKey + ".json.migrated")), original);
  // A second program start finds nothing left to import.
  Store again([this]() -> Result<fs::path> { return folder; });
  EXPECT_EQ(*again.read(kKey).value(), after);
}

TEST_F(LibraryTest, DamagedEarlierLibraryStaysAsItIsAndRefusesEveryChange) {
  fs::create_directories(folder);
  const fs::path legacy = folder / (kKey + ".json");
  for (const std::string& damaged :
       {std::string(R"([{"id":"a","timestamp":1},{"id":"b")"), std::string("[{\"a\":\"\xff\"}]"),
        std::string(R"({"games":[]})"), std::string("null")}) {
    SCOPED_TRACE(damaged);
    writeFile(legacy, damaged);
    Store fresh([this]() -> Result<fs::path> { return folder; });
    auto read = fresh.read(kKey);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().starts_with("Ta bibliothèque de parties n'a pas pu être reprise"))
        << read.error();
    EXPECT_NE(read.error().find(legacy.string()), std::string::npos);
    EXPECT_FALSE(fresh.upsertRecords(kKey, R"([{"id":"c"}])", 10).ok());
    EXPECT_FALSE(fresh.write(kKey, "[]").ok());
    EXPECT_FALSE(fresh.deleteRecords(kKey, "a").ok());
    EXPECT_EQ(readFile(legacy), damaged);
    EXPECT_FALSE(fs::exists(folder / kLibraryDatabase));
  }
  // Mended by hand, it is imported at the next use.
  writeFile(legacy, R"([{"id":"a","timestamp":1}])");
  EXPECT_EQ(stored(), R"([{"id":"a","timestamp":1}])");
  EXPECT_TRUE(fs::exists(folder / (kKey + ".json.migrated")));
}

// A crash after the import's commit but before the rename: the next start imports again, over
// the rows of the first attempt, and sets the file aside without replacing the earlier one.
TEST_F(LibraryTest, ImportCutShortByACrashIsRedoneWhole) {
  fs::create_directories(folder);
  const fs::path legacy = folder / (kKey + ".json");
  writeFile(legacy, R"([{"id":"a","timestamp":2},{"id":"b","timestamp":1}])");
  ASSERT_EQ(stored(), R"([{"id":"a","timestamp":2},{"id":"b","timestamp":1}])");
  fs::rename(folder / (kKey + ".json.migrated"), legacy);
  writeFile(folder / (kKey + ".json.migrated"), "older");
  Store restarted([this]() -> Result<fs::path> { return folder; });
  EXPECT_EQ(*restarted.read(kKey).value(),
            R"([{"id":"a","timestamp":2},{"id":"b","timestamp":1}])");
  EXPECT_EQ(readFile(folder / (kKey + ".json.migrated")), "older");
  EXPECT_TRUE(fs::exists(folder / (kKey + ".json.migrated.2")));
}

TEST_F(LibraryTest, ConcurrentChangesLoseNothing) {
  constexpr int kThreads = 4, kRounds = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const std::string id = std::to_string(t) + "_" + std::to_string(r);
        EXPECT_TRUE(
            store
                .upsertRecords(kKey,
                               R"([{"id":")" + id + R"(","timestamp":)" + std::to_string(r) + "}]",
                               20000)
                .ok());
        if (r % 4 == 3) {
          EXPECT_TRUE(store.deleteRecords(kKey, id).ok());
        }
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(json::parse(stored()).size(), static_cast<std::size_t>(kThreads * kRounds * 3 / 4));
}

// The program killed at any moment of its library writes: the database opens with every game
// whose write had been answered.
TEST_F(LibraryTest, KillDuringWritesKeepsEveryCommittedGame) {
  fs::create_directories(folder);
  std::set<std::string> committed;
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {STORE_WRITER_PATH, folder.string(), "library",
                                     "r" + std::to_string(round), "1000000"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Kill after a random number of answered writes, in the middle of the next ones.
    FILE* lines = ::fdopen(out[0], "r");
    const auto before = static_cast<unsigned>(1 + random() % 20);
    char line[128];
    for (unsigned n = 0; n < before && std::fgets(line, sizeof line, lines); ++n) {
      std::string id(line);
      id.pop_back();
      committed.insert(id);
    }
    ::kill(pid, SIGKILL);
    while (std::fgets(line, sizeof line, lines)) {  // answered before the signal landed
      std::string id(line);
      if (!id.empty() && id.back() == '\n') {
        id.pop_back();
        committed.insert(id);
      }
    }
    std::fclose(lines);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Store reopened([this]() -> Result<fs::path> { return folder; });
    auto read = reopened.read(kKey);
    ASSERT_TRUE(read.ok()) << read.error();
    std::set<std::string> found;
    for (const auto& game : json::parse(*read.value()))
      found.insert(game.at("id").get<std::string>());
    for (const auto& id : committed) ASSERT_TRUE(found.contains(id)) << id;
  }
  EXPECT_GT(committed.size(), 50u);
}

}  // namespace
}  // namespace pawnforge
