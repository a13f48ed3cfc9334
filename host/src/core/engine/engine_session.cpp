/*
 * Runs a UCI chess engine as a child process and handles its text dialogue. start launches it,
 * completes the uci/uciok handshake and sets the thread and hash options. Each search then goes
 * through prepare, go and collect, with all traffic passing through sendLine and readUntil.
 */
#include "engine_session.h"

#include <cerrno>

#include "child_env.h"
#include "engine/uci_limits.h"
#include "utf8.h"

namespace pawnforge {

namespace {
constexpr std::size_t kMaxFenBytes = 100;
}  // namespace

bool isAcceptableFen(std::string_view fen) {
  // The length test comes first and bounds the scan: a 101-byte string is refused without looking
  // at its bytes.
  if (fen.size() > kMaxFenBytes) return false;
  for (std::size_t i = 0; i < fen.size(); ++i) {
    const auto b = static_cast<unsigned char>(fen[i]);
    // Tab, CR and line feed are all below 0x20; a line feed inside the FEN would end the position
    // command early and start another engine command.
    if (b < 0x20 || b == 0x7F) return false;
    // U+0080..U+009F are encoded as C2 80..C2 9F.
    if (b == 0xC2 && i + 1 < fen.size()) {
      const auto next = static_cast<unsigned char>(fen[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

std::uint32_t clampDepth(std::uint32_t depth) {
  return static_cast<std::uint32_t>(pf::engine::clampDepth(depth));
}

std::uint32_t clampMultiPv(std::uint32_t multipv) {
  return static_cast<std::uint32_t>(pf::engine::clampMultiPv(multipv));
}

Result<std::unique_ptr<EngineSession>> EngineSession::start(const std::filesystem::path& engine,
                                                            std::uint32_t threads,
                                                            std::uint32_t hashMb) {
  const std::string path = engine.string();
  ChildEnvironment env;  // the user's, without what the host set for its web process
  auto started = pf::engine::ChildProcess::start(path, env.data());
  if (!started.process)
    return fail("Stockfish introuvable (" + path + ") : " + systemFailure(started.error).text);

  // The constructor is private, so std::make_unique cannot reach it; the unique_ptr owns the
  // session at once.
  std::unique_ptr<EngineSession> session(new EngineSession(std::move(started.process)));
  if (auto sent = session->sendLine("uci"); !sent) return sent.failure();
  if (auto replies = session->readUntil("uciok"); !replies) return replies.failure();
  // UCI sends no reply to setoption, so these lines are written without reading anything back.
  for (const std::string& line : {"setoption name Threads value " + std::to_string(threads),
                                  "setoption name Hash value " + std::to_string(hashMb)}) {
    if (auto sent = session->sendLine(line); !sent) return sent.failure();
  }
  return session;
}

// The process ends (killed, then waited for) with its own destructor.
EngineSession::~EngineSession() = default;

Result<Done> EngineSession::sendLine(std::string_view text) {
  const int err = process_->writeLine(text);
  // A closed pipe is an engine that ended, whether it died before or after its last line.
  if (err == EPIPE) return fail(kEngineStopped);
  // The host ignores SIGPIPE, so a write to a dead engine reports EPIPE instead of ending the
  // process; any other errno goes to systemFailure unchanged.
  if (err != 0) return systemFailure(err);
  return Done{};
}

Result<std::vector<std::string>> EngineSession::readUntil(std::string_view prefix) {
  std::vector<std::string> lines;
  std::string raw;
  for (;;) {
    switch (process_->readLine(raw)) {
      case pf::engine::ChildProcess::Read::Closed:
      case pf::engine::ChildProcess::Read::Timeout:  // no deadline: never
        return fail(kEngineStopped);
      case pf::engine::ChildProcess::Read::Failed:
        return systemFailure(process_->error());
      case pf::engine::ChildProcess::Read::Line:
        break;
    }
    // One invalid byte sequence fails the whole read, and the lines gathered so far are discarded.
    if (!isValidUtf8(raw)) return fail(kInvalidUtf8);
    std::string_view line = trimUnicodeSpace(raw);
    // The matching line is stored too and is the last element, so collect's result ends with its
    // bestmove line.
    lines.emplace_back(line);
    if (line.starts_with(prefix)) return lines;
  }
}

Result<Done> EngineSession::prepare(std::string_view fen, std::uint32_t multipv, bool fresh) {
  if (!isAcceptableFen(fen)) return fail(kInvalidFen);
  const std::string setMultiPv =
      "setoption name MultiPV value " + std::to_string(clampMultiPv(multipv));
  if (auto sent = sendLine(setMultiPv); !sent) return sent;
  if (fresh) {
    if (auto sent = sendLine("ucinewgame"); !sent) return sent;
  }
  // The isready/readyok round trip makes sure the engine has handled MultiPV and any ucinewgame
  // before the position arrives.
  if (auto sent = sendLine("isready"); !sent) return sent;
  // Lines written before readyok are read here and dropped, so collect sees only this search's
  // output.
  if (auto replies = readUntil("readyok"); !replies) return replies.failure();
  return sendLine("position fen " + std::string(fen));
}

// Sends the go line only and reads nothing, so the owner can call interrupt before collect reads
// the result.
Result<Done> EngineSession::go(std::uint32_t depth, std::uint64_t fixedNodes) {
  return sendLine(pf::engine::goLine(depth, fixedNodes));
}

}  // namespace pawnforge
