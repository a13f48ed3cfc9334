// The pool of real Stockfish processes: turns between requests, cancelling, limits.
#include "engine/engine_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "engine/fan_out.h"
#include "wait_until.h"

namespace pf::server {
namespace {

using test::waitUntil;

// A crowded middle-game position with castling rights for both sides, used where a search must run
// long enough to be caught busy or cancelled.
constexpr const char* kKiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// The standard starting position, used for quick searches.
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Points at the engine binary given at build time; every other setting keeps its default.
EngineSettings settings() {
  EngineSettings s;
  s.path = PAWNFORGE_STOCKFISH;
  return s;
}

// Runs the searches as one new group and blocks until searchAll's callback delivers every outcome.
// The promise can be set only once, so a second callback call would throw.
std::vector<SearchOutcome> runAll(EnginePool& pool, std::vector<SearchRequest> searches) {
  std::promise<std::vector<SearchOutcome>> done;
  searchAll(pool, pool.openGroup(), std::move(searches),
            [&](std::vector<SearchOutcome> o) { done.set_value(std::move(o)); });
  return done.get_future().get();
}

// Polls for up to ten seconds until no engine is busy and nothing is queued.
bool waitIdle(const EnginePool& pool) {
  return waitUntil(
      [&] {
        const auto s = pool.stats();
        return s.busy == 0 && s.queued == 0;
      },
      std::chrono::seconds(10), "the pool with nothing left to do");
}

TEST(EnginePool, SearchesReturnTheEngineLinesInOrder) {
  EnginePool pool(settings(), 2);
  // Requests read {FEN, depth, lines, strength limit}. The second one asks for depth 0 and nine
  // lines, which the checks below expect to be clamped.
  const auto outcomes = runAll(pool, {{kStart, 6, 2, {}}, {kKiwipete, 0, 9, {}}});
  ASSERT_EQ(outcomes.size(), 2u);
  for (const auto& o : outcomes) {
    ASSERT_TRUE(o.ok()) << o.error;
    EXPECT_EQ(o.lines.back().rfind("bestmove ", 0), 0u);
  }
  // Depth and width are clamped like the desktop's: 0 -> 1, 9 -> 6 lines.
  int sixth = 0, deeper = 0;
  // After clamping to depth 1, no "info depth 2 " line may appear. After clamping to six lines,
  // exactly one line carries " multipv 6 ".
  for (const auto& line : outcomes[1].lines) {
    sixth += line.find(" multipv 6 ") != std::string::npos;
    deeper += line.rfind("info depth 2 ", 0) == 0;
  }
  EXPECT_EQ(sixth, 1);
  EXPECT_EQ(deeper, 0);
  EXPECT_EQ(pool.eloRange().min, 1350);
  EXPECT_EQ(pool.eloRange().max, 2850);
}

TEST(EnginePool, RequestsTakeTurns) {
  // One engine: a request of six searches must not hold back a later request of one.
  EnginePool pool(settings(), 1);
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> finished;
  // Seven callbacks in all: six for the review group and one for the analysis; the last one sets
  // the promise.
  int remaining = 7;
  auto record = [&](std::string who) {
    // who is copied because each callback outlives the call to record. The rest is captured by
    // reference, which holds because the test waits on finished before leaving.
    return [&, who](SearchOutcome o) {
      EXPECT_TRUE(o.ok());
      std::lock_guard lock(mutex);
      order.push_back(who);
      if (--remaining == 0) finished.set_value();
    };
  };
  const auto review = pool.openGroup();
  for (int i = 0; i < 6; ++i) pool.submit(review, {kKiwipete, 12, 1, {}}, record("review"));
  pool.submit(pool.openGroup(), {kStart, 8, 1, {}}, record("analysis"));
  finished.get_future().wait();
  // The position of the analysis in finishing order, counted from 0. At most 2 allows for the
  // search already running and one more taken before the analysis arrived.
  const auto at = std::find(order.begin(), order.end(), "analysis") - order.begin();
  EXPECT_LE(at, 2) << "the single analysis waited for " << at << " searches";
}

TEST(EnginePool, CancelDropsWaitingSearchesAndStopsTheRunningOne) {
  EnginePool pool(settings(), 1);
  const auto group = pool.openGroup();
  std::promise<std::vector<SearchOutcome>> done;
  std::vector<SearchRequest> searches(5, SearchRequest{kKiwipete, 22, 6, {}});
  searchAll(pool, group, searches,
            [&](std::vector<SearchOutcome> o) { done.set_value(std::move(o)); });
  // Cancelling only once a search is running means exactly one search is stopped and the other
  // four are dropped from the queue.
  waitUntil([&] { return pool.stats().busy > 0; }, std::chrono::seconds(30), "a search under way");
  pool.cancel(group);
  const auto outcomes = done.get_future().get();
  for (const auto& o : outcomes) EXPECT_EQ(o.status, SearchOutcome::Status::Cancelled);
  const auto stats = pool.stats();
  EXPECT_EQ(stats.dropped, 4);
  EXPECT_EQ(stats.stopped, 1);
  EXPECT_TRUE(waitIdle(pool));
  // The engine is fine afterwards and submitting to a cancelled group reports at once.
  EXPECT_TRUE(runAll(pool, {{kStart, 5, 1, {}}})[0].ok());
  std::promise<SearchOutcome> late;
  pool.submit(group, {kStart, 5, 1, {}}, [&](SearchOutcome o) { late.set_value(o); });
  EXPECT_EQ(late.get_future().get().status, SearchOutcome::Status::Cancelled);
}

TEST(EnginePool, StrengthLimitIsSetAndLiftedAgain) {
  EnginePool pool(settings(), 1);
  // A limited search followed by a normal one on the same engine: both answer.
  const auto outcomes =
      runAll(pool, {{kStart, 8, 1, 400}, {kStart, 8, 1, std::nullopt}, {kStart, 8, 1, 9999}});
  for (const auto& o : outcomes) {
    ASSERT_TRUE(o.ok()) << o.error;
    EXPECT_EQ(o.lines.back().rfind("bestmove ", 0), 0u);
  }
}

// Waits (bounded) until the engine and the spare have started.
bool enginesReady(const EnginePool& pool) {
  return waitUntil(
      [&] {
        const auto pids = pool.enginePids();
        // A zero pid means that engine has not started yet, so every slot and the spare must be
        // non-zero.
        return pool.sparePid() > 0 && std::count(pids.begin(), pids.end(), 0) == 0;
      },
      std::chrono::seconds(30), "the engine and its spare started");
}

bool processGone(pid_t pid) {
  // Signal 0 only checks for the process. A zombie still exists for kill, so ESRCH also shows that
  // the child was reaped.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// An engine killed or frozen in the middle of a search: the search is tried again at once on
// the spare engine, and answers; the broken process does not linger.
TEST(EnginePool, AFailingEngineHandsItsSearchToTheSpare) {
  // SIGKILL closes the engine's pipes. SIGSTOP leaves them open but silent, so the pool must also
  // notice an engine that stops answering.
  for (const int signal : {SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(signal == SIGKILL ? "killed" : "frozen");
    EnginePool pool(settings(), 1);
    ASSERT_TRUE(enginesReady(pool));
    const pid_t first = pool.enginePids()[0];
    const pid_t spare = pool.sparePid();
    std::promise<SearchOutcome> done;
    pool.submit(pool.openGroup(), {kKiwipete, 18, 1, {}},
                [&](SearchOutcome o) { done.set_value(std::move(o)); });
    waitUntil([&] { return pool.stats().busy > 0; }, std::chrono::seconds(30),
              "a search under way");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(first, signal);
    const auto outcome = done.get_future().get();
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_EQ(outcome.lines.back().rfind("bestmove ", 0), 0u);
    // Exactly one restart: the spare takes the failed engine's slot, and the old process is gone.
    EXPECT_EQ(pool.stats().restarts, 1);
    EXPECT_EQ(pool.enginePids()[0], spare);
    EXPECT_TRUE(processGone(first));
    // A new spare is made for the next failure.
    EXPECT_TRUE(enginesReady(pool));
    EXPECT_NE(pool.sparePid(), spare);
  }
}

// The test process holds a listening socket and a file without close-on-exec. Each engine and the
// spare must still hold only stdin and stdout as pipes and stderr on /dev/null.
TEST(EnginePool, EnginesInheritOnlyTheirThreeStandardDescriptors) {
  // Descriptors open without close-on-exec, like the server's sockets.
  const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  const int file = ::open("/dev/null", O_RDONLY);
  EnginePool pool(settings(), 1);
  ASSERT_TRUE(enginesReady(pool));
  for (const pid_t pid : {pool.enginePids()[0], pool.sparePid()}) {
    std::map<std::string, std::string> fds;
    const auto dir = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      fds[entry.path().filename().string()] = std::filesystem::read_symlink(entry.path()).string();
    ASSERT_EQ(fds.size(), 3u) << "engine " << pid << " holds " << fds.size() << " descriptors";
    EXPECT_EQ(fds["0"].rfind("pipe:", 0), 0u);
    EXPECT_EQ(fds["1"].rfind("pipe:", 0), 0u);
    EXPECT_EQ(fds["2"], "/dev/null");
  }
  ::close(listening);
  ::close(file);
}

// A missing binary fails the search instead of hanging it. The error text, in French, names the
// path and the system's error.
TEST(EnginePool, AnEngineThatCannotStartFailsItsSearches) {
  auto s = settings();
  s.path = "/nonexistent/engine";
  EnginePool pool(s, 1);
  const auto o = runAll(pool, {{kStart, 5, 1, {}}})[0];
  EXPECT_EQ(o.status, SearchOutcome::Status::Failed);
  EXPECT_EQ(o.error, "Stockfish introuvable (/nonexistent/engine) : No such file or directory");
}

}  // namespace
}  // namespace pf::server
