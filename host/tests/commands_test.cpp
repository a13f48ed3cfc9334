/*
 * Tests Commands, the dispatcher behind the bridge, wired to a Store, an EngineState running
 * test::FakeEngine and a BackupWriter with a fixed clock, all inside a temporary folder. run
 * answers synchronously with a Result<json>, while dispatch hands its result to a callback, which
 * the tests catch with promises. The tests cover argument checks made before any command body
 * runs, clamping of search limits, the JSON each command returns, store commands answered while
 * searches wait on the engine, replaceable analysis slots, node-budget searches routed to review
 * engines, backups, batched reads and record-level edits of the game library.
 */
#include "commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "test_support.h"
#include "worker_pool.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// FEN of the initial chess position, analysed throughout.
const std::string kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Members are built in declaration order: the lambdas and engine path use tmp and fake, declared
// first, and Commands takes store, engine and backup, declared before it.
struct CommandsTest : ::testing::Test {
  test::TempDir tmp;
  test::FakeEngine fake;
  Store store{[this]() -> Result<fs::path> { return tmp.path() / "store"; }};
  EngineState engine{fake.enginePath()};
  BackupWriter backup{[this]() -> Result<fs::path> { return tmp.path() / "Documents"; },
                      []() -> Result<std::int64_t> { return std::int64_t{1700000000}; }};
  Commands commands{store, engine, backup};
};

TEST_F(CommandsTest, BridgeRefusesBadCallsBeforeAnyBodyRuns) {
  struct Case {
    std::string name;
    json args;
    std::string error;
  };
  // Shared tails of the French error texts: whole numbers must fit in 32 unsigned bits, text
  // arguments must be strings, and key lists hold at most 64 strings.
  const std::string u32 = " doit être un entier de 0 à 4294967295";
  const std::string text = " doit être une chaîne de caractères";
  const std::string list = " doit être une liste d'au plus 64 chaînes de caractères";
  // Non-integer numbers such as 12.5 and 1.0, negatives, strings, booleans and 4294967296 are all
  // refused as u32; the optional slot, when present, must be a string, and null is refused too.
  const std::vector<Case> cases = {
      {"store_delete", json::object(), "Commande inconnue : store_delete"},
      {"", json::object(), "Commande inconnue : "},
      {"store_read", json::array(),
       "Arguments invalides pour store_read : un objet JSON est attendu"},
      {"store_read", json::object(), "Argument manquant pour store_read : key"},
      {"store_read", {{"key", 7}}, "Argument invalide pour store_read : key" + text},
      {"store_read", {{"key", nullptr}}, "Argument invalide pour store_read : key" + text},
      {"store_write", {{"key", "a"}}, "Argument manquant pour store_write : contents"},
      {"store_write",
       {{"key", "a"}, {"contents", json::object()}},
       "Argument invalide pour store_write : contents" + text},
      {"export_backup", json::object(), "Argument manquant pour export_backup : contents"},
      {"export_auto_backup",
       {{"contents", 3}},
       "Argument invalide pour export_auto_backup : contents" + text},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 12.5}, {"multipv", 3}},
       "Argument invalide pour engine_analyze : depth" + u32},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", -1}, {"multipv", 3}},
       "Argument invalide pour engine_analyze : depth" + u32},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", "x"}, {"multipv", 3}},
       "Argument invalide pour engine_analyze : depth" + u32},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 4294967296u}, {"multipv", 3}},
       "Argument invalide pour engine_analyze : depth" + u32},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 13}, {"multipv", 1.0}},
       "Argument invalide pour engine_analyze : multipv" + u32},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 13}, {"multipv", true}},
       "Argument invalide pour engine_analyze : multipv" + u32},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 13}},
       "Argument manquant pour engine_analyze : multipv"},
      {"engine_analyze",
       {{"fen", 1}, {"depth", 13}, {"multipv", 3}},
       "Argument invalide pour engine_analyze : fen" + text},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 13}, {"multipv", 3}, {"slot", 1}},
       "Argument invalide pour engine_analyze : slot" + text},
      {"engine_analyze",
       {{"fen", kStart}, {"depth", 13}, {"multipv", 3}, {"slot", nullptr}},
       "Argument invalide pour engine_analyze : slot" + text},
      {"store_read_many", json::object(), "Argument manquant pour store_read_many : keys"},
      {"store_read_many",
       {{"keys", "pawnforge_settings_v1"}},
       "Argument invalide pour store_read_many : keys" + list},
      {"store_read_many",
       {{"keys", {"a", 1}}},
       "Argument invalide pour store_read_many : keys" + list},
      {"store_read_many",
       {{"keys", std::vector<std::string>(65, "a")}},
       "Argument invalide pour store_read_many : keys" + list},
      {"store_upsert_records",
       {{"key", "pawnforge_saved_games_v1"}, {"records", "[]"}},
       "Argument manquant pour store_upsert_records : cap"},
      {"store_upsert_records",
       {{"key", "pawnforge_saved_games_v1"}, {"records", json::array()}, {"cap", 10}},
       "Argument invalide pour store_upsert_records : records" + text},
      {"store_upsert_records",
       {{"key", "pawnforge_saved_games_v1"}, {"records", "[]"}, {"cap", -1}},
       "Argument invalide pour store_upsert_records : cap" + u32},
      {"store_delete_records",
       {{"key", "pawnforge_saved_games_v1"}, {"id", 5}},
       "Argument invalide pour store_delete_records : id" + text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args.dump());
    auto result = commands.run(c.name, c.args);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
  }
  // No engine was started and neither the store nor the documents folder was created, so every
  // refusal came before a command body ran.
  EXPECT_EQ(fake.starts(), 0u);
  EXPECT_FALSE(fs::exists(tmp.path() / "store"));
  EXPECT_FALSE(fs::exists(tmp.path() / "Documents"));
}

TEST_F(CommandsTest, LargestWholeNumbersAreAcceptedAndClamped) {
  // 4294967295 is the largest accepted value, yet the engine receives depth 22 with movetime 8000
  // and MultiPV 6, so limits are clamped after they pass the check.
  auto result = commands.run(
      "engine_analyze",
      json::parse(R"({"fen":")" + kStart + R"(","depth":4294967295,"multipv":4294967295})"));
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(result.value().is_array());
  // The result is the engine's output lines as a JSON array, ending with the bestmove line.
  EXPECT_EQ(result.value().back(), "bestmove e2e4 ponder e7e5");
  const auto sent = fake.received();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "go depth 22 movetime 8000"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "setoption name MultiPV value 6"), sent.end());
}

TEST_F(CommandsTest, CommandsAnswerWithTheirJsonResults) {
  // A missing document reads as null, a write answers null, and the text reads back exactly as
  // stored.
  EXPECT_EQ(commands.run("store_read", {{"key", "pawnforge_client_v1"}}).value(), json(nullptr));
  EXPECT_EQ(
      commands.run("store_write", {{"key", "pawnforge_client_v1"}, {"contents", "{\"id\":1}"}})
          .value(),
      json(nullptr));
  EXPECT_EQ(commands.run("store_read", {{"key", "pawnforge_client_v1"}}).value(),
            json("{\"id\":1}"));
  // A key that breaks the store's naming rule gets the store's error text unchanged.
  EXPECT_EQ(commands.run("store_read", {{"key", "Bad"}}).error(), "Clé de stockage invalide");
  EXPECT_EQ(commands.run("engine_stop", json::object()).value(), json(nullptr));

  auto path = commands.run("export_backup", {{"contents", "{\"app\":\"pawnforge\"}"}});
  ASSERT_TRUE(path.ok()) << path.error();
  const fs::path expected = tmp.path() / "Documents" / "PawnForge" / "Sauvegardes" /
                            "pawnforge-sauvegarde-1700000000.json";
  // export_backup answers with the written path as a JSON string.
  EXPECT_EQ(path.value(), json(expected.string()));
  EXPECT_EQ(test::readFile(expected), "{\"app\":\"pawnforge\"}");

  auto automatic = commands.run("export_auto_backup", {{"contents", "{}"}});
  ASSERT_TRUE(automatic.ok()) << automatic.error();
  EXPECT_EQ(automatic.value(),
            json((expected.parent_path() / "pawnforge-sauvegarde-auto-1700000000.json").string()));
}

TEST_F(CommandsTest, StoreCommandsAreAnsweredWhileMoreSearchesWaitThanThereAreWorkers) {
  // In gate mode the fake engine holds back its answers until release, so searches stay pending.
  fake.setMode("gate");
  ASSERT_TRUE(store.write("pawnforge_settings_v1", "{}").ok());
  // As the bridge does: every call is dispatched from a pool worker.
  WorkerPool pool(16);
  constexpr int kSearches = 18;
  std::vector<std::promise<Result<json>>> searches(kSearches);
  for (auto& search : searches)
    pool.submit([&] {
      commands.dispatch("engine_analyze", {{"fen", kStart}, {"depth", 22}, {"multipv", 3}},
                        [&search](Result<json> lines) { search.set_value(std::move(lines)); });
    });
  // Waits until the engine has received a go, so a search is under way before the store calls are
  // sent.
  fake.waitForReceived("go depth 22 movetime 8000");
  std::promise<Result<json>> read, written;
  pool.submit([&] {
    commands.dispatch("store_write", {{"key", "pawnforge_client_v1"}, {"contents", "[]"}},
                      [&](Result<json> r) { written.set_value(std::move(r)); });
  });
  pool.submit([&] {
    commands.dispatch("store_read", {{"key", "pawnforge_settings_v1"}},
                      [&](Result<json> r) { read.set_value(std::move(r)); });
  });
  // Both answered while every search still waits for the engine.
  EXPECT_EQ(read.get_future().get().value(), json("{}"));
  EXPECT_EQ(written.get_future().get().value(), json(nullptr));
  fake.release();
  for (auto& search : searches) {
    // After release every one of the 18 searches completes with the full output.
    auto lines = search.get_future().get();
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(lines.value().back(), "bestmove e2e4 ponder e7e5");
  }
  // The pool did not grow past its 16 threads to manage this.
  EXPECT_LE(pool.threadCount(), 16u);
}

TEST_F(CommandsTest, EngineAnalyzeTakesAnOptionalReplaceableSlot) {
  fake.setMode("gate");
  std::promise<Result<json>> first;
  // A search with slot live is under way when a second search with the same slot arrives.
  commands.dispatch("engine_analyze",
                    {{"fen", kStart}, {"depth", 13}, {"multipv", 3}, {"slot", "live"}},
                    [&](Result<json> r) { first.set_value(std::move(r)); });
  fake.waitForReceived("go depth 13 movetime 8000");
  std::promise<Result<json>> second;
  commands.dispatch("engine_analyze",
                    {{"fen", kStart}, {"depth", 14}, {"multipv", 3}, {"slot", "live"}},
                    [&](Result<json> r) { second.set_value(std::move(r)); });
  // The earlier search in the slot ends with the replacement error, without waiting for release,
  // and the later one completes once the engine is released.
  EXPECT_EQ(first.get_future().get().error(), "Analyse remplacée par une demande plus récente");
  fake.release();
  auto lines = second.get_future().get();
  ASSERT_TRUE(lines.ok()) << lines.error();
  EXPECT_EQ(lines.value().back(), "bestmove e2e4 ponder e7e5");
}

TEST_F(CommandsTest, NodeBudgetSearchesGoToTheReviewEnginesFromAnEmptyHash) {
  test::FakeEngine reviewFake;
  // Two review engines share one FakeEngine program and are configured with kReviewEngineOptions.
  EngineState review1{reviewFake.enginePath(), kReviewEngineOptions};
  EngineState review2{reviewFake.enginePath(), kReviewEngineOptions};
  commands.useReviewEngines({&review1, &review2});
  // Dispatches and blocks on the promise, so each search finishes before the next is sent.
  auto search = [&](json args) {
    std::promise<Result<json>> answer;
    commands.dispatch("engine_analyze", std::move(args),
                      [&](Result<json> r) { answer.set_value(std::move(r)); });
    return answer.get_future().get();
  };
  for (int i = 0; i < 2; ++i) {
    // depth 0 with a nodes budget is a review search; it runs twice.
    auto lines = search({{"fen", kStart}, {"depth", 0}, {"multipv", 2}, {"nodes", 6000}});
    ASSERT_TRUE(lines.ok()) << lines.error();
    EXPECT_EQ(lines.value().back(), "bestmove e2e4 ponder e7e5");
  }
  ASSERT_TRUE(search({{"fen", kStart}, {"depth", 13}, {"multipv", 3}}).ok());
  // The live search stays on the live engine with its own options.
  EXPECT_EQ(fake.received().at(1), "setoption name Threads value 2");
  const auto sent = reviewFake.received();
  const std::vector<std::string> dialogue = {"setoption name MultiPV value 2", "ucinewgame",
                                             "isready", "position fen " + kStart, "go nodes 6000"};
  // One after the other, both searches went to the first engine (the least busy one).
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "setoption name Threads value 1"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "setoption name Hash value 16"), 1);
  const auto at = std::search(sent.begin(), sent.end(), dialogue.begin(), dialogue.end());
  EXPECT_NE(at, sent.end());
  // Both node-budget searches reached the review program.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "go nodes 6000"), 2);

  // After a review only its engines end; the live engine keeps its process.
  const pid_t live = engine.enginePid();
  std::promise<Result<json>> released;
  // scope review ends only the review engines: the first review engine's pid becomes 0, while the
  // live pid stays the same and non-zero.
  commands.dispatch("engine_stop", {{"scope", "review"}},
                    [&](Result<json> r) { released.set_value(std::move(r)); });
  ASSERT_TRUE(released.get_future().get().ok());
  EXPECT_EQ(review1.enginePid(), 0);
  EXPECT_EQ(engine.enginePid(), live);
  EXPECT_NE(live, 0);

  // A stop ends every engine: the next review search starts a new process.
  const auto startsBefore = reviewFake.starts();
  std::promise<Result<json>> stopped;
  commands.dispatch("engine_stop", json::object(),
                    [&](Result<json> r) { stopped.set_value(std::move(r)); });
  ASSERT_TRUE(stopped.get_future().get().ok());
  // After a stop with no scope, a review search starts the review program once more.
  ASSERT_TRUE(search({{"fen", kStart}, {"depth", 0}, {"multipv", 1}, {"nodes", 100}}).ok());
  EXPECT_EQ(reviewFake.starts(), startsBefore + 1);
}

// A standalone writer checks paths under the documents folder, same-second replacement, empty
// contents and the error texts.
TEST(BackupTest, ExportsUnderTheDocumentsFolder) {
  test::TempDir tmp;
  std::int64_t now = 1700000000;
  BackupWriter backup([&]() -> Result<std::filesystem::path> { return tmp.path() / "Docs"; },
                      [&]() -> Result<std::int64_t> { return now; });
  const auto folder = tmp.path() / "Docs" / "PawnForge" / "Sauvegardes";
  auto first = backup.exportBackup("premier");
  ASSERT_TRUE(first.ok()) << first.error();
  // Two exports within one second share a name: the second replaces the first.
  auto second = backup.exportBackup("second");
  // Same second, same name: the second text replaces the first.
  EXPECT_EQ(first.value(), second.value());
  EXPECT_EQ(test::readFile(first.value()), "second");
  now = 1700000001;
  // Empty contents still produce a file, and it is empty.
  auto third = backup.exportBackup("");
  EXPECT_EQ(third.value(), (folder / "pawnforge-sauvegarde-1700000001.json").string());
  EXPECT_EQ(test::readFile(third.value()), "");

  BackupWriter lost([]() -> Result<std::filesystem::path> { return fail("unknown path"); },
                    BackupWriter::systemClock());
  EXPECT_EQ(lost.exportBackup("x").error(), "unknown path");

  // A regular file where the documents folder should be makes the export fail with a message.
  test::writeFile(tmp.path() / "blocked", "a file where a folder should be");
  BackupWriter blocked([&]() -> Result<std::filesystem::path> { return tmp.path() / "blocked"; },
                       BackupWriter::systemClock());
  auto refused = blocked.exportBackup("x");
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
}

}  // namespace
}  // namespace pawnforge

namespace pawnforge {
namespace {

TEST_F(CommandsTest, ReadManyHandsOverEachDocumentAsItIs) {
  // Documents are written straight into the store folder, each key with .json added.
  const fs::path folder = tmp.path() / "store";
  fs::create_directories(folder);
  test::writeFile(folder / "pawnforge_settings_v1.json", "{\"name\":\"Zoé\"}");
  test::writeFile(folder / "pawnforge_last_scan_v1.json", "not json {");
  test::writeFile(folder / "pawnforge_client_v1.json", "");
  test::writeFile(folder / "broken_v1.json", "\"\xff\"");
  // Results line up with the keys: existing documents come back as text even when empty or not
  // JSON, a missing one as null, invalid UTF-8 and a bad key as errors, and one failure does not
  // fail the batch.
  const json keys = {"pawnforge_settings_v1",
                     "pawnforge_last_scan_v1",
                     "pawnforge_client_v1",
                     "absent_v1",
                     "broken_v1",
                     "Bad"};
  // Each text as it is stored: the page parses what it reads.
  EXPECT_EQ(commands.run("store_read_many", {{"keys", keys}}).value(),
            json::parse(R"([{"text":"{\"name\":\"Zoé\"}"},{"text":"not json {"},{"text":""},null,
              {"error":"Le document broken_v1.json n'est pas un texte UTF-8 valide"},
              {"error":"Clé de stockage invalide"}])"));
  // An empty key list gives an empty array.
  EXPECT_EQ(commands.run("store_read_many", {{"keys", json::array()}}).value(), json::array());
}

TEST_F(CommandsTest, RecordCommandsChangeTheStoredListInPlace) {
  const std::string key = "pawnforge_saved_games_v1";
  // cap defaults to 20000 here; records travel as a JSON text string, as the command requires.
  auto upsert = [&](const std::string& records, std::uint32_t cap = 20000) {
    return commands.run("store_upsert_records", {{"key", key}, {"records", records}, {"cap", cap}});
  };
  // Parses the stored document itself, to see what the record commands left in the store.
  auto stored = [&] { return json::parse(*store.read(key).value()); };
  // A fresh store: the first record makes the document.
  ASSERT_EQ(upsert(R"([{"id":"a","timestamp":1,"pgn":"1. e4 *"}])").value(), json(nullptr));
  ASSERT_TRUE(upsert(R"([{"id":"b","timestamp":2,"pgn":"1. d4 *"}])").ok());
  // Upserting id a again replaces that record in place rather than adding one, and the list keeps
  // the newest timestamp first.
  ASSERT_TRUE(upsert(R"([{"id":"a","timestamp":1,"pgn":"1. e4 e5 *"}])").ok());
  // What older versions and backups read: the same JSON array of whole records, newest first.
  EXPECT_EQ(stored(), json::parse(R"([{"id":"b","timestamp":2,"pgn":"1. d4 *"},
                                      {"id":"a","timestamp":1,"pgn":"1. e4 e5 *"}])"));
  // With cap 2 two records remain; after b is deleted only a is left, so c, with the oldest
  // timestamp, was the one dropped.
  ASSERT_TRUE(upsert(R"([{"id":"c","timestamp":0}])", 2).ok());
  EXPECT_EQ(stored().size(), 2u);
  ASSERT_EQ(commands.run("store_delete_records", {{"key", key}, {"id", "b"}}).value(),
            json(nullptr));
  EXPECT_EQ(stored(), json::parse(R"([{"id":"a","timestamp":1,"pgn":"1. e4 e5 *"}])"));

  // Records must be a JSON array of objects; a refused upsert leaves the stored list as it was.
  EXPECT_EQ(upsert("[1]").error(), "Parties invalides : un tableau JSON d'objets est attendu");
  EXPECT_EQ(upsert("{}").error(), "Parties invalides : un tableau JSON d'objets est attendu");
  EXPECT_EQ(stored().size(), 1u);
  // A bad key gets the store's error text, and a valid key other than the saved-games library gets
  // kLibraryOnly.
  EXPECT_EQ(commands.run("store_delete_records", {{"key", "Bad"}, {"id", "a"}}).error(),
            "Clé de stockage invalide");
  // Only the library is changed record by record.
  EXPECT_EQ(
      commands.run("store_delete_records", {{"key", "pawnforge_settings_v1"}, {"id", "a"}}).error(),
      kLibraryOnly);
  // count is 9, the same as the number of command names run in this file.
  EXPECT_EQ(Commands::count(), 9u);
}

}  // namespace
}  // namespace pawnforge
