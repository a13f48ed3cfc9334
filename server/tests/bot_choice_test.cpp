// The bot's opening book and its styled choice among engine lines.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "bot/opening_book.h"
#include "bot/playstyles.h"
#include "bot/styled_move.h"

namespace pf::server {
namespace {

const Playstyles& styles() {
  static const Playstyles s =
      Playstyles::load(std::string(PAWNFORGE_DATA_DIR) + "/playstyles.json");
  return s;
}
const OpeningBook& book() {
  static const OpeningBook b =
      OpeningBook::load(std::string(PAWNFORGE_DATA_DIR) + "/opening-book.json");
  return b;
}

chess::Position at(const char* fen) {
  return *chess::Position::fromFen(fen);
}

// A fixed sequence of draws that counts how many were taken.
struct Draws {
  std::vector<double> values;
  std::size_t taken = 0;
  RandomSource source() {
    return [this] { return values[taken++ % values.size()]; };
  }
};

TEST(BotChoice, EloSetsDepthWindowAndNoise) {
  struct Row {
    int elo, depth, window, noise;
  } rows[] = {{400, 6, 398, 62},   {800, 6, 301, 53},  {1000, 9, 259, 49}, {1400, 9, 184, 40},
              {1700, 12, 137, 33}, {2000, 12, 99, 27}, {2300, 15, 69, 20}, {2600, 15, 47, 13},
              {3000, 15, 31, 4},   {3200, 15, 28, 3}};
  for (const auto& r : rows) {
    EXPECT_EQ(botDepth(r.elo), r.depth) << r.elo;
    EXPECT_EQ(styleWindow(r.elo), r.window) << r.elo;
    EXPECT_EQ(noiseAmplitude(r.elo), r.noise) << r.elo;
  }
}

TEST(BotChoice, BookListsFallBackOnTheBalancedStyle) {
  using V = std::vector<std::string>;
  struct Case {
    V moves;
    const char* style;
    std::optional<V> want;
  } cases[] = {
      {{}, "aggressive", V{"e4"}},
      {{}, "human_balanced", V{"e4", "d4"}},
      {{"e4", "e5"}, "human_balanced", std::nullopt},
      {{"e4", "e5"}, "aggressive", V{"Nf3", "f4", "Nc3"}},
      {{"e4", "e5", "Nf3", "Nf6", "Nxe5"}, "tricky", V{"Nc6"}},
      {{"e4", "e5", "Nf3", "Nf6", "Nxe5"}, "chaotic", V{"Nc6"}},
      {{"e4", "e5", "Nf3", "Nf6", "Nxe5"}, "positional", std::nullopt},
      {{"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5"}, "grinder", std::nullopt},
      {{"e4"}, "chaotic", V{"d5", "g6"}},
      {{"d4", "d5", "c4"}, "chaotic", std::nullopt},
      {{"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3", "Nf6", "d4"}, "human_balanced", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto* got = book().choices(c.moves, c.style);
    if (c.want) {
      ASSERT_NE(got, nullptr) << c.style << " after " << c.moves.size();
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(got, nullptr) << c.style << " after " << c.moves.size();
    }
  }
}

TEST(BotChoice, StyleTermsOfBuiltMoves) {
  // Castling that gives check earns both the castling and the check terms.
  auto pos = at("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
  auto t = styleTerms(pos, *pos.parseUci("e1g1"));
  EXPECT_EQ(pos.san(*pos.parseUci("e1g1")), "O-O+");
  EXPECT_GE(t.solidity, 115);
  EXPECT_GE(t.kingAttack, 85);
  EXPECT_EQ(t.tension, 45 + 25);  // check, no queen gone; the rook stays on the first rank

  // Taking the queen: a queen is gone, nine points removed.
  pos = at("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
  t = styleTerms(pos, *pos.parseUci("d2d5"));
  EXPECT_EQ(t.simplification, 24 * 9 + 95);
  EXPECT_EQ(t.tension, -90);

  // A quiet central knight move: solidity for the centre and the minor piece at home side.
  pos = at("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
  t = styleTerms(pos, *pos.parseUci("b1c3"));
  EXPECT_EQ(t.solidity, 26 + 30);
  EXPECT_EQ(t.simplification, -10);

  // The balanced style never adds a bonus; the chaotic one counts simplification against.
  const StyleTerms any{100, 50, 40, 30};
  EXPECT_EQ(styleBonus(any, styles().find("human_balanced")->weights), 0);
  EXPECT_DOUBLE_EQ(styleBonus({0, 0, 40, 0}, styles().find("chaotic")->weights), -40);
}

TEST(BotChoice, ChoosesInsideTheWindowWithOneDrawPerLegalCandidate) {
  const auto pos = at("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  const std::vector<Candidate> candidates = {
      {"d2d3", 30}, {"e1g1", 28}, {"zz00", 25}, {"f3g5", 0}, {"a2a4", -300}};
  Draws draws{{0.5}};
  // At 3200 the window is 28: a2a4 and f3g5 are out, the unreadable move scores -99999.
  auto choice =
      chooseStyledMove(pos, candidates, *styles().find("human_balanced"), 3200, draws.source());
  EXPECT_EQ(choice.uci, "d2d3");
  EXPECT_EQ(choice.san, "d3");
  EXPECT_EQ(draws.taken, 2u);  // d2d3 and e1g1, not the unreadable move

  // The defensive style gives up two centipawns to castle.
  draws.taken = 0;
  choice = chooseStyledMove(pos, candidates, *styles().find("defensive"), 3200, draws.source());
  EXPECT_EQ(choice.uci, "e1g1");
  EXPECT_EQ(choice.san, "O-O");
  EXPECT_EQ(choice.candidate, 1u);

  // With a wide window the aggressive style goes for the knight jump towards the king.
  draws.taken = 0;
  choice = chooseStyledMove(pos, candidates, *styles().find("aggressive"), 1400, draws.source());
  EXPECT_EQ(choice.uci, "f3g5");
  EXPECT_EQ(draws.taken, 3u);
}

TEST(BotChoice, NoiseDecidesBetweenEqualMoves) {
  const auto pos = at("4k3/8/8/8/8/8/PP6/4K3 w - - 0 1");
  const std::vector<Candidate> candidates = {{"a2a3", 0}, {"b2b3", 0}};
  Draws low{{0.0, 0.99}};
  EXPECT_EQ(
      chooseStyledMove(pos, candidates, *styles().find("human_balanced"), 400, low.source()).uci,
      "b2b3");
  Draws high{{0.99, 0.0}};
  EXPECT_EQ(
      chooseStyledMove(pos, candidates, *styles().find("human_balanced"), 400, high.source()).uci,
      "a2a3");
  // Equal scores keep the engine's order.
  Draws same{{0.5}};
  EXPECT_EQ(
      chooseStyledMove(pos, candidates, *styles().find("human_balanced"), 400, same.source()).uci,
      "a2a3");
}

// data/vectors/styled-moves.json is written by the interface
// (ui/src/bot/styledMoveVectors.test.ts): the same candidates, style, Elo and noise draws must give
// the same terms and the same move.
TEST(BotChoice, SameStyledMovesAsTheInterface) {
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/styled-moves.json");
  const auto all = nlohmann::json::parse(in);
  ASSERT_GE(all.size(), 40u);
  for (const auto& v : all) {
    const std::string name = v.at("name");
    const auto pos = chess::Position::fromFen(v.at("fen").get<std::string>());
    ASSERT_TRUE(pos) << name;
    std::vector<Candidate> candidates;
    for (const auto& c : v.at("candidates")) {
      candidates.push_back({c.at("uci"), c.at("evalCp")});
      const auto move = pos->parseUci(candidates.back().uci);
      ASSERT_EQ(move.has_value(), v.at("terms").contains(candidates.back().uci))
          << name << " " << candidates.back().uci;
      if (!move) continue;
      const auto terms = styleTerms(*pos, *move);
      const auto& want = v.at("terms").at(candidates.back().uci);
      EXPECT_EQ(terms.kingAttack, want.at("kingAttack").get<double>()) << name;
      EXPECT_EQ(terms.solidity, want.at("solidity").get<double>()) << name;
      EXPECT_EQ(terms.simplification, want.at("simplification").get<double>()) << name;
      EXPECT_EQ(terms.tension, want.at("tension").get<double>()) << name;
    }
    Draws draws{v.at("draws").get<std::vector<double>>()};
    if (draws.values.empty()) draws.values.push_back(0.5);  // none may be taken
    const auto* style = styles().find(v.at("style").get<std::string>());
    ASSERT_NE(style, nullptr) << name;
    const auto chosen = chooseStyledMove(*pos, candidates, *style, v.at("elo"), draws.source());
    EXPECT_EQ(chosen.uci, v.at("chosen").at("uci").get<std::string>()) << name;
    EXPECT_EQ(chosen.san, v.at("chosen").at("san").get<std::string>()) << name;
    EXPECT_EQ(chosen.candidate, v.at("chosen").at("index").get<std::size_t>()) << name;
    EXPECT_EQ(draws.taken, v.at("draws").size()) << name;
  }
}

TEST(BotChoice, TablesReadFromTheDataFolder) {
  ASSERT_EQ(styles().all().size(), 7u);
  EXPECT_EQ(styles().all().front().id, "human_balanced");
  for (const auto& s : styles().all()) EXPECT_EQ(s.chatLines.size(), 3u) << s.id;
  EXPECT_THROW(Playstyles::parse("[{\"id\": 1}]"), std::runtime_error);
  EXPECT_THROW(OpeningBook::parse("{\"e4\": {\"aggressive\": \"e5\"}}"), std::runtime_error);
  EXPECT_THROW(Playstyles::load("/nonexistent/playstyles.json"), std::runtime_error);
}

}  // namespace
}  // namespace pf::server
