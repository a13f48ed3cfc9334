// The engine session against the real Stockfish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_state.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// The position after three moves for each side, with Black to move.
const std::string kItalian = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3";

bool startsWith(const std::string& s, const char* prefix) {
  // rfind starting at position 0 can only match at the start of the string.
  return s.rfind(prefix, 0) == 0;
}

// Waits until the process has died (a zombie, or already reaped).
void waitUntilDead(pid_t pid) {
  // Reads the pid, name and state fields. The function returns once the file can no longer be read
  // (the process has been reaped) or the state is Z or X.
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    if (!(stat >> pidField >> name >> state) || state == "Z" || state == "X") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Two rounds on one engine. Each result must end with a bestmove line and must contain no
// handshake replies. Every line must start without whitespace, and a third PV must appear.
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
      // A line equals itself minus its leading whitespace only when it had none. Empty lines are
      // allowed through.
      EXPECT_EQ(line, line.empty() ? line : line.substr(line.find_first_not_of(" \t\r\n")));
      sawThirdLine = sawThirdLine || line.find(" multipv 3 ") != std::string::npos;
    }
    EXPECT_TRUE(sawThirdLine);
  }
}

// After SIGKILL, the next search fails with either "Broken pipe" or the engine-stopped text,
// depending on whether the write or the read notices the death first. It ends the session, and the
// call after it starts a different process.
TEST(StockfishTest, EngineKilledFromOutsideIsReplacedOnTheCallAfterTheFailingOne) {
  EngineState engine(STOCKFISH_PATH);
  ASSERT_TRUE(engine.analyze(kItalian, 6, 1).ok());
  const pid_t first = engine.enginePid();
  ASSERT_GT(first, 0);
  ::kill(first, SIGKILL);
  // Waiting for the death keeps the next search from reaching a process that is still alive.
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
  // kill with signal 0 only probes for the pid; a failure means the stop reaped it.
  EXPECT_NE(::kill(first, 0), 0);  // reaped: no such process any more
  ASSERT_TRUE(engine.analyze(kItalian, 6, 2).ok());
  EXPECT_NE(engine.enginePid(), first);
}

// The descriptors a process holds, as "{fd} -> {target}".
std::vector<std::string> openDescriptors(pid_t pid) {
  std::vector<std::string> open;
  // The error_code overload means a descriptor closing during the listing yields an empty target
  // instead of throwing. The sort is lexicographic.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code ec;
    open.push_back(entry.path().filename().string() + " -> " +
                   fs::read_symlink(entry.path(), ec).string());
  }
  std::sort(open.begin(), open.end());
  return open;
}

// The test opens a file, a pipe and a socket without close-on-exec. The engine must still hold
// only descriptor 0 and 1 as pipes and 2 as /dev/null, with none of the test's own descriptors.
TEST(StockfishTest, TheEngineHoldsOnlyItsOwnThreePipes) {
  // What a window's libraries leave behind: descriptors without close-on-exec, a socket among them.
  const int file = ::open("/dev/null", O_RDONLY);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(socket, 0);

  EngineState engine(STOCKFISH_PATH);
  ASSERT_TRUE(engine.analyze(kItalian, 4, 1).ok());
  const auto open = openDescriptors(engine.enginePid());
  ASSERT_EQ(open.size(), 3u) << ::testing::PrintToString(open);
  EXPECT_TRUE(open[0].starts_with("0 -> pipe:")) << open[0];
  EXPECT_TRUE(open[1].starts_with("1 -> pipe:")) << open[1];
  EXPECT_EQ(open[2], "2 -> /dev/null");
  for (const int fd : {file, pipeEnds[0], pipeEnds[1], socket}) ::close(fd);
}

}  // namespace
}  // namespace pawnforge
