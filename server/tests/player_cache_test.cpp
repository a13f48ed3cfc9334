// The Chess.com player cache with a stand-in fetcher: the bounded queue, clients that leave, the
// deadline counted from the request, and the data kept within its limits at every moment.
#include "chesscom/player_cache.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

#include "manual_clock.h"

namespace pf::server::test {
namespace {

using namespace std::chrono_literals;
using Kind = ChessComFailure::Kind;

// Answers a player whose data holds one game record of `pgnBytes[user]` bytes (1 KB by default);
// "lent" waits until released.
struct StandIn {
  std::mutex mutex;
  std::map<std::string, int> calls;
  std::map<std::string, std::size_t> pgnBytes;
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();

  PlayerCache::Fetcher fetcher() {
    return
        [this](const std::string& user, const std::atomic<bool>&, PlayerCache::Clock::time_point) {
          std::size_t bytes = 1000;
          {
            std::lock_guard lock(mutex);
            ++calls[user];
            if (pgnBytes.count(user)) bytes = pgnBytes[user];
          }
          if (user == "lent") {
            entered.set_value();
            released.wait();
          }
          auto data = std::make_shared<ChessComData>();
          data->games.push_back({});
          data->games.back().pgn.assign(bytes, 'x');
          return ChessComResult(std::shared_ptr<const ChessComData>(std::move(data)));
        };
  }
  int callsFor(const std::string& user) {
    std::lock_guard lock(mutex);
    return calls[user];
  }
};

// The result of one get, waited for.
ChessComResult fetched(PlayerCache& cache, const std::string& user) {
  std::promise<ChessComResult> result;
  cache.get(user, [&](const ChessComResult& r) { result.set_value(r); });
  return result.get_future().get();
}

std::optional<Kind> failureOf(const ChessComResult& r) {
  if (const auto* f = std::get_if<ChessComFailure>(&r)) return f->kind;
  return std::nullopt;
}

TEST(PlayerCache, QueueIsBoundedAndDropsWorkNobodyWaitsFor) {
  StandIn standIn;
  PlayerCacheLimits limits;
  limits.threads = 1;
  limits.maxQueued = 2;
  limits.deadline = 200ms;
  ManualClock clock;
  limits.clock = clock.reader();
  PlayerCache cache(standIn.fetcher(), limits);

  std::promise<ChessComResult> slow;
  cache.get("lent", [&](const ChessComResult& r) { slow.set_value(r); });
  standIn.entered.get_future().wait();  // the one thread is busy from here on

  std::atomic<bool> stillThere{true};
  bool leaverAnswered = false;
  cache.get(
      "parti", [&](const ChessComResult&) { leaverAnswered = true; },
      [&] { return stillThere.load(); });
  std::promise<ChessComResult> late;
  cache.get("tard", [&](const ChessComResult& r) { late.set_value(r); });
  EXPECT_EQ(cache.stats().queued, 2u);
  // Past the queue: answered at once, nothing fetched.
  EXPECT_EQ(failureOf(fetched(cache, "trop")), Kind::Busy);
  EXPECT_EQ(standIn.callsFor("trop"), 0);

  stillThere = false;    // the client of "parti" left
  clock.advance(200ms);  // "tard" spends its whole deadline in the queue
  standIn.release.set_value();
  EXPECT_EQ(failureOf(slow.get_future().get()), std::nullopt);
  EXPECT_EQ(failureOf(late.get_future().get()), Kind::Timeout);
  EXPECT_EQ(standIn.callsFor("tard"), 0);
  EXPECT_EQ(standIn.callsFor("parti"), 0);
  EXPECT_FALSE(leaverAnswered);
  EXPECT_EQ(cache.stats().dropped, 1u);
  EXPECT_EQ(cache.stats().queued, 0u);
}

TEST(PlayerCache, KeepsDataWithinItsPlayersAndBytes) {
  StandIn standIn;
  PlayerCacheLimits limits;
  limits.maxPlayers = 3;
  limits.maxBytes = 1 << 20;
  PlayerCache cache(standIn.fetcher(), limits);
  for (const char* user : {"a", "b", "c"}) standIn.pgnBytes[user] = 400 << 10;
  standIn.pgnBytes["geant"] = 2 << 20;

  for (const char* user : {"a", "b", "c"}) ASSERT_EQ(failureOf(fetched(cache, user)), std::nullopt);
  // Two of 400 KB fit in 1 MB: the oldest went.
  EXPECT_EQ(cache.stats().players, 2u);
  EXPECT_LE(cache.stats().bytes, limits.maxBytes);
  fetched(cache, "c");
  EXPECT_EQ(standIn.callsFor("c"), 1);
  fetched(cache, "a");
  EXPECT_EQ(standIn.callsFor("a"), 2);

  // Larger than the whole cache: answered, not kept, and nothing else pushed out for it.
  const auto before = cache.stats();
  EXPECT_EQ(failureOf(fetched(cache, "geant")), std::nullopt);
  fetched(cache, "geant");
  EXPECT_EQ(standIn.callsFor("geant"), 2);
  EXPECT_EQ(cache.stats().players, before.players);

  // Small players: the count limit holds too.
  for (const char* user : {"d", "e", "f", "g"}) fetched(cache, user);
  EXPECT_EQ(cache.stats().players, 3u);
  EXPECT_LE(cache.stats().bytes, limits.maxBytes);
}

}  // namespace
}  // namespace pf::server::test
