/*
 * Runs a review as two chained rounds of engine searches that share one ReviewState, kept alive by
 * the callbacks' shared_ptr. runReview searches every position for one line. secondPass turns
 * those results into evaluations, picks the moves that need a two-line search and launches those
 * searches. finish builds the TopTwo entries and composes the record. Each stage runs under guard,
 * and a failed or cancelled search in either round ends the review through done.
 */
#include "review/review_runner.h"

#include "analysis/engine_output.h"
#include "chess/pgn.h"
#include "engine/fan_out.h"
#include "review/review_compose.h"

namespace pf::server {

namespace {

// Captured by the search callbacks, so it outlives the runReview call. extra lists the two-line
// plies in the order of the second round's outcomes.
struct ReviewState {
  EnginePool* pool;
  std::shared_ptr<SearchGroup> group;
  chess::PgnHeaders headers;
  chess::GameLine line;
  std::vector<std::string> fens;
  std::vector<PositionEval> evals;
  std::vector<std::size_t> extra;
  std::uint64_t nodes = kDeepReviewNodes;
  std::function<void(ReviewOutcome)> done;
};

// Reports a failed or cancelled search; true when there was one.
bool reportProblem(const std::vector<SearchOutcome>& outcomes, ReviewState& state) {
  // A cancellation sets cancelled with no error text; any other failure carries the engine's
  // message in French.
  const auto* problem = firstProblem(outcomes);
  if (!problem) return false;
  ReviewOutcome out;
  out.cancelled = problem->status == SearchOutcome::Status::Cancelled;
  if (!out.cancelled) out.error = "Moteur indisponible : " + problem->error;
  state.done(std::move(out));
  return true;
}

// Runs one stage; an unexpected failure still answers the request.
void guard(const std::shared_ptr<ReviewState>& state,
           void (*stage)(const std::shared_ptr<ReviewState>&, std::vector<SearchOutcome>),
           std::vector<SearchOutcome> outcomes) {
  // Only std::exception is caught. The reply then has no review, a generic error and cancelled set
  // to false.
  try {
    stage(state, std::move(outcomes));
  } catch (const std::exception&) {
    state->done({std::nullopt, "Erreur interne du serveur.", false});
  }
}

void finish(const std::shared_ptr<ReviewState>& state, std::vector<SearchOutcome> outcomes) {
  if (reportProblem(outcomes, *state)) return;
  // One slot per move, left empty unless the move got a two-line search that produced lines.
  std::vector<std::optional<TopTwo>> topTwo(state->line.nodes.size());
  for (std::size_t k = 0; k < state->extra.size(); ++k) {
    // outcomes[k] answers extra[k], and fens[i] is the position before move i, which is the one
    // searched for it.
    const auto i = state->extra[k];
    const auto set = parseEngineOutput(state->fens[i], outcomes[k].lines);
    if (set.lines.empty()) continue;
    TopTwo top;
    top.firstUci = set.lines[0].bestUci;
    top.firstSan = set.lines[0].bestSan;
    top.firstCp = set.lines[0].evalCpWhite;
    if (set.lines.size() > 1) top.secondCp = set.lines[1].evalCpWhite;
    topTwo[i] = std::move(top);
  }
  state->done(
      {composeReview(std::move(state->headers), state->line, state->evals, topTwo), {}, false});
}

void secondPass(const std::shared_ptr<ReviewState>& state, std::vector<SearchOutcome> outcomes) {
  if (reportProblem(outcomes, *state)) return;
  // Outcome i is paired with fens[i], so evals gets one entry per position, which is what
  // composeReview indexes.
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    state->evals.push_back(positionEval(state->fens[i], outcomes[i].lines));
  state->extra = pliesNeedingTopTwo(state->line, state->evals);
  std::vector<SearchRequest> searches;
  for (const auto i : state->extra) searches.push_back({state->fens[i], 0, 2, {}, state->nodes});
  searchAll(*state->pool, state->group, std::move(searches),
            [state](std::vector<SearchOutcome> o) { guard(state, finish, std::move(o)); });
}

}  // namespace

PositionEval positionEval(const std::string& fen, const std::vector<std::string>& output) {
  PositionEval e;
  const auto set = parseEngineOutput(fen, output);
  // With no parsable line, the score stays 0 and the best moves stay empty; composeReview then
  // shows the played move as the best.
  if (set.lines.empty()) return e;
  const auto& first = set.lines.front();
  e.cp = first.evalCpWhite;
  e.mate = first.mateWhite;
  e.bestSan = first.bestSan;
  e.bestUci = first.bestUci;
  e.pvUci = first.pvUci;
  return e;
}

void runReview(EnginePool& pool, const std::shared_ptr<SearchGroup>& group, std::string pgn,
               ReviewBudget budget, std::function<void(ReviewOutcome)> done) {
  auto state = std::make_shared<ReviewState>();
  state->pool = &pool;
  state->group = group;
  state->headers = chess::parsePgnHeaders(pgn);
  state->line = reviewedLine(pgn);
  state->done = std::move(done);
  // The same node budget is used for both rounds of searches.
  state->nodes = reviewNodes(budget);
  // A game with no moves is answered at once on the caller's thread, with empty evaluations, which
  // composeReview never reads.
  if (state->line.nodes.empty()) {
    state->done({composeReview(std::move(state->headers), state->line, {}, {}), {}, false});
    return;
  }
  state->fens = reviewPositions(state->line);
  std::vector<SearchRequest> searches;
  for (const auto& fen : state->fens) searches.push_back({fen, 0, 1, {}, state->nodes});
  searchAll(pool, group, std::move(searches),
            [state](std::vector<SearchOutcome> o) { guard(state, secondPass, std::move(o)); });
}

}  // namespace pf::server
