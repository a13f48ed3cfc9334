// The saved-games store on its own, in a store folder holding a library of the earlier JSON
// format: its import, a read of the whole list (what the page fetches after its first paint),
// and the host's time per one-game merge into the full list (a bot game's move), against the
// time of rewriting the whole document once, the way the list was stored before.
//   bench_library_store <store folder> [merges]     (prints the figures)
//   bench_library_store <store folder> import       (imports only: the start-up benchmark)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "store.h"

using namespace pawnforge;
using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path folder = argv[1];
  Store store([&]() -> Result<std::filesystem::path> { return folder; });
  auto start = Clock::now();
  auto read = store.read(kSavedGamesKey);
  if (!read || !read.value()) {
    std::fprintf(stderr, "no library: %s\n", read ? "none" : read.error().c_str());
    return 1;
  }
  const double imported = msSince(start);
  if (argc > 2 && std::string(argv[2]) == "import") return 0;
  const int merges = argc > 2 ? std::stoi(argv[2]) : 200;

  start = Clock::now();
  auto again = store.read(kSavedGamesKey);
  const double readMs = msSince(start);
  const std::string whole = *again.value();

  std::vector<double> times;
  const std::string pgn(900, 'e');
  for (int i = 0; i < merges; ++i) {
    // One game rewritten move after move, as a running bot game is.
    const std::string record =
        R"([{"id":"bot_bench","timestamp":1800000000000,"inProgress":true,"pgn":")" +
        pgn.substr(0, 200 + static_cast<std::size_t>(i) * 3) + "\"}]";
    start = Clock::now();
    if (auto done = store.upsertRecords(kSavedGamesKey, record, 20000); !done) {
      std::fprintf(stderr, "%s\n", done.error().c_str());
      return 1;
    }
    times.push_back(msSince(start));
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double p) {
    return times[std::min(times.size() - 1,
                          static_cast<std::size_t>(p * static_cast<double>(times.size())))];
  };
  start = Clock::now();
  if (!replaceFile(folder / "bench_whole_document.json", whole)) return 1;
  const double rewrite = msSince(start);
  std::filesystem::remove(folder / "bench_whole_document.json");

  std::printf(
      "library store, %.1f MB: import of the earlier JSON file %.0f ms, whole read %.1f ms\n",
      static_cast<double>(whole.size()) / 1e6, imported, readMs);
  std::printf(
      "one-game merge into the full list, %d merges: median %.2f ms, p95 %.2f ms (target <= 5 ms); "
      "rewriting the whole document once: %.1f ms (p95/rewrite %.3f)\n",
      merges, at(0.5), at(0.95), rewrite, at(0.95) / rewrite);
  return 0;
}
