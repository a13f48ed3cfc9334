/*
 * Answers a bot-move request asynchronously on the engine pool. runBotMove checks the FEN, the
 * game state and the playstyle on the caller's thread, then takes one of three paths. It can use
 * Stockfish limited to the Elo, a book move whose resulting position gets a shallow search only
 * for its evaluation, or a six-line search fed to the styled chooser. Each search callback is
 * wrapped so that cancellation, engine failure or an exception still reaches done with a
 * BotOutcome.
 */
#include "bot/bot_runner.h"

#include "analysis/engine_output.h"
#include "bot/styled_move.h"
#include "chess/game.h"
#include "chess/position.h"

namespace pf::server {

namespace {

using Done = std::function<void(BotOutcome)>;

BotOutcome failure(int status, std::string text) {
  BotOutcome out;
  out.status = status;
  out.error = std::move(text);
  return out;
}

// Relays a failed or cancelled search; true when there was one.
bool relayProblem(const SearchOutcome& outcome, const Done& done) {
  // A cancelled search yields no move and keeps status 200; only the cancelled flag tells the
  // caller.
  if (outcome.status == SearchOutcome::Status::Cancelled) {
    BotOutcome out;
    out.cancelled = true;
    done(std::move(out));
    return true;
  }
  // Any other failed search becomes a 503 that carries the engine's error text.
  if (!outcome.ok()) {
    done(failure(503, "Moteur indisponible : " + outcome.error));
    return true;
  }
  return false;
}

// A search callback whose unexpected failure still answers the request.
template <typename Fn>
SearchCallback guardedCallback(Done done, Fn fn) {
  // The callback is mutable because fn may be a mutable lambda, as in tryBook.
  return [done = std::move(done), fn = std::move(fn)](SearchOutcome o) mutable {
    try {
      if (!relayProblem(o, done)) fn(std::move(o));
    } catch (const std::exception&) {
      done(failure(500, "Erreur interne du serveur."));
    }
  };
}

std::string chatLine(const Playstyle& style, const RandomSource& random) {
  // Playstyles::parse rejects empty chatLines, so there is always a line to pick.
  return style.chatLines[pickIndex(random(), style.chatLines.size())];
}

// The book move for the style, when there is one and it is legal here.
bool tryBook(EnginePool& pool, const std::shared_ptr<SearchGroup>& group, const BotTables& t,
             const chess::Position& pos, const std::vector<std::string>& movesSan,
             const BotConfig& bot, const Done& done) {
  // Null when more than eight moves were played or the book has no entry for these moves.
  const auto* list = t.book->choices(movesSan, bot.playstyle);
  if (!list) return false;
  const auto& san = (*list)[pickIndex(t.random(), list->size())];
  const auto move = chess::readSanLikeTree(pos, san);
  // A book move that is not legal here falls back to the styled search.
  if (!move) return false;
  BotMove result;
  result.uci = chess::Position::uci(*move);
  result.san = pos.san(*move);
  result.source = "opening_book";
  result.flavorLine = kBookFlavorLine;
  chess::Position after = pos;
  after.play(*move);
  const std::string fenAfter = after.fen();
  // A depth-8, single-line search of the position after the book move, with no Elo limit; only its
  // evaluation is used.
  pool.submit(group, {fenAfter, 8, 1, {}},
              guardedCallback(done, [result, fenAfter, done](SearchOutcome o) mutable {
                const auto set = parseEngineOutput(fenAfter, o.lines);
                // The evaluation is from White's side after the book move, or 0 when the engine
                // gave no line.
                result.evalCpWhite = set.lines.empty() ? 0 : set.lines.front().evalCpWhite;
                done({result, 200, {}, false});
              }));
  return true;
}

void styledMove(EnginePool& pool, const std::shared_ptr<SearchGroup>& group, const BotTables& t,
                const chess::Position& pos, const BotConfig& bot, const Playstyle& style,
                const Done& done) {
  const std::string fen = pos.fen();
  pool.submit(
      group, {fen, botDepth(bot.elo), 6, {}},
      guardedCallback(done, [fen, pos, bot, style, random = t.random, done](SearchOutcome o) {
        const auto set = parseEngineOutput(fen, o.lines);
        if (set.lines.empty()) return done(failure(503, "Le moteur n'a proposé aucun coup."));
        // Turns the white-relative evaluations into the mover's view so the chooser can always
        // maximize: with Black to move, an evalCpWhite of -120 becomes 120.
        const int sign = pos.turn() == chess::Color::White ? 1 : -1;
        std::vector<Candidate> candidates;
        for (const auto& line : set.lines)
          candidates.push_back({line.bestUci, line.evalCpWhite * sign});
        const auto choice = chooseStyledMove(pos, candidates, style, bot.elo, random);
        // choice.candidate indexes set.lines because the candidates were built in the same order;
        // the reported evaluation stays white-relative.
        BotMove result{choice.uci, choice.san, set.lines[choice.candidate].evalCpWhite,
                       "style_engine", chatLine(style, random)};
        done({result, 200, {}, false});
      }));
}

void limitedStockfish(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
                      const BotTables& t, const chess::Position& pos, const BotConfig& bot,
                      const Playstyle& style, const Done& done) {
  const std::string fen = pos.fen();
  // One line, with the Elo passed to the engine as its strength limit.
  pool.submit(group, {fen, botDepth(bot.elo), 1, bot.elo},
              guardedCallback(done, [fen, pos, style, random = t.random, done](SearchOutcome o) {
                std::string best;
                for (const auto& line : o.lines)
                  if (line.rfind("bestmove ", 0) == 0) best = line.substr(9, line.find(' ', 9) - 9);
                const auto move = pos.parseUci(best);
                // An empty or unparseable best move becomes a 503.
                if (!move) return done(failure(503, "Le moteur n'a proposé aucun coup."));
                const auto set = parseEngineOutput(fen, o.lines);
                // Starts from the first line's evaluation, then switches to the line whose move is
                // the one Stockfish played.
                int eval = set.lines.empty() ? 0 : set.lines.front().evalCpWhite;
                for (const auto& line : set.lines)
                  if (line.bestUci == best) eval = line.evalCpWhite;
                BotMove result{best, pos.san(*move), eval, "style_engine", chatLine(style, random)};
                done({result, 200, {}, false});
              }));
}

}  // namespace

void runBotMove(EnginePool& pool, const std::shared_ptr<SearchGroup>& group,
                const BotTables& tables, std::string fen, std::vector<std::string> movesSan,
                BotConfig bot, std::function<void(BotOutcome)> done) {
  const auto pos = chess::Position::fromFen(fen);
  // These checks answer before any engine work, so done runs on the caller's thread: 400 for a bad
  // FEN, 422 for a finished game, 400 for an unknown style.
  if (!pos) return done(failure(400, "Position illégale : " + fen));
  if (pos->isGameOver()) return done(failure(422, "La partie est déjà terminée."));
  const Playstyle* style = tables.styles->find(bot.playstyle);
  if (!style) return done(failure(400, "Style de jeu inconnu : « " + bot.playstyle + " »."));
  // Stockfish17 never consults the opening book.
  if (bot.engine == BotEngine::Stockfish17)
    return limitedStockfish(pool, group, tables, *pos, bot, *style, done);
  if (tryBook(pool, group, tables, *pos, movesSan, bot, done)) return;
  styledMove(pool, group, tables, *pos, bot, *style, done);
}

}  // namespace pf::server
