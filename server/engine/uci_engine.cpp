/*
 * Drives one Stockfish process over UCI. The constructor starts it, runs the uci handshake, reads
 * the UCI_Elo range, sets threads and hash, and waits for readyok. search sets per-search options,
 * sends position and go, and collects lines up to bestmove. readUntil is the only reader and
 * throws EngineFailure on a closed pipe or a missed deadline. writeMutex_ orders writes between
 * search and requestStop, which may come from another thread.
 */
#include "engine/uci_engine.h"

#include <algorithm>
#include <cstring>
#include <sstream>

extern char** environ;

namespace pf::server {

namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// "option name UCI_Elo type spin default 1350 min 1350 max 2850"
void readEloRange(const std::string& line, EloRange& range) {
  // Only the UCI_Elo option line is read. Each "min" or "max" word takes the next token, so the
  // example above gives 1350..2850.
  if (!startsWith(line, "option name UCI_Elo ")) return;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word == "min") in >> range.min;
    if (word == "max") in >> range.max;
  }
}

// Throws std::runtime_error with the system's text when the engine cannot be started.
std::unique_ptr<ChildProcess> startProcess(const std::string& path) {
  auto started = ChildProcess::start(path, environ);
  if (!started.process) throw std::runtime_error(std::strerror(started.error));
  return std::move(started.process);
}

}  // namespace

int clampDepth(int depth) {
  return engine::clampDepth(depth);
}
int clampMultipv(int multipv) {
  return engine::clampMultiPv(multipv);
}

// The function try block lets an EngineFailure pass unchanged and wraps any other exception, such
// as a failed start, in one naming the path.
UciEngine::UciEngine(const EngineSettings& settings) try
    : settings_(settings), process_(startProcess(settings.path)) {
  // A single 15-second deadline covers both the uciok and the readyok waits.
  const auto deadline = ChildProcess::Clock::now() + std::chrono::seconds(15);
  send("uci");
  // Every line before uciok is scanned. If no UCI_Elo line appears, the EloRange defaults stand.
  for (const auto& line : readUntil("uciok", deadline)) readEloRange(line, elo_);
  send("setoption name Threads value " + std::to_string(settings_.threads));
  send("setoption name Hash value " + std::to_string(settings_.hashMb));
  // The hash table is made now, so that a search's own "isready" answers at once.
  send("isready");
  readUntil("readyok", deadline);
} catch (const EngineFailure&) {
  throw;
} catch (const std::exception& e) {
  throw EngineFailure("Stockfish introuvable (" + settings.path + ") : " + e.what());
}

void UciEngine::send(const std::string& line) {
  if (process_->writeLine(line) != 0) throw EngineFailure("Stockfish s'est arrêté");
}

std::vector<std::string> UciEngine::readUntil(std::string_view prefix,
                                              ChildProcess::Clock::time_point deadline) {
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    switch (process_->readLine(line, deadline)) {
      case ChildProcess::Read::Closed:
      case ChildProcess::Read::Failed:
        throw EngineFailure("Stockfish s'est arrêté");
      case ChildProcess::Read::Timeout:
        throw EngineFailure("Stockfish ne répond plus");
      case ChildProcess::Read::Line:
        break;
    }
    lines.push_back(trim(line));
    // A prefix match, so "bestmove e2e4 ponder e7e5" ends the wait for "bestmove".
    if (startsWith(lines.back(), prefix)) return lines;
  }
}

std::vector<std::string> UciEngine::search(const SearchRequest& request,
                                           const std::atomic<bool>& cancelled) {
  using namespace std::chrono;
  {
    // The lock covers only the writes and is released before readUntil, so requestStop is not held
    // up by reading.
    std::lock_guard lock(writeMutex_);
    send("setoption name MultiPV value " + std::to_string(clampMultipv(request.multipv)));
    if (request.limitElo) {
      // With a range of 1350..2850, a request for 3000 plays at 2850.
      const int elo = std::clamp(*request.limitElo, elo_.min, elo_.max);
      send("setoption name UCI_LimitStrength value true");
      send("setoption name UCI_Elo value " + std::to_string(elo));
      // The options persist in the engine, so limited_ records them for a later unlimited search
      // to switch off.
      limited_ = true;
    } else if (limited_) {
      send("setoption name UCI_LimitStrength value false");
      limited_ = false;
    }
    // Clearing the hash before a node-limited search is what makes it repeatable.
    if (request.nodes > 0) send("ucinewgame");
    send("isready");
  }
  readUntil("readyok", ChildProcess::Clock::now() + settings_.grace);
  {
    std::lock_guard lock(writeMutex_);
    // Checking the flag and setting searching_ under one lock leaves no gap. The pool sets the
    // flag before calling requestStop, so a stop request either comes first and is seen here, or
    // finds searching_ set and sends "stop".
    if (cancelled.load()) return {};
    send("position fen " + request.fen);
    send(engine::goLine(request.depth, request.nodes));
    searching_ = true;
  }
  // With the default 2000 ms grace, this is kMoveTimeMs plus 2 s.
  const auto deadline = ChildProcess::Clock::now() + milliseconds(kMoveTimeMs) + settings_.grace;
  auto lines = readUntil("bestmove", deadline);
  std::lock_guard lock(writeMutex_);
  // Cleared so that a later requestStop does not send "stop" to an idle engine.
  searching_ = false;
  return lines;
}

void UciEngine::requestStop() {
  std::lock_guard lock(writeMutex_);
  // The write result is ignored; a broken pipe shows up as a closed read in search.
  if (searching_) (void)process_->writeLine("stop");
}

}  // namespace pf::server
