/*
 * Checks the French texts built for moves, boards, evaluations and verdicts, the translation of
 * SAN piece letters, the opening lookup and the scoring functions against fixed strings and
 * numbers. The opening table is shared state. One test loads its own file and checks that a failed
 * load keeps the previous table. It then reloads the default so the tests after it see the usual
 * entries.
 */
#include "chess/french.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace pf::chess;

TEST(DescribeMove, FrenchSentences) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* castleCheck = "5k2/8/8/8/8/8/8/4K2R w K - 0 1";
  struct Case {
    const char* fen;
    const char* uci;
    const char* text;
  };
  // Both castling spellings, e1g1 and e1h1, must give the same sentence, with the check announced
  // after it. The e5d6 case names the pawn taken en passant although d6 is empty.
  for (const Case& c : {
           // The e2e5, zz and not-a-fen cases expect the UCI text back unchanged when the move or
           // the FEN cannot be read or played.
           Case{start, "g1f3", "Le cavalier g1 va en f3"},
           Case{start, "e2e4", "Le pion e2 avance en e4"},
           Case{start, "e2e5", "e2e5"},
           Case{start, "zz", "zz"},
           Case{"not a fen", "e2e4", "e2e4"},
           Case{"rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6",
                "Le pion e5 prend le pion en d6"},
           Case{"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7",
                "La dame h5 prend le pion en f7 : échec et mat"},
           Case{"4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7h8q",
                "Le pion g7 prend la tour en h8 et devient une dame avec échec"},
           Case{"1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8n",
                "Le pion c7 avance en c8 et devient un cavalier"},
           Case{"1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7b8r",
                "Le pion c7 prend le cavalier en b8 et devient une tour avec échec"},
           Case{"1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8b",
                "Le pion c7 avance en c8 et devient un fou"},
           Case{castleCheck, "e1g1", "Petit roque avec échec"},
           Case{castleCheck, "e1h1", "Petit roque avec échec"},
           Case{"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "Grand roque"},
           Case{"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", "Le roi e1 prend la dame en d2"},
           Case{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "La tour a1 va en a8 avec échec"},
       }) {
    EXPECT_EQ(describeMove(c.fen, c.uci), c.text) << c.fen << " " << c.uci;
  }
}

TEST(DescribeBoard, ListsPiecesThenSideToMove) {
  // Pieces are listed king, queen, rook, bishop, knight, pawn, squares of a kind in a1-to-h8
  // order, White then Black, then the side to move.
  EXPECT_EQ(describeBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
            "Blancs : roi e1, dame d1, tour a1 h1, fou c1 f1, cavalier b1 g1, pion a2 b2 c2 d2 "
            "e2 f2 g2 h2. Noirs : roi e8, dame d8, tour a8 h8, fou c8 f8, cavalier b8 g8, pion "
            "a7 b7 c7 d7 e7 f7 g7 h7. Trait aux Blancs.");
  EXPECT_EQ(describeBoard("8/8/8/4k3/8/8/8/R3K3 b - - 0 1"),
            "Blancs : roi e1, tour a1. Noirs : roi e5. Trait aux Noirs.");
  // An empty board and an empty text both give an empty string rather than a sentence.
  EXPECT_EQ(describeBoard("8/8/8/8/8/8/8/8 w - - 0 1"), "");
  EXPECT_EQ(describeBoard(""), "");
}

TEST(DescribeEval, Thresholds) {
  struct Case {
    int cp;
    std::optional<int> mate;
    const char* text;
  };
  for (const Case& c : {
           // By these cases: under 50 cp either way is balanced, 50 to 149 slight, 150 to 349
           // clear, 350 and up decisive. A mate count overrides the score, and mate 0 reads as
           // mate delivered for either sign.
           Case{0, {}, "position équilibrée"},
           Case{49, {}, "position équilibrée"},
           Case{-49, {}, "position équilibrée"},
           Case{50, {}, "léger avantage aux Blancs"},
           Case{-149, {}, "léger avantage aux Noirs"},
           Case{-150, {}, "net avantage aux Noirs"},
           Case{349, {}, "net avantage aux Blancs"},
           Case{350, {}, "avantage décisif aux Blancs"},
           Case{-9980, -2, "mat en 2 pour les Noirs"},
           Case{9990, 1, "mat en 1 pour les Blancs"},
           Case{10000, 0, "échec et mat"},
           Case{-10000, 0, "échec et mat"},
       }) {
    EXPECT_EQ(describeEval(c.cp, c.mate), c.text) << c.cp;
  }
}

TEST(ToFrenchLetters, ReplacesEachLetterOnce) {
  // Kxf2 becoming Rxf2 rather than Txf2 shows each letter is replaced once, not chained through
  // successive substitutions. Pawn moves and castling keep their text.
  for (const auto& [san, fr] : std::vector<std::pair<const char*, const char*>>{{"Nxe5", "Cxe5"},
                                                                                {"Kxf2", "Rxf2"},
                                                                                {"e8=Q+", "e8=D+"},
                                                                                {"Rxb7", "Txb7"},
                                                                                {"Bb5", "Fb5"},
                                                                                {"O-O-O", "O-O-O"},
                                                                                {"exd5", "exd5"},
                                                                                {"Qh4#", "Dh4#"}}) {
    EXPECT_EQ(toFrenchLetters(san), fr);
  }
}

TEST(LookupOpening, LongestPrefixOfTheTable) {
  using L = std::vector<std::string>;
  const auto name = [](const L& moves) {
    const std::optional<Opening> o = lookupOpening(moves);
    return o ? o->eco + " " + o->name : std::string("null");
  };
  // The longest table line that prefixes the moves wins: adding c3 or b4 to the same Italian moves
  // picks different entries.
  EXPECT_EQ(name({"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "c3"}),
            "C50 Partie Italienne (Giuoco Piano)");
  EXPECT_EQ(name({"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "b4"}), "C51 Gambit Evans");
  EXPECT_EQ(name({"c4", "e5"}), "A10 Ouverture Anglaise");
  EXPECT_EQ(name({"g3"}), "null");
  EXPECT_EQ(name({}), "null");
  // The check-marked Bb5+ does not extend the match, so the shorter C40 line is returned.
  EXPECT_EQ(name({"e4", "e5", "Nf3", "Nc6", "Bb5+"}), "C40 Début du Cavalier Roi");
  EXPECT_EQ(name({"d4", "Nf6", "c4", "e6", "g3", "d5"}), "E00 Ouverture Catalane");
  EXPECT_EQ(openingTable().size(), 69u);
}

TEST(LookupOpening, LoadsAnotherTableAndKeepsTheOldOneOnFailure) {
  const std::string path = testing::TempDir() + "/pf-openings.json";
  {
    std::ofstream out(path);
    out << R"([{"eco":"X01","name":"Premier","moves":["e4"]},)"
        << R"({"eco":"X02","name":"Second","moves":["e4"]},)"
        << R"({"eco":"X03","name":"Long","moves":["e4","e5"]}])";
  }
  // Two entries of equal length and a longer one, so ties and length are both tested.
  loadOpenings(path);
  EXPECT_EQ(lookupOpening({"e4", "c5"})->eco, "X01");  // a tie goes to the first entry
  EXPECT_EQ(lookupOpening({"e4", "e5"})->eco, "X03");
  // A missing file and an entry without moves both throw. Afterwards X01 still answers, so the old
  // table stays loaded.
  EXPECT_THROW(loadOpenings(path + ".missing"), std::runtime_error);
  {
    std::ofstream out(path);
    out << R"([{"eco":"X01","name":"Premier"}])";
  }
  EXPECT_THROW(loadOpenings(path), std::runtime_error);
  EXPECT_EQ(lookupOpening({"e4"})->eco, "X01");
  std::remove(path.c_str());
  // Restores the default table for the tests that follow.
  loadOpenings(defaultOpeningsPath());
  EXPECT_EQ(lookupOpening({"e4"})->eco, "B00");
}

TEST(Scoring, WinPercent) {
  EXPECT_DOUBLE_EQ(winPercent(0), 50);
  EXPECT_NEAR(winPercent(100), 59.10, 0.005);
  // For 300 cp the exponential term is e^-1.1046 ≈ 0.331, so 50 + 50 * (2 / 1.331 - 1) ≈ 75.11.
  EXPECT_NEAR(winPercent(300), 75.11, 0.005);
  EXPECT_NEAR(winPercent(1000), 97.54, 0.005);
  EXPECT_NEAR(winPercent(1500), 99.60, 0.005);
  EXPECT_NEAR(winPercent(-1500), 0.40, 0.005);
  // Mate-sized scores are clamped to ±1500 and so equal the ends of the curve.
  EXPECT_DOUBLE_EQ(winPercent(9990), winPercent(1500));
  EXPECT_DOUBLE_EQ(winPercent(-9990), winPercent(-1500));
}

TEST(Scoring, ClassifyLossBoundsBelongToTheMilderClass) {
  struct Case {
    double loss;
    Classification c;
  };
  for (const Case& c : {Case{-5, Classification::Excellent}, Case{0, Classification::Excellent},
                        Case{2.0, Classification::Excellent}, Case{2.1, Classification::Good},
                        Case{5.0, Classification::Good}, Case{10.0, Classification::Inaccuracy},
                        Case{20.0, Classification::Mistake}, Case{20.1, Classification::Blunder}}) {
    // Each loss is tried from 60 and from zero, so only the difference counts. A negative loss, a
    // gain, is Excellent.
    EXPECT_EQ(classifyLoss(60 + c.loss, 60), c.c) << c.loss;
    EXPECT_EQ(classifyLoss(c.loss, 0), c.c) << c.loss;
  }
  // Every class, MissedWin being the last, must round-trip through its name.
  for (int i = 0; i <= static_cast<int>(Classification::MissedWin); ++i) {
    const auto c = static_cast<Classification>(i);
    EXPECT_EQ(parseClassification(classificationName(c)), c);
  }
  EXPECT_EQ(classificationName(Classification::MissedWin), "missed_win");
  EXPECT_EQ(classificationName(Classification::Theory), "theory");
  EXPECT_FALSE(parseClassification("superbe"));
}

TEST(Scoring, MoveAccuracyAndRounding) {
  struct Case {
    double loss, accuracy;
  };
  for (const Case& c : {Case{-3, 100}, Case{0, 100}, Case{2, 91.4}, Case{5, 79.8}, Case{10, 63.6},
                        Case{20, 40.0}, Case{50, 8.5}, Case{80, 0}, Case{100, 0}}) {
    // With after at 0 the first argument is the loss: for 20, 103.1668 * e^-0.8708 - 3.1669 ≈
    // 40.02, shown as 40.0. Losses of 80 and up give 0, a negative loss gives 100.
    EXPECT_DOUBLE_EQ(moveAccuracy(c.loss, 0), c.accuracy) << c.loss;
  }
  // 40.05 and 99.95 check that halves go up; the last case averages three accuracies, 78.266...,
  // to 78.3.
  EXPECT_DOUBLE_EQ(roundOneDecimal(40.05), 40.1);
  EXPECT_DOUBLE_EQ(roundOneDecimal(0.05), 0.1);
  EXPECT_DOUBLE_EQ(roundOneDecimal(12.34), 12.3);
  EXPECT_DOUBLE_EQ(roundOneDecimal(99.95), 100);
  EXPECT_DOUBLE_EQ(roundOneDecimal((91.4 + 79.8 + 63.6) / 3), 78.3);
}

TEST(VerdictText, ByClassification) {
  struct Case {
    Classification c;
    bool engineBest;
    const char* best;
    int cpBefore;
    std::optional<int> mateBefore;
    int cpAfter;
    std::optional<int> mateAfter;
    const char* text;
  };
  using C = Classification;
  // Going by these cases, mistakes, blunders and missed wins name both evaluations and the move
  // that was due. Best opens with the best-move line only when engineBest is set, otherwise it
  // says "Excellent coup" like Great. The given move sentence is inserted with a lower-case first
  // letter. The final evaluation gets a capital, É included.
  for (const Case& c : {
           // 60 cp reads as a slight White edge and -200 as a clear Black one, the same bands as
           // describeEval.
           Case{C::Mistake,
                false,
                "Le cavalier g1 va en f3",
                60,
                {},
                -200,
                {},
                "On passe de « léger avantage aux Blancs » à « net avantage aux Noirs ». Il "
                "fallait jouer : le cavalier g1 va en f3."},
           Case{C::Best,
                true,
                "Le pion e2 avance en e4",
                20,
                {},
                -30,
                {},
                "Le meilleur coup de la position. Position équilibrée."},
           Case{C::Best,
                false,
                "Le pion e2 avance en e4",
                20,
                {},
                10,
                {},
                "Excellent coup. Position équilibrée."},
           Case{C::Great, false, "x", 20, {}, 10, {}, "Excellent coup. Position équilibrée."},
           Case{C::Brilliant,
                true,
                "x",
                300,
                {},
                9990,
                1,
                "Le meilleur coup de la position. Mat en 1 pour les Blancs."},
           Case{C::Best, true, "La dame h5 prend le pion en f7 : échec et mat", 9990, 1, 10000, 0,
                "Le meilleur coup de la position. Échec et mat."},
           Case{C::Good, false, "x", 0, {}, -10000, 0, "Rien de grave. Échec et mat."},
           Case{C::Good, false, "x", 100, {}, 60, {}, "Rien de grave. Léger avantage aux Blancs."},
           Case{C::Inaccuracy,
                false,
                "Petit roque",
                30,
                {},
                0,
                {},
                "On reste sur : position équilibrée. Un peu mieux : petit roque."},
           Case{C::Blunder,
                false,
                "e2e4",
                0,
                {},
                -400,
                {},
                "On passe de « position équilibrée » à « avantage décisif aux Noirs ». Il "
                "fallait jouer : e2e4."},
           Case{C::MissedWin,
                false,
                "Le roi e1 va en e2",
                900,
                {},
                0,
                {},
                "On passe de « avantage décisif aux Blancs » à « position équilibrée ». Il "
                "fallait jouer : le roi e1 va en e2."},
       }) {
    EXPECT_EQ(
        verdictText(c.c, c.engineBest, c.best, c.cpBefore, c.mateBefore, c.cpAfter, c.mateAfter),
        c.text);
  }
}
