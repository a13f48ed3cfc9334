// The engine session against the real Stockfish.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine_state.h"

namespace pawnforge {
namespace {

const std::string kItalian = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Waits until the process has died (a zombie, or already reaped).
void waitUntilDead(pid_t pid) {
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    if (!(stat >> pidField >> name >> state) || state == "Z" || state == "X") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(StockfishTest, SearchReturnsItsLinesEndingWithBestmove) {
  EngineState engine(STOCKFISH_PATH);
  for (int round = 0; round < 2; ++round) {
    auto lines = engine.analyze(kItalian, 8, 3);
    ASSERT_TRUE(lines.ok()) << lines.error();
    ASSERT_FALSE(lines.value().empty());
    EXPECT_TRUE(startsWith(lines.value().back(), "bestmove "));
    bool sawThirdLine = false;
    for (const auto& line : lines.value()) {
      SCOPED_TRACE(line);
      EXPECT_FALSE(startsWith(line, "uciok") || startsWith(line, "readyok") ||
                   startsWith(line, "id ") || startsWith(line, "option "));
      EXPECT_EQ(line, line.empty() ? line : line.substr(line.find_first_not_of(" \t\r\n")));
      sawThirdLine = sawThirdLine || line.find(" multipv 3 ") != std::string::npos;
    }
    EXPECT_TRUE(sawThirdLine);
  }
}

TEST(StockfishTest, EngineKilledFromOutsideIsReplacedOnTheCallAfterTheFailingOne) {
  EngineState engine(STOCKFISH_PATH);
  ASSERT_TRUE(engine.analyze(kItalian, 6, 1).ok());
  const pid_t first = engine.enginePid();
  ASSERT_GT(first, 0);
  ::kill(first, SIGKILL);
  waitUntilDead(first);

  auto failed = engine.analyze(kItalian, 6, 1);
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error() == "Broken pipe" || failed.error() == "Stockfish s'est arrêté")
      << failed.error();
  EXPECT_EQ(engine.enginePid(), 0);

  auto next = engine.analyze(kItalian, 6, 1);
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_NE(engine.enginePid(), first);
  EXPECT_GT(engine.enginePid(), 0);
}

TEST(StockfishTest, StopEndsTheProcessAndTheNextSearchStartsANewOne) {
  EngineState engine(STOCKFISH_PATH);
  ASSERT_TRUE(engine.analyze(kItalian, 6, 2).ok());
  const pid_t first = engine.enginePid();
  ASSERT_TRUE(engine.stop().ok());
  EXPECT_EQ(engine.enginePid(), 0);
  EXPECT_NE(::kill(first, 0), 0);  // reaped: no such process any more
  ASSERT_TRUE(engine.analyze(kItalian, 6, 2).ok());
  EXPECT_NE(engine.enginePid(), first);
}

}  // namespace
}  // namespace pawnforge
