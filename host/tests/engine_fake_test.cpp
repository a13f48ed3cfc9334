// The engine session against a scripted engine that records what it is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine_state.h"
#include "paths.h"
#include "test_support.h"

namespace pawnforge {
namespace {

using test::FakeEngine;
using Lines = std::vector<std::string>;

// The standard starting position, 56 characters long; the length tests pad it with 44 spaces to
// reach exactly 100.
const std::string kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// What the fake engine answers to every "go", once trimmed.
const Lines kSearchOutput = {
    "info depth 1 seldepth 1 multipv 1 score cp 10 nodes 20 pv e2e4",
    "info string padded",
    "bestmove e2e4 ponder e7e5",
};

// Six searches run on one engine, so the handshake ("uci" and the two fixed options) appears once,
// and each search adds four lines. The fake also prints "id", "uciok" and "info string before
// ready", and none of these may reach a result.
TEST(EngineSessionTest, SendsTheExactDialogueWithClampedLimits) {
  // Requested limits against what must appear on the wire. Depth is clamped to 1..22 and MultiPV
  // to 1..6, so {30, 10} is sent as depth 22 and MultiPV 6, and {0, 0} as 1 and 1. The largest
  // unsigned value must also clamp to 22 and 6 rather than wrap.
  struct Case {
    std::uint32_t depth, multipv;
    int sentDepth, sentMultiPv;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 1},   {30, 10, 22, 6}, {13, 3, 13, 3},
      {22, 6, 22, 6}, {1, 1, 1, 1},    {4294967295u, 4294967295u, 22, 6},
  };
  FakeEngine fake;
  EngineState engine(fake.enginePath());
  // Only the first search triggers these three lines; later searches reuse the started process.
  Lines expected = {"uci", "setoption name Threads value 2", "setoption name Hash value 64"};
  for (const auto& c : cases) {
    auto lines = engine.analyze(kStart, c.depth, c.multipv);
    ASSERT_TRUE(lines.ok()) << lines.error();
    // Nothing said before "readyok" or after "bestmove" leaks into a result.
    EXPECT_EQ(lines.value(), kSearchOutput);
    // MultiPV is sent before every search even when it has not changed. For example, the second
    // and fourth cases both send 6.
    expected.push_back("setoption name MultiPV value " + std::to_string(c.sentMultiPv));
    expected.push_back("isready");
    expected.push_back("position fen " + kStart);
    // The movetime is fixed at 8000 whatever the depth.
    expected.push_back("go depth " + std::to_string(c.sentDepth) + " movetime 8000");
  }
  // The comparison covers the whole log in order, so an extra or reordered command fails here.
  EXPECT_EQ(fake.received(), expected);
  EXPECT_EQ(fake.starts(), 1u);
}

// Length is counted in bytes and capped at 100. Trailing spaces count toward it, so the 101-byte
// text is refused for its length and not for the space. The content is not checked as chess: an
// empty text and "not a position" both pass. Trailing tab, newline and carriage return are
// refused, and the remaining byte cases are listed as they must be judged.
TEST(EngineSessionTest, FenRuleTable) {
  // 56 bytes of position plus 44 spaces gives exactly 100.
  const std::string fen100 = kStart + std::string(100 - kStart.size(), ' ');
  struct Case {
    std::string fen;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {fen100, true},
      {fen100 + " ", false},
      {"", true},
      {"not a position", true},
      {"caf\xC3\xA9 \xE2\x99\x9E", true},
      {kStart + "\t", false},
      {kStart + "\n", false},
      {kStart + "\r", false},
      {kStart + "\x7f", false},
      {kStart + "\xC2\x85", false},
      {kStart + "\xC2\x9F", false},
      {kStart + "\xC2\xA0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(isAcceptableFen(c.fen), c.accepted);
  }
}

TEST(EngineSessionTest, FenAtTheLimitIsSentAndOnePastItEndsTheSession) {
  FakeEngine fake;
  EngineState engine(fake.enginePath());
  const std::string fen100 = kStart + std::string(100 - kStart.size(), ' ');
  ASSERT_EQ(fen100.size(), 100u);
  // The padded FEN is accepted and sent with its trailing spaces intact.
  ASSERT_TRUE(engine.analyze(fen100, 5, 1).ok());
  const auto received = fake.received();
  EXPECT_NE(std::find(received.begin(), received.end(), "position fen " + fen100), received.end());

  // At 101 bytes the FEN is refused before anything is written to the engine.
  auto refused = engine.analyze(fen100 + " ", 5, 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "FEN invalide");
  // The refusal also ends the session that the previous search had started.
  EXPECT_EQ(engine.enginePid(), 0);
  EXPECT_EQ(fake.received().size(), received.size());  // nothing sent for the refused FEN

  ASSERT_TRUE(engine.analyze(kStart, 5, 1).ok());
  // The call after the refusal needs a second process, since the refusal ended the first.
  EXPECT_EQ(fake.starts(), 2u);
}

// Each fake mode fails in its own way: it exits at "go", it answers with bytes the reader rejects
// as UTF-8, or it exits before reading. Every failure ends the session. Once the mode is switched
// back to normal, the next call starts a fresh process. The fake logs its pid before checking for
// exit_at_start, so that case also counts two starts.
TEST(EngineSessionTest, EngineFailuresEndTheSessionAndTheNextCallStartsAfresh) {
  struct Case {
    std::string mode;
    std::string error;
    bool startedAtAll;
  };
  const std::vector<Case> cases = {
      {"exit_on_go", "Stockfish s'est arrêté", true},
      {"bad_utf8", "stream did not contain valid UTF-8", true},
      {"exit_at_start", "Stockfish s'est arrêté", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // A new fake per case keeps each case's start count separate.
    FakeEngine fake(c.mode);
    EngineState engine(fake.enginePath());
    auto failed = engine.analyze(kStart, 5, 1);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), c.error);
    EXPECT_EQ(engine.enginePid(), 0);
    fake.setMode("normal");
    auto next = engine.analyze(kStart, 5, 1);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(next.value(), kSearchOutput);
    EXPECT_EQ(fake.starts(), 2u);
  }
}

// The path lies in an empty temporary directory. The loop shows that a failed start leaves nothing
// behind, so every call retries and reports the same path and system text.
TEST(EngineSessionTest, MissingEngineFailsEveryCallWithTheFrenchText) {
  test::TempDir dir;
  const auto path = dir.path() / "stockfish";
  EngineState engine(path);
  for (int i = 0; i < 2; ++i) {
    auto failed = engine.analyze(kStart, 5, 1);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(),
              "Stockfish introuvable (" + path.string() + ") : No such file or directory");
    EXPECT_EQ(engine.enginePid(), 0);
  }
}

// Here the constructor receives the lookup itself, so the lookup's error text is what analyze
// reports, bare and without the "Stockfish introuvable" prefix.
TEST(EngineSessionTest, UnknownExecutablePathIsReportedWithTheSystemText) {
  test::TempDir dir;
  // What the executable-path lookup answers when the system cannot name the running program.
  EngineState engine(
      [&]() -> Result<std::filesystem::path> { return enginePath(dir.path() / "no-such-link"); });
  auto failed = engine.analyze(kStart, 5, 1);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "No such file or directory");
  EXPECT_EQ(engine.enginePid(), 0);
}

// With no session yet, stop succeeds and starts no process.
TEST(EngineSessionTest, StopWithoutSessionDoesNothing) {
  FakeEngine fake;
  EngineState engine(fake.enginePath());
  EXPECT_TRUE(engine.stop().ok());
  EXPECT_EQ(fake.starts(), 0u);
}

// In gate mode the fake holds "go" until released. Waiting for "go" ensures the stop arrives while
// the search is running. The stop succeeds only after the search returns its lines, and it ends
// the process, so the following search starts a second one.
TEST(EngineSessionTest, StopDuringSearchWaitsForItsLines) {
  FakeEngine fake("gate");
  EngineState engine(fake.enginePath());
  auto search = std::async(std::launch::async, [&] { return engine.analyze(kStart, 13, 3); });
  fake.waitForReceived("go depth 13 movetime 8000");
  auto stop = std::async(std::launch::async, [&] { return engine.stop(); });
  // The stop cannot finish while the engine still holds "go".
  EXPECT_EQ(stop.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  fake.release();
  auto lines = search.get();
  ASSERT_TRUE(lines.ok()) << lines.error();
  EXPECT_EQ(lines.value(), kSearchOutput);
  EXPECT_TRUE(stop.get().ok());
  EXPECT_EQ(engine.enginePid(), 0);
  ASSERT_TRUE(engine.analyze(kStart, 5, 1).ok());
  EXPECT_EQ(fake.starts(), 2u);
}

// A search handed to the engine's queue, whose answer can be awaited later.
struct Pending {
  // The callback lambda keeps its own copy of the shared pointer, so the promise stays alive for
  // as long as the engine holds the callback.
  std::shared_ptr<std::promise<Result<Lines>>> answer =
      std::make_shared<std::promise<Result<Lines>>>();
  // The future is shared so that the const outcome() can call get() and read the result again.
  std::shared_future<Result<Lines>> result = answer->get_future().share();

  Pending(EngineState& engine, std::uint32_t depth, const std::string& slot) {
    // The fields are the FEN, depth, MultiPV 1 and the slot. A search with an empty slot is never
    // replaced.
    engine.submitSearch({kStart, depth, 1, slot},
                        [answer = answer](Result<Lines> lines) { answer->set_value(lines); });
  }
  // Blocks until the search is answered. On success it keeps only the last line (the bestmove
  // line), which makes the expected texts short.
  std::string outcome() const {
    const auto& r = result.get();
    return r.ok() ? "lines:" + r.value().back() : "error:" + r.error();
  }
};

std::size_t countOf(const Lines& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// "first" is running and held by the gate. A newer live search interrupts it by sending "stop".
// The fake then answers, yet "first" still ends with an error. The review queued ahead of "second"
// runs next. "third" then drops the still-queued "second" without sending its "go". Only one
// "stop" is ever sent, and the process is kept throughout.
TEST(EngineQueueTest, ANewerLiveSearchReplacesOlderOnesButNeverAnotherKind) {
  FakeEngine fake("gate");
  EngineState engine(fake.enginePath());
  Pending first(engine, 13, "live");
  fake.waitForReceived("go depth 13 movetime 8000");
  Pending review(engine, 12, "");      // a game review's search: no slot
  Pending second(engine, 14, "live");  // interrupts the first
  // Replacing a search that is already running is done by sending "stop" to the engine.
  fake.waitForReceived("stop");
  EXPECT_EQ(first.outcome(), "error:Analyse remplacée par une demande plus récente");
  fake.waitForReceived("go depth 12 movetime 8000");
  Pending third(engine, 15, "live");  // drops the queued second, leaves the review alone
  EXPECT_EQ(second.outcome(), "error:Analyse remplacée par une demande plus récente");
  fake.release();
  EXPECT_EQ(review.outcome(), "lines:bestmove e2e4 ponder e7e5");
  EXPECT_EQ(third.outcome(), "lines:bestmove e2e4 ponder e7e5");

  const auto sent = fake.received();
  EXPECT_EQ(countOf(sent, "go depth 14 movetime 8000"), 0u);
  EXPECT_EQ(countOf(sent, "go depth 15 movetime 8000"), 1u);
  EXPECT_EQ(countOf(sent, "stop"), 1u);  // the review was never interrupted
  EXPECT_EQ(fake.starts(), 1u);          // an interrupted search keeps its engine
}

// The fake holds "readyok", so "first" is waiting before its "go" when "second" arrives. On
// release, "first" is dropped without a "go" and without a "stop". Only "second" is searched, on
// the same process.
TEST(EngineQueueTest, ASearchReplacedBeforeItsGoIsNeverStarted) {
  FakeEngine fake("gate_ready");
  EngineState engine(fake.enginePath());
  Pending first(engine, 13, "live");
  fake.waitForReceived("isready");
  Pending second(engine, 14, "live");
  fake.release();
  EXPECT_EQ(first.outcome(), "error:Analyse remplacée par une demande plus récente");
  EXPECT_EQ(second.outcome(), "lines:bestmove e2e4 ponder e7e5");
  const auto sent = fake.received();
  EXPECT_EQ(countOf(sent, "go depth 13 movetime 8000"), 0u);
  EXPECT_EQ(countOf(sent, "stop"), 0u);
  EXPECT_EQ(fake.starts(), 1u);
}

// "board" runs in the "live" slot, and "bot" and a stop queue behind it. "later" replaces the
// queued "bot" but leaves the stop in place. The stop runs only after "board" finishes, and it
// ends the process without sending a UCI "stop". "later" therefore runs on a second process.
TEST(EngineQueueTest, SlotsAreIndependentAndAStopWaitsForWhatCameBefore) {
  FakeEngine fake("gate");
  EngineState engine(fake.enginePath());
  Pending board(engine, 13, "live");
  fake.waitForReceived("go depth 13 movetime 8000");
  Pending bot(engine, 10, "bot");
  std::promise<Result<Done>> stopped;
  engine.submitStop([&](Result<Done> done) { stopped.set_value(done); });
  Pending later(engine, 11, "bot");  // replaces the queued "bot" search, not the stop
  EXPECT_EQ(bot.outcome(), "error:Analyse remplacée par une demande plus récente");
  fake.release();
  EXPECT_EQ(board.outcome(), "lines:bestmove e2e4 ponder e7e5");
  EXPECT_TRUE(stopped.get_future().get().ok());
  EXPECT_EQ(later.outcome(), "lines:bestmove e2e4 ponder e7e5");
  EXPECT_EQ(fake.starts(), 2u);  // the stop ended the first engine
  EXPECT_EQ(countOf(fake.received(), "stop"), 0u);
}

}  // namespace
}  // namespace pawnforge

namespace pawnforge {
namespace {

TEST(EngineSessionTest, AnIdleReviewEngineEndsAndTheNextSearchStartsAnother) {
  FakeEngine fake;
  // These are review options with the idle delay shortened to 50 ms, so the process ends soon
  // after its search.
  EngineOptions options = kReviewEngineOptions;
  options.idleStop = std::chrono::milliseconds(50);
  EngineState engine(fake.enginePath(), options);
  ASSERT_TRUE(engine.analyze(kStart, 1, 1).ok());
  EXPECT_NE(engine.enginePid(), 0);
  // Polls every 10 ms, for up to 10 seconds, until the idle stop clears the pid.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       engine.enginePid() != 0 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(engine.enginePid(), 0);
  ASSERT_TRUE(engine.analyze(kStart, 1, 1).ok());
  EXPECT_EQ(fake.starts(), 2u);
}

}  // namespace
}  // namespace pawnforge
