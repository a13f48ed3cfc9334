#include "chess/pgn.h"

#include <gtest/gtest.h>

using namespace pf::chess;

TEST(ReadPgn, KeepsMainLineClocks) {
  const auto games = readPgn(
      "1. e4 {[%clk 0:02:59.9]} e5 {[%clk 0:02:58]} (1... c5 {[%clk 0:00:01]}) 2. Nf3\n"
      "{ [%eval 0.3] [%clk 1:00:00.25] } Nc6 {[%clk 0:1:2.5] [%clk 0:00:07]} 3. Bb5 {[%clk 12]} *");
  ASSERT_EQ(games.size(), 1u);
  const std::vector<std::optional<double>> expected = {179.9, 178, 3600.25, 7, std::nullopt};
  ASSERT_EQ(games[0].clockSeconds.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(games[0].clockSeconds[i].has_value(), expected[i].has_value()) << i;
    if (expected[i]) {
      EXPECT_DOUBLE_EQ(*games[0].clockSeconds[i], *expected[i]) << i;
    }
  }
}

TEST(ReadPgn, ClockFieldsWithTooManyDigitsDoNotCount) {
  // Each field has a digit count; longer runs once overflowed while being read.
  const auto games = readPgn(
      "1. e4 {[%clk 0:01:99999999999999999999]} e5 {[%clk 99999999999999999999:00:00]}\n"
      "2. Nf3 {[%clk 0:00:01.99999999999999999999]} Nc6 {[%clk 99999:59:59.999]} *");
  ASSERT_EQ(games.size(), 1u);
  const auto& clocks = games[0].clockSeconds;
  ASSERT_EQ(clocks.size(), 4u);
  EXPECT_FALSE(clocks[0] || clocks[1] || clocks[2]);
  ASSERT_TRUE(clocks[3]);
  EXPECT_DOUBLE_EQ(*clocks[3], 99999 * 3600.0 + 59 * 60 + 59.999);
}

TEST(ReadPgn, LooseTagLinesKeepTheGame) {
  const char* study =
      "[Event \"Study\"]\n[White \"\"Socrates Expert\"\"]\r\n[Black \"Fritz \"the\" machine\"]\n"
      "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 Kd7 2. e5 *";
  const auto games = readPgn(study);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].sanMainLine, (std::vector<std::string>{"e4", "Kd7", "e5"}));
  EXPECT_EQ(games[0].tag("White"), "Socrates Expert");
  EXPECT_EQ(games[0].tag("Black"), "Fritz \"the\" machine");
  EXPECT_EQ(games[0].tag("FEN"), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(parsePgnHeaders(study).white, "Socrates Expert");
}

TEST(ReadPgn, SurvivesHostileText) {
  // Deep nesting, unterminated comments and stray bytes must neither crash nor recurse.
  std::string deep = "1. e4 ";
  deep += std::string(200000, '(') + "e5" + std::string(200000, ')');
  EXPECT_EQ(readPgn(deep).at(0).sanMainLine, std::vector<std::string>{"e4"});
  EXPECT_EQ(readPgn("{" + std::string(100000, 'x')).size(), 1u);
  EXPECT_NO_THROW(readPgn(std::string("\0\xff\xfe[\"]\\", 8)));
}

TEST(ParsePgnHeaders, ReadsTagsFromRawText) {
  struct Case {
    const char* pgn;
    PgnHeaders expected;
  };
  const Case cases[] = {
      {"1. e4 *", {"Blancs", "Noirs", {}, {}, {}, {}}},
      {"[White \"Magnus\"]\n[Black \"Hikaru\"]\n[WhiteElo \"2850\"]\n[BlackElo \"2780\"]\n"
       "[Result \"1-0\"]\n[Date \"2024.01.02\"]",
       {"Magnus", "Hikaru", "2850", "2780", "1-0", "2024.01.02"}},
      // Lower-case names; a name must be followed by white space, so WhiteElo is not White.
      {"[whiteelo \"1500\"]\n[white \"Ann\"]", {"Ann", "Noirs", "1500", {}, {}, {}}},
      // UTCDate wins over Date whatever the order.
      {"[Date \"2020.01.01\"]\n[UTCDate \"2020.01.02\"]",
       {"Blancs", "Noirs", {}, {}, {}, "2020.01.02"}},
      // Empty or blank values count as missing; values are trimmed.
      {"[White \"\"]\n[Black \"  \"]\n[Result \" 0-1 \"]", {"Blancs", "Noirs", {}, {}, "0-1", {}}},
      // An escaped quote spoils the tag; the first readable one counts.
      {"[White \"Li \\\"Kid\\\"\"]\n[Black \"B\"]\n[Black \"C\"]", {"Blancs", "B", {}, {}, {}, {}}},
      // Tags anywhere in the text, even inside comments or on one line.
      {"1. e4 {[White \"Hidden\"]} [Black\t\"Tab\"]", {"Hidden", "Tab", {}, {}, {}, {}}},
      {"[White \"Élodie Müller\"]", {"Élodie Müller", "Noirs", {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    const PgnHeaders h = parsePgnHeaders(c.pgn);
    SCOPED_TRACE(c.pgn);
    EXPECT_EQ(h.white, c.expected.white);
    EXPECT_EQ(h.black, c.expected.black);
    EXPECT_EQ(h.whiteElo, c.expected.whiteElo);
    EXPECT_EQ(h.blackElo, c.expected.blackElo);
    EXPECT_EQ(h.result, c.expected.result);
    EXPECT_EQ(h.date, c.expected.date);
  }
}
