// The interface's rules library wrote these vectors (data/vectors/generate.mjs); the same inputs
// must give the same bytes here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "chess/game.h"
#include "chess/pgn.h"
#include "chess/position.h"

using namespace pf::chess;
using nlohmann::json;

namespace {

// If the file is missing, a non-fatal failure is recorded; json::parse then throws on the empty
// stream, and gtest reports that as a failure of the test.
json load(const std::string& name) {
  std::ifstream in(std::string(PF_VECTORS_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  return json::parse(in);
}

// Returns the whole file as one string, or an empty string if the file cannot be opened.
std::string readText(const std::string& name) {
  std::ifstream in(std::string(PF_VECTORS_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each entry is "uci san", for example "e2e4 e4". Sorting makes the comparison independent of the
// order in which moves are generated.
std::vector<std::string> legalList(const Position& pos) {
  std::vector<std::string> out;
  for (const Move& m : pos.legalMoves()) out.push_back(Position::uci(m) + " " + pos.san(m));
  std::sort(out.begin(), out.end());
  return out;
}

// Compares six status flags against vector fields of the same names. Callers use it both for tree
// nodes and for FEN cases.
void expectStatus(const Position& pos, const json& v) {
  EXPECT_EQ(colorName(pos.turn()), v["turn"].get<std::string>());
  EXPECT_EQ(pos.isCheck(), v["isCheck"].get<bool>());
  EXPECT_EQ(pos.isCheckmate(), v["isCheckmate"].get<bool>());
  EXPECT_EQ(pos.isStalemate(), v["isStalemate"].get<bool>());
  EXPECT_EQ(pos.isInsufficientMaterial(), v["isInsufficientMaterial"].get<bool>());
  EXPECT_EQ(pos.isGameOver(), v["isGameOver"].get<bool>());
}

// Maps "no move" to nullopt, so it compares equal to a JSON null passed through stringOrNull.
std::optional<std::string> uciOrNull(const std::optional<Move>& m) {
  if (!m) return std::nullopt;
  return Position::uci(*m);
}

std::optional<std::string> stringOrNull(const json& v) {
  if (v.is_null()) return std::nullopt;
  return v.get<std::string>();
}

// A loaded main line against the tree the interface builds from the same text.
void expectLine(const GameLine& line, const json& tree) {
  EXPECT_EQ(line.rootFen, tree["rootFen"].get<std::string>());
  const json& nodes = tree["nodes"];
  ASSERT_EQ(line.nodes.size(), nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE("ply " + std::to_string(i + 1) + " " + nodes[i]["san"].get<std::string>());
    const GameNode& n = line.nodes[i];
    // Plies are numbered from 1, so index 0 is ply 1.
    EXPECT_EQ(n.ply, static_cast<int>(i) + 1);
    EXPECT_EQ(n.san, nodes[i]["san"].get<std::string>());
    EXPECT_EQ(n.uci, nodes[i]["uci"].get<std::string>());
    EXPECT_EQ(n.fen, nodes[i]["fen"].get<std::string>());
    EXPECT_EQ(n.isCheck, nodes[i]["isCheck"].get<bool>());
    // The capture and castle flags are checked against the SAN text itself: an 'x' marks a capture
    // and castles begin with "O-O".
    EXPECT_EQ(n.isCapture, n.san.find('x') != std::string::npos);
    EXPECT_EQ(n.isCastle, n.san.starts_with("O-O"));
    // The status is checked on a position rebuilt from the node's FEN, so these checks also
    // exercise FEN reading.
    const std::optional<Position> after = Position::fromFen(n.fen);
    ASSERT_TRUE(after);
    expectStatus(*after, nodes[i]);
  }
}

}  // namespace

TEST(Vectors, RealGamesPlyByPly) {
  const json games = load("games.json");
  // Requiring at least ten games keeps an empty or truncated vector file from passing with nothing
  // checked.
  ASSERT_GE(games.size(), 10u);
  for (const json& game : games) {
    SCOPED_TRACE(game["name"].get<std::string>());
    const GameLine line = loadPgnMainLine(game["pgn"].get<std::string>());
    expectLine(line, game);
    // Every legal move of every position, with its SAN (disambiguation, checks, mates).
    for (const json& node : game["nodes"]) {
      const std::optional<Position> before =
          Position::fromFen(node["fenBefore"].get<std::string>());
      ASSERT_TRUE(before);
      // Round trip: reading fenBefore and writing it back must give the same text.
      EXPECT_EQ(before->fen(), node["fenBefore"].get<std::string>());
      EXPECT_EQ(legalList(*before), node["legal"].get<std::vector<std::string>>())
          << node["fenBefore"].get<std::string>();
    }
  }
}

TEST(Vectors, GamesFileReadsAsManyGames) {
  // games.pgn holds the same games as games.json, in the same order, so move counts are compared
  // index by index.
  const std::vector<PgnGame> games = readPgn(readText("games.pgn"));
  const json expected = load("games.json");
  ASSERT_EQ(games.size(), expected.size());
  for (std::size_t i = 0; i < games.size(); ++i)
    EXPECT_EQ(games[i].sanMainLine.size(), expected[i]["nodes"].size()) << i;
}

TEST(Vectors, FenTextsReadAndWrittenBack) {
  for (const json& v : load("fens.json")) {
    const std::string input = v["input"].get<std::string>();
    SCOPED_TRACE("FEN \"" + input + "\"");
    // fromFen sets error on failure. Unreadable maps to "FEN invalide" and any other error to
    // "Position illégale", the messages stored in the vectors.
    FenError error{};
    const std::optional<Position> pos = Position::fromFen(input, &error);
    if (v.contains("error")) {
      ASSERT_FALSE(pos);
      EXPECT_EQ(error == FenError::Unreadable ? "FEN invalide" : "Position illégale",
                v["error"].get<std::string>());
      continue;
    }
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->fen(), v["fen"].get<std::string>());
    expectStatus(*pos, v);
    EXPECT_EQ(legalList(*pos), v["legal"].get<std::vector<std::string>>());
  }
}

TEST(Vectors, SanTextsRead) {
  for (const json& v : load("moves.json")["san"]) {
    const std::string text = v["text"].get<std::string>();
    SCOPED_TRACE("SAN \"" + text + "\" in " + v["fen"].get<std::string>());
    const std::optional<Position> pos = Position::fromFen(v["fen"].get<std::string>());
    ASSERT_TRUE(pos);
    EXPECT_EQ(uciOrNull(pos->parseSan(text)), stringOrNull(v["move"]));
    // readSanLikeTree gives the move the interface's tree accepts, which the vectors store apart
    // from the strict parseSan result, so the two are checked separately.
    EXPECT_EQ(uciOrNull(readSanLikeTree(*pos, text)), stringOrNull(v["tree"]));
  }
}

TEST(Vectors, UciTextsRead) {
  for (const json& v : load("moves.json")["uci"]) {
    const std::string text = v["text"].get<std::string>();
    SCOPED_TRACE("UCI \"" + text + "\" in " + v["fen"].get<std::string>());
    std::optional<Position> pos = Position::fromFen(v["fen"].get<std::string>());
    ASSERT_TRUE(pos);
    const std::optional<Move> move = pos->parseUci(text);
    // The vector says whether the text is legal. Only legal moves are then written back, described
    // in SAN and played.
    ASSERT_EQ(move.has_value(), v["legal"].get<bool>());
    if (!move) continue;
    EXPECT_EQ(Position::uci(*move), v["uci"].get<std::string>());
    EXPECT_EQ(pos->san(*move), v["san"].get<std::string>());
    pos->play(*move);
    EXPECT_EQ(pos->fen(), v["fen"].get<std::string>());
  }
}

TEST(Vectors, PgnTextsReadAndLoaded) {
  for (const json& v : load("pgn.json")) {
    const std::string text = v["pgn"].get<std::string>();
    SCOPED_TRACE("PGN case " + v["name"].get<std::string>());
    const std::vector<PgnGame> games = readPgn(text);
    ASSERT_EQ(games.size(), v["games"].size());
    for (std::size_t i = 0; i < games.size(); ++i) {
      const json& g = v["games"][i];
      EXPECT_EQ(games[i].sanMainLine, g["mainline"].get<std::vector<std::string>>());
      EXPECT_EQ(games[i].tag("FEN"), stringOrNull(g["fen"]));
      EXPECT_EQ(games[i].tag("White").value_or("?"), g["white"].get<std::string>());
      EXPECT_EQ(games[i].tag("Result").value_or("*"), g["result"].get<std::string>());
      // Each main-line move has one clock slot, which stays empty where the PGN gave no clock.
      EXPECT_EQ(games[i].clockSeconds.size(), games[i].sanMainLine.size());
    }
    // The same text loaded as a GameLine must match the tree the interface built from it.
    expectLine(loadPgnMainLine(text), v["tree"]);
  }
}
