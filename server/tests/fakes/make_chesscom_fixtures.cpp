// Writes the games of the Chess.com fixtures that are played by engines: two limited-strength
// Stockfish players with human-like slips, clocks with thinking times, and Chess.com's PGN
// and JSON shapes. Deterministic for a given seed. The hand-written fixtures (short games, odd
// profiles) are kept as they are.
//   pf_make_chesscom_fixtures FIXTURE_DIR
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "analysis/engine_output.h"
#include "chess/position.h"
#include "engine/uci_engine.h"

using namespace pf;
using nlohmann::json;

namespace {

// An opening forced on both sides for its first plies. eco and slug go into the PGN tags and the
// game's opening link.
struct OpeningLine {
  const char* eco;
  const char* slug;
  std::vector<std::string> san;
};

const std::vector<OpeningLine> kOpenings = {
    {"C50", "Italian-Game-Giuoco-Piano", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"}},
    {"C55", "Italian-Game-Two-Knights-Defense", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6"}},
    {"B20", "Sicilian-Defense", {"e4", "c5", "Nc3"}},
    {"B50", "Sicilian-Defense-Open", {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4"}},
    {"C00", "French-Defense", {"e4", "e6", "d4", "d5"}},
    {"B10", "Caro-Kann-Defense", {"e4", "c6", "d4", "d5"}},
    {"B01", "Scandinavian-Defense", {"e4", "d5", "exd5", "Qxd5"}},
    {"D02", "Queens-Pawn-Opening-London-System", {"d4", "d5", "Bf4", "Nf6"}},
    {"D06", "Queens-Gambit", {"d4", "d5", "c4", "e6"}},
    {"C42", "Petrovs-Defense", {"e4", "e5", "Nf3", "Nf6"}},
    {"C44", "Scotch-Game", {"e4", "e5", "Nf3", "Nc6", "d4", "exd4"}},
    {"A10", "English-Opening", {"c4", "e5", "Nc3"}},
};

const std::vector<std::string> kOpponents = {
    "Kasparov_fan77", "lucas-b", "Mireille_K",  "tactique42", "pion_passe", "BretonBlitz",
    "zugzwang_max",   "noor-88", "ChessTonton", "elodie_r",   "fou_du_roi", "Magnus_Not"};

// slip is the chance that choose plays a random legal move. impulse is the chance that such a
// careless move is timed as a flash in thinking.
struct Player {
  std::string name;
  int rating;
  double slip;     // chance of a careless move
  double impulse;  // chance that a careless move is played in a flash
};

// base is the seconds each side starts with; inc is added to the mover's clock after each move.
struct Clock {
  double base, inc;
};

// Formats seconds as h:mm:ss and adds tenths only when they are non-zero. For 65.34: tenths 653, h
// 0, m 1, s 5, t 3, so "0:01:05.3". 120 gives "0:02:00". The 1e-6 keeps a product such as 0.3*10
// from falling just below a whole tenth.
std::string clockText(double seconds) {
  seconds = std::max(0.0, seconds);
  const int tenths = static_cast<int>(std::floor(seconds * 10 + 1e-6));
  const int h = tenths / 36000, m = tenths / 600 % 60, s = tenths / 10 % 60, t = tenths % 10;
  char buf[32];
  if (t)
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d.%d", h, m, s, t);
  else
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", h, m, s);
  return buf;
}

// Formats an epoch time in UTC with an strftime format.
std::string dateText(long long epoch, const char* fmt) {
  const std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

// san and clocks hold one entry per ply. clocks is the mover's time left after the increment, or 0
// in a daily game. The per-side results use Chess.com's words, and seconds sums the thinking time
// spent.
struct Played {
  std::vector<std::string> san;
  std::vector<double> clocks;
  std::string whiteResult, blackResult, termination, result, finalFen;
  double seconds = 0;
};

// Plays one game with a single engine for both sides. Every position is searched at depth 7 for 4
// lines, and the players' slips, clocks and endings are drawn from the shared generator.
class Match {
 public:
  Match(server::UciEngine& engine, std::mt19937& rng) : engine_(engine), rng_(rng) {}

  Played play(const Player& white, const Player& black, const OpeningLine& opening, Clock clock,
              bool daily) {
    Played out;
    auto pos = chess::Position::start();
    double left[2] = {clock.base, clock.base};
    std::map<std::string, int> seen;
    int losingStreak[2] = {0, 0};
    // Capped at 180 plies; a game still running then is scored as an agreed draw below.
    for (int ply = 0; ply < 180; ++ply) {
      const int side = pos.turn() == chess::Color::White ? 0 : 1;
      const Player& p = side == 0 ? white : black;
      // The position is searched even during the forced opening, because the evaluation also
      // drives resignation and draw offers.
      const auto set = search(pos);
      if (set.lines.empty()) break;
      // evalCpWhite is from White's side, so it is negated to give the mover's view.
      const int eval = side == 0 ? set.lines[0].evalCpWhite : -set.lines[0].evalCpWhite;
      const int moveNo = ply / 2 + 1;
      // Resign a lost position now and then, or agree a quiet draw late on.
      losingStreak[side] = eval < -600 ? losingStreak[side] + 1 : 0;
      if (moveNo > 34 && losingStreak[side] >= 4 && chance(0.25)) {
        // When White (side 0) resigns, White is "resigned", Black is "win", and blackWon is true.
        finish(out, side == 0 ? "resigned" : "win", side == 0 ? "win" : "resigned",
               (side == 0 ? black.name : white.name) + " won by resignation", side == 0);
        break;
      }
      // After move 32, a position within 40 centipawns of level has a 6% chance per move of an
      // agreed draw.
      if (moveNo > 32 && std::abs(eval) < 40 && chance(0.06)) {
        finish(out, "agreed", "agreed", "Game drawn by agreement", std::nullopt);
        break;
      }

      bool careless = false;
      chess::Move move;
      if (ply < static_cast<int>(opening.san.size())) {
        move = *pos.parseSan(opening.san[ply]);
      } else {
        move = choose(pos, set, p, careless);
      }
      // Only a careless move can be a flash, so forced opening moves never are.
      double spent = thinking(moveNo, left[side], clock, careless && chance(p.impulse));
      // Daily games spend no clock time; their clocks are recorded as 0 and their PGN gets no
      // clock comments.
      if (daily) spent = 0;
      left[side] -= spent;
      // The flag falls before the move is recorded. The position is then drawn if it has
      // insufficient material, and otherwise the mover loses on time.
      if (!daily && left[side] <= 0) {
        const bool insufficient = [&] {
          auto other = pos;  // the flag falls: a draw only when the winner cannot mate
          return other.isInsufficientMaterial();
        }();
        if (insufficient)
          finish(out, "timevsinsufficient", "timevsinsufficient",
                 "Game drawn by timeout vs insufficient material", std::nullopt);
        else
          finish(out, side == 0 ? "timeout" : "win", side == 0 ? "win" : "timeout",
                 (side == 0 ? black.name : white.name) + " won on time", side == 0);
        out.seconds += clock.base - std::max(0.0, left[side] + spent);
        break;
      }
      // The increment is added before the clock is recorded, so each recorded clock already
      // includes it.
      left[side] += clock.inc;
      out.seconds += spent;
      out.san.push_back(pos.san(move));
      out.clocks.push_back(daily ? 0 : left[side]);
      pos.play(move);

      if (pos.isCheckmate()) {
        finish(out, side == 0 ? "win" : "checkmated", side == 0 ? "checkmated" : "win",
               p.name + " won by checkmate", side == 1);
        break;
      }
      if (pos.isStalemate()) {
        finish(out, "stalemate", "stalemate", "Game drawn by stalemate", std::nullopt);
        break;
      }
      if (pos.isInsufficientMaterial()) {
        finish(out, "insufficient", "insufficient", "Game drawn by insufficient material",
               std::nullopt);
        break;
      }
      const auto fen = pos.fen();
      // Drops the last two FEN fields, the halfmove and fullmove counters, so positions with the
      // same board, side to move, castling and en passant are counted together; a third occurrence
      // draws.
      const auto key = fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
      if (++seen[key] >= 3) {
        finish(out, "repetition", "repetition", "Game drawn by repetition", std::nullopt);
        break;
      }
      // 100 halfmoves without a capture or pawn move is fifty moves by each side.
      if (pos.halfmoves() >= 100) {
        finish(out, "50move", "50move", "Game drawn by 50-move rule", std::nullopt);
        break;
      }
    }
    if (out.result.empty())
      finish(out, "agreed", "agreed", "Game drawn by agreement", std::nullopt);
    out.finalFen = pos.fen();
    return out;
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(rng_) < p; }

  server::EngineLineSet search(const chess::Position& pos) {
    // The stop flag is never set, so each search runs to its full depth.
    std::atomic<bool> never{false};
    const auto fen = pos.fen();
    return server::parseEngineOutput(fen, engine_.search({fen, 7, 4, {}}, never));
  }

  chess::Move choose(const chess::Position& pos, const server::EngineLineSet& set, const Player& p,
                     bool& careless) {
    // One roll decides the move. Below slip it is a random legal move, marked careless. Otherwise
    // below 0.45 the best line is played, below 0.75 the second, and else the third or fourth by
    // the parity of r*100. For example, r 0.80 picks index 2 and r 0.81 picks index 3.
    const double r = std::uniform_real_distribution<>(0, 1)(rng_);
    std::size_t pick = 0;
    if (r < p.slip) {
      careless = true;
      const auto moves = pos.legalMoves();
      return moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(rng_)];
    }
    if (r < 0.45)
      pick = 0;
    else if (r < 0.75)
      pick = 1;
    else
      pick = 2 + static_cast<std::size_t>(r * 100) % 2;
    // The pick falls back to the last line the engine gave; play stops before this when there are
    // no lines.
    pick = std::min(pick, set.lines.size() - 1);
    return *pos.parseUci(set.lines[pick].bestUci);
  }

  // Seconds a move takes: quick in the opening, longer later, quicker when short of time.
  double thinking(int moveNo, double left, Clock clock, bool flash) {
    // A flash takes 0.3 to 2.2 seconds, whatever the clock.
    if (flash) return std::uniform_real_distribution<>(0.3, 2.2)(rng_);
    // Means are set for a three-minute base and scaled to the real one. A 60-second game has a
    // third of the mean, so about 2.2 s in the middlegame.
    const double scale = clock.base / 180.0;
    double mean = moveNo <= 8 ? 1.5 : moveNo <= 25 ? 6.5 : 4.5;
    mean *= scale;
    if (left < 20) mean = std::min(mean, 1.5);
    std::lognormal_distribution<> d(std::log(mean), 0.7);
    // The log-normal median equals mean. The cap of 40% of the time left plus 0.3 s can still pass
    // the time left when under 0.5 s remain, so flags can fall.
    return std::min(d(rng_), left * 0.4 + 0.3);
  }

  void finish(Played& out, std::string white, std::string black, std::string termination,
              std::optional<bool> blackWon) {
    out.whiteResult = std::move(white);
    out.blackResult = std::move(black);
    out.termination = std::move(termination);
    // An empty blackWon is a draw; true gives "0-1" and false gives "1-0".
    out.result = !blackWon ? "1/2-1/2" : *blackWon ? "0-1" : "1-0";
  }

  server::UciEngine& engine_;
  std::mt19937& rng_;
};

// Builds the game's PGN. The start time is taken as 3 s before the time spent ends, counted back
// from endTime. The tags come first, then the movetext, where each move carries its clock comment
// unless the game is daily and Black's moves repeat the move number with "...".
std::string pgnText(const Played& g, const std::string& white, const std::string& black,
                    int whiteElo, int blackElo, const OpeningLine& o, const std::string& tc,
                    long long endTime, const std::string& link, bool daily) {
  const long long start = endTime - static_cast<long long>(g.seconds) - 3;
  std::string s;
  const auto tag = [&](const char* name, const std::string& value) {
    s += std::string("[") + name + " \"" + value + "\"]\n";
  };
  tag("Event", daily ? "Let's Play!" : "Live Chess");
  tag("Site", "Chess.com");
  tag("Date", dateText(start, "%Y.%m.%d"));
  tag("Round", "-");
  tag("White", white);
  tag("Black", black);
  tag("Result", g.result);
  tag("CurrentPosition", g.finalFen);
  tag("Timezone", "UTC");
  tag("ECO", o.eco);
  tag("ECOUrl", std::string("https://www.chess.com/openings/") + o.slug);
  tag("UTCDate", dateText(start, "%Y.%m.%d"));
  tag("UTCTime", dateText(start, "%H:%M:%S"));
  tag("WhiteElo", std::to_string(whiteElo));
  tag("BlackElo", std::to_string(blackElo));
  tag("TimeControl", tc);
  tag("Termination", g.termination);
  tag("StartTime", dateText(start, "%H:%M:%S"));
  tag("EndDate", dateText(endTime, "%Y.%m.%d"));
  tag("EndTime", dateText(endTime, "%H:%M:%S"));
  tag("Link", link);
  s += "\n";
  for (std::size_t i = 0; i < g.san.size(); ++i) {
    const int n = static_cast<int>(i / 2) + 1;
    s += std::to_string(n) + (i % 2 ? "... " : ". ") + g.san[i];
    if (!daily) s += " {[%clk " + clockText(g.clocks[i]) + "]}";
    s += " ";
  }
  s += g.result + "\n";
  return s;
}

// 32 random hex digits grouped 8-4-4-4-12, with no version digits set.
std::string uuid(std::mt19937& rng) {
  static const char* hex = "0123456789abcdef";
  std::string u;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) u += '-';
    u += hex[rng() % 16];
  }
  return u;
}

// Each player keeps one uuid.
json side(const std::string& name, int rating, const std::string& result, std::mt19937& rng) {
  // Static, so a name keeps the same uuid across every game and both players written in one run.
  static std::map<std::string, std::string> ids;
  auto& id = ids[name];
  if (id.empty()) id = uuid(rng);
  std::string lower = name;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {{"rating", rating},
          {"result", result},
          {"@id", "https://api.chess.com/pub/player/" + lower},
          {"username", name},
          {"uuid", id}};
}

// A Chess960 game (left after a few moves): variants are in the archives too.
json chess960Game(const std::string& me, int rating, long long end, std::mt19937& rng) {
  // A fixed Chess960 start followed by ten random non-king moves, so neither side moves its king
  // or castles. The game is recorded as won by abandonment.
  const std::string start = "bnrkqrnb/pppppppp/8/8/8/8/PPPPPPPP/BNRKQRNB w KQkq - 0 1";
  auto pos = *chess::Position::fromFen(start);
  std::string moves;
  for (int ply = 0; ply < 10; ++ply) {
    std::vector<chess::Move> quiet;
    for (const auto& m : pos.legalMoves())
      if (pos.at(m.from)->role != chess::Role::King) quiet.push_back(m);
    const auto m = quiet[rng() % quiet.size()];
    if (ply % 2 == 0) moves += std::to_string(ply / 2 + 1) + ". ";
    moves += pos.san(m) + " ";
    pos.play(m);
  }
  const std::string link = "https://www.chess.com/game/live/" + std::to_string(end);
  const std::string pgn = "[Event \"Live Chess - Chess960\"]\n[Site \"Chess.com\"]\n[Date \"" +
                          dateText(end, "%Y.%m.%d") + "\"]\n[Round \"-\"]\n[White \"" + me +
                          "\"]\n[Black \"pion_passe\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"" +
                          start + "\"]\n[TimeControl \"300\"]\n[Termination \"" + me +
                          " won - game abandoned\"]\n[Link \"" + link + "\"]\n\n" + moves + "1-0\n";
  return {{"url", link},
          {"pgn", pgn},
          {"time_control", "300"},
          {"end_time", end},
          {"rated", true},
          {"uuid", uuid(rng)},
          {"initial_setup", start},
          {"fen", pos.fen()},
          {"time_class", "blitz"},
          {"rules", "chess960"},
          {"white", side(me, rating, "win", rng)},
          {"black", side("pion_passe", rating + 12, "abandoned", rng)}};
}

// The games of one player over a few months, written as monthly archives.
void writePlayer(const std::filesystem::path& dir, const Player& me,
                 const std::vector<std::pair<int, int>>& months, const std::vector<int>& perMonth,
                 server::UciEngine& engine, std::mt19937& rng, long long firstGameId) {
  Match match(engine, rng);
  json archives = json::array();
  long long gameId = firstGameId;
  int rating = me.rating;
  for (std::size_t mi = 0; mi < months.size(); ++mi) {
    const auto [year, month] = months[mi];
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = 1;
    tm.tm_hour = 17;
    long long t = static_cast<long long>(timegm(&tm));
    json games = json::array();
    for (int k = 0; k < perMonth[mi]; ++k) {
      // Games start 9 to 39 hours apart, counted from 17:00 UTC on the month's first day.
      t += 3600 * 9 + static_cast<long long>(rng() % (3600 * 30));
      // The fourth game of the second month is daily, so a player written with a single month has
      // no daily game.
      const bool daily = k == 3 && mi == 1;
      const int kind = static_cast<int>(rng() % 10);
      // kind gives 180+2 half the time, 300 and 600 a fifth each, and 60 one time in ten.
      const Clock clock = daily      ? Clock{86400, 0}
                          : kind < 5 ? Clock{180, 2}
                          : kind < 7 ? Clock{300, 0}
                          : kind < 9 ? Clock{600, 0}
                                     : Clock{60, 0};
      const std::string tc = daily           ? "1/86400"
                             : clock.inc > 0 ? "180+2"
                                             : std::to_string(static_cast<int>(clock.base));
      // 60 s is bullet, 180 and 300 are blitz, 600 is rapid.
      const std::string timeClass = daily              ? "daily"
                                    : clock.base < 180 ? "bullet"
                                    : clock.base < 600 ? "blitz"
                                                       : "rapid";
      const Player opp{kOpponents[rng() % kOpponents.size()],
                       rating - 60 + static_cast<int>(rng() % 120), 0.02, 0.3};
      const bool meWhite = rng() % 2 == 0;
      const auto& opening = kOpenings[rng() % kOpenings.size()];
      const Player& white = meWhite ? me : opp;
      const Player& black = meWhite ? opp : me;
      const auto played = match.play(white, black, opening, clock, daily);
      const std::string myResult = meWhite ? played.whiteResult : played.blackResult;
      // The rating changes before the Elo tags are written, so the player's tag shows the rating
      // after this game.
      rating +=
          myResult == "win" ? 8
          : (myResult == "agreed" || myResult == "repetition" || myResult == "stalemate" ||
             myResult == "insufficient" || myResult == "50move" || myResult == "timevsinsufficient")
              ? 0
              : -8;
      ++gameId;
      const std::string link = std::string("https://www.chess.com/game/") +
                               (daily ? "daily/" : "live/") +
                               std::to_string(daily ? gameId / 1000 : gameId);
      const int whiteElo = meWhite ? rating : opp.rating;
      const int blackElo = meWhite ? opp.rating : rating;
      // Ends 5 s after the scheduled start plus the time spent, and the next game is scheduled
      // from this end.
      const long long end = t + static_cast<long long>(played.seconds) + 5;
      json g{{"url", link},
             {"pgn", pgnText(played, white.name, black.name, whiteElo, blackElo, opening, tc, end,
                             link, daily)},
             {"time_control", tc},
             {"end_time", end},
             {"rated", true},
             {"uuid", uuid(rng)},
             {"initial_setup", chess::Position::start().fen()},
             {"fen", played.finalFen},
             {"time_class", timeClass},
             {"rules", "chess"},
             {"white", side(white.name, whiteElo, played.whiteResult, rng)},
             {"black", side(black.name, blackElo, played.blackResult, rng)},
             {"eco", std::string("https://www.chess.com/openings/") + opening.slug}};
      if (daily) g["start_time"] = end - 86400 * 6;
      games.push_back(std::move(g));
      t = end;
      std::cerr << me.name << " " << year << "/" << month << " game " << k + 1 << ": "
                << played.san.size() << " plies, " << played.termination << "\n";
    }
    // The Chess960 game is added only in the last month of the first player main writes.
    if (mi + 1 == months.size() && me.name == "ana_fr")
      games.push_back(chess960Game(me.name, rating, t + 3600, rng));
    char ym[16];
    std::snprintf(ym, sizeof ym, "%04d/%02d", year, month);
    // The path follows the layout FakeChessCom reads: player/{name}/games/YYYY/MM.json.
    const auto file = dir / "player" / me.name / "games" / (std::string(ym) + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json{{"games", games}}.dump(1) << "\n";
    archives.push_back("https://api.chess.com/pub/player/" + me.name + "/games/" + ym);
  }
  std::ofstream(dir / "player" / me.name / "games" / "archives.json")
      << json{{"archives", archives}}.dump(1) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage : pf_make_chesscom_fixtures DOSSIER\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // A fixed seed makes runs repeat with the same engine. The players share the generator in order,
  // so changing the first player's games also changes the second player's.
  std::mt19937 rng(20261113);
  server::EngineSettings settings;
  settings.path = PAWNFORGE_STOCKFISH;
  // One engine plays every game of both players, and each search runs to completion before the
  // next move.
  server::UciEngine engine(settings);
  // ana_fr: a club player who slips now and then, often in a hurry.
  writePlayer(dir, {"ana_fr", 1450, 0.035, 0.6}, {{2026, 8}, {2026, 9}, {2026, 10}}, {16, 22, 18},
              engine, rng, 141200345000LL);
  writePlayer(dir, {"lea-b", 1180, 0.05, 0.3}, {{2026, 10}}, {5}, engine, rng, 141300512000LL);
  return 0;
}
