/*
 * Drives a diagnosis through a shared state object that the pool callbacks keep alive. runScan
 * prepares the games and starts a first window of them. Each game asks for the positions before
 * the player's moves, then, once all of those are known, for the positions after. When those are
 * known too, the game is judged and starts the next unstarted game. Results are cached by FEN in
 * known, and waiting lets one search serve every game and index that needs the same position. The
 * first failure or the last judged game calls finish, which lets done run once.
 */
#include "chesscom/scan_runner.h"

#include <map>
#include <mutex>

#include "chesscom/scan_texts.h"
#include "review/review_runner.h"

namespace pf::server {

namespace {

struct ScanState : std::enable_shared_from_this<ScanState> {
  EnginePool* pool = nullptr;
  std::shared_ptr<SearchGroup> group;
  std::vector<ScanGame> games;
  std::vector<PositionEvals> evals;
  // Per game, the number of its requested positions still waiting for a search; when it reaches
  // zero the game advances.
  std::vector<int> pending;
  std::vector<char> secondRound;  // per game; not vector<bool>: games advance on different threads
  std::vector<std::vector<PlayerMove>> judged;
  std::function<void(int, int)> progress;
  std::function<void(ScanOutcome)> done;

  std::mutex mutex;
  std::map<std::string, PositionEval> known;
  // For each FEN being searched, every (game, position index) pair that needs the result.
  std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> waiting;
  std::size_t nextGame = 0;
  int gamesDone = 0;
  bool finished = false;

  void startGame(std::size_t k);
  void request(std::size_t k, const std::vector<std::size_t>& positions);
  void onSearch(const std::string& fen, SearchOutcome outcome);
  void advance(std::size_t k);
  void finish(ScanOutcome outcome);
};

void ScanState::startGame(std::size_t k) {
  request(k, positionsBefore(games[k]));
}

void ScanState::request(std::size_t k, const std::vector<std::size_t>& positions) {
  std::vector<std::string> submit;
  bool ready = false;
  {
    std::lock_guard lock(mutex);
    if (finished) return;
    for (const auto index : positions) {
      const auto& fen = games[k].fens[index];
      // A position already searched, in this game or in another, is filled at once and never
      // counts as pending.
      if (const auto it = known.find(fen); it != known.end()) {
        evals[k][index] = it->second;
        continue;
      }
      ++pending[k];
      auto& list = waiting[fen];
      // Only the first requester of a FEN submits a search; later ones join the list and are
      // filled when that search returns.
      if (list.empty()) submit.push_back(fen);
      list.emplace_back(k, index);
    }
    // Nothing pending, for example when every position was already known or the list was empty, so
    // the game moves on directly on this thread.
    ready = pending[k] == 0;
  }
  // Submitting happens outside the lock, and each callback captures a shared pointer, so the state
  // lives until every callback has run.
  auto self = shared_from_this();
  for (auto& fen : submit)
    pool->submit(group, {fen, kScanDepth, 1, {}},
                 [self, fen](SearchOutcome o) { self->onSearch(fen, std::move(o)); });
  if (ready) advance(k);
}

void ScanState::onSearch(const std::string& fen, SearchOutcome outcome) {
  // One failed search ends the whole scan; a cancellation is reported as cancelled, with no error
  // text.
  if (!outcome.ok()) {
    ScanOutcome out;
    out.cancelled = outcome.status == SearchOutcome::Status::Cancelled;
    if (!out.cancelled) out.error = "Moteur indisponible : " + outcome.error;
    finish(std::move(out));
    return;
  }
  const auto eval = positionEval(fen, outcome.lines);
  std::vector<std::size_t> ready;
  {
    std::lock_guard lock(mutex);
    if (finished) return;
    known[fen] = eval;
    auto node = waiting.extract(fen);
    // Extracting the list delivers a FEN's result once; an empty node means no game is waiting for
    // it.
    if (node.empty()) return;
    for (const auto& [k, index] : node.mapped()) {
      evals[k][index] = eval;
      if (--pending[k] == 0) ready.push_back(k);
    }
  }
  for (const auto k : ready) advance(k);
}

void ScanState::advance(std::size_t k) {
  // The first call of advance for a game only asks for the second round of searches; the second
  // call judges the game.
  if (!secondRound[k]) {
    secondRound[k] = 1;
    request(k, positionsAfter(games[k], evals[k]));
    return;
  }
  judged[k] = judgePlayerMoves(games[k], evals[k]);
  std::optional<std::size_t> next;
  int doneNow = 0;
  bool all = false;
  {
    std::lock_guard lock(mutex);
    if (finished) return;
    doneNow = ++gamesDone;
    all = gamesDone == static_cast<int>(games.size());
    // A finished game hands its slot to the next unstarted one, so the number of games in progress
    // stays at the window.
    if (nextGame < games.size()) next = nextGame++;
  }
  progress(doneNow, static_cast<int>(games.size()));
  if (next) startGame(*next);
  if (!all) return;
  std::vector<JudgedGame> list;
  // The pointers to games[i] stay valid because the games vector is not resized after runScan
  // filled it.
  for (std::size_t i = 0; i < games.size(); ++i) list.push_back({&games[i], std::move(judged[i])});
  ScanOutcome out;
  try {
    out.scan = composeScan(list);
  } catch (const std::exception&) {
    out.error = "Erreur interne du serveur.";
  }
  finish(std::move(out));
}

void ScanState::finish(ScanOutcome outcome) {
  {
    std::lock_guard lock(mutex);
    if (finished) return;
    finished = true;
  }
  // The group's other searches are cancelled only when no scan was produced, whether through
  // failure, cancellation or an error while composing.
  if (!outcome.scan) pool->cancel(group);
  done(std::move(outcome));
}

}  // namespace

ChessComScan composeScan(const std::vector<JudgedGame>& games) {
  auto scan = scanFigures(games);
  scan.trainingPriorities = trainingPriorities(scan);
  scan.coachSynthesis = coachSynthesis(scan);
  return scan;
}

void runScan(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
             std::vector<ChessComGame> games, std::function<void(int, int)> progress,
             std::function<void(ScanOutcome)> done) {
  auto state = std::make_shared<ScanState>();
  state->pool = &pool;
  state->group = group;
  for (auto& g : games) state->games.push_back(prepareGame(std::move(g)));
  const auto n = state->games.size();
  state->evals.resize(n);
  for (std::size_t k = 0; k < n; ++k) state->evals[k].resize(state->games[k].fens.size());
  state->pending.assign(n, 0);
  state->secondRound.assign(n, 0);
  state->judged.resize(n);
  state->progress = std::move(progress);
  state->done = std::move(done);
  if (n == 0) {
    // With no games, done runs at once on the caller's thread, with the scan composed from an
    // empty list.
    state->finish({composeScan({}), {}, false});
    return;
  }
  // For example, 4 engines give a window of 5, so games 0 to 4 start now and game 5 starts when
  // the first of them is judged.
  const std::size_t window = static_cast<std::size_t>(pool.stats().engines) + 1;
  std::vector<std::size_t> first;
  {
    // The games are started after the lock is released, because request takes the same mutex,
    // which cannot be locked twice.
    std::lock_guard lock(state->mutex);
    while (state->nextGame < n && state->nextGame < window) first.push_back(state->nextGame++);
  }
  for (const auto k : first) state->startGame(k);
}

}  // namespace pf::server
