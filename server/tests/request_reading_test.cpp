// Reading request bodies: whatever arrives, the answer is the request or a French refusal, never
// another failure. Mutated versions of valid bodies (a fixed seed, so failures repeat).
#include <gtest/gtest.h>

#include <random>

#include "api/request_fields.h"

namespace pf::server {
namespace {

using nlohmann::json;

// A function-local static, so the playstyles file is loaded once, on the first call, and every
// bot-move body in the loop reuses it.
const Playstyles& styles() {
  static const Playstyles s =
      Playstyles::load(std::string(PAWNFORGE_DATA_DIR) + "/playstyles.json");
  return s;
}

// Replacement values for the mutations. Every JSON type is here, along with empty and non-ASCII
// strings, a huge float, the 64-bit integer extremes and a valid FEN, so any field can receive a
// value of the wrong type, out of range or of the wrong kind.
const json kStrange[] = {nullptr,
                         true,
                         false,
                         0,
                         -1,
                         1.5,
                         1e300,
                         "",
                         "x",
                         "é",
                         json::array(),
                         json::object(),
                         json::array({1, "a"}),
                         18446744073709551615ull,
                         -9223372036854775807LL,
                         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"};

// Replaces one value somewhere in the document (or adds a field) with a strange one.
void mutateValue(json& doc, std::mt19937& rng) {
  json* node = &doc;
  // Each level continues with odds 2 in 3 (rng() % 3 != 0), and the walk stops at a scalar or an
  // empty container. The chosen node can therefore be the root itself, and then the whole body
  // becomes a strange value.
  while (node->is_structured() && !node->empty() && rng() % 3 != 0) {
    auto it = node->begin();
    // The index stays below size(). Iterators step over object members as well as array items, so
    // one walk handles both kinds of container.
    std::advance(it, static_cast<long>(rng() % node->size()));
    node = &*it;
  }
  const auto& value = kStrange[rng() % std::size(kStrange)];
  // On an object, half the time an unknown key ("extra0" to "extra2") is added instead of a value
  // being replaced, which checks how extra fields are handled.
  if (node->is_object() && rng() % 2 == 0)
    (*node)["extra" + std::to_string(rng() % 3)] = value;
  else
    *node = value;
}

// Flips, drops or inserts a few bytes of the text.
std::string mutateText(std::string text, std::mt19937& rng) {
  // There are 1 to 4 edits. The loop stops early once erasures have emptied the text, because
  // rng() % text.size() would divide by zero.
  for (int n = 1 + static_cast<int>(rng() % 4); n > 0 && !text.empty(); --n) {
    const auto at = rng() % text.size();
    switch (rng() % 3) {
      case 0:
        // The byte is any of 256 values, so control bytes and broken UTF-8 sequences can appear.
        text[at] = static_cast<char>(rng() % 256);
        break;
      case 1:
        // std::string::erase clamps the count at the end of the text, so erasing 1 to 8 bytes near
        // the end cannot overrun.
        text.erase(at, 1 + rng() % 8);
        break;
      default:
        // Inserts one of the JSON syntax characters from the literal. These most often break the
        // nesting, the quoting or the number syntax.
        text.insert(at, 1, "{}[]\",:\\0e-"[rng() % 12]);
    }
  }
  return text;
}

template <typename Read>
void expectOnlyRefusals(const json& valid, Read read) {
  // The fixed seed gives the same 4000 bodies on every run, and each test starts the sequence
  // afresh.
  std::mt19937 rng(12345);
  // The unmutated body must read. Without this check, a broken template would make every refusal
  // below pass for the wrong reason.
  EXPECT_NO_THROW(read(valid.dump())) << valid.dump();
  for (int i = 0; i < 4000; ++i) {
    std::string body;
    // Even rounds mutate the parsed document, so the body stays valid JSON and reaches field
    // validation. Odd rounds damage the raw text, which mostly exercises the parse refusal.
    if (i % 2 == 0) {
      json doc = valid;
      mutateValue(doc, rng);
      body = doc.dump();
    } else {
      body = mutateText(valid.dump(), rng);
    }
    // A mutation may leave a valid request, so a normal return is accepted. Only a RequestError
    // with status 400 or 422 and a non-empty message counts as a refusal; any other std::exception
    // fails the test.
    try {
      read(body);
    } catch (const RequestError& e) {
      EXPECT_TRUE(e.status == 400 || e.status == 422) << body;
      EXPECT_FALSE(std::string(e.what()).empty());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected failure \"" << e.what() << "\" for " << body;
    }
  }
}

TEST(RequestReading, AnalyzeBodies) {
  expectOnlyRefusals({{"fen", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
                      {"depth", 13},
                      {"multipv", 3},
                      {"movesSan", {"e4"}}},
                     [](const std::string& b) { return readAnalyzeRequest(b); });
}

TEST(RequestReading, ReviewBodies) {
  expectOnlyRefusals({{"pgn", "[White \"A\"]\n\n1. e4 e5 2. Nf3 {ok} Nc6 (2... d6) 3. Bb5 a6 *"}},
                     [](const std::string& b) { return readReviewRequest(b); });
}

TEST(RequestReading, BotMoveBodies) {
  expectOnlyRefusals(
      {{"fen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
       {"movesSan", json::array()},
       {"bot", {{"engine", "maia2"}, {"elo", 1500}, {"adaptive", false}, {"playstyle", "tricky"}}}},
      [](const std::string& b) { return readBotMoveRequest(b, styles()); });
}

// Omitted fields take their defaults: multipv 3, movesSan absent for analysis but an empty list
// for a bot move, playstyle "human_balanced" and adaptive false.
TEST(RequestReading, ReadsWhatWasSent) {
  const auto a = readAnalyzeRequest(
      R"({"fen":"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1","depth":4})");
  EXPECT_EQ(a.depth, 4);
  EXPECT_EQ(a.multipv, 3);
  EXPECT_EQ(a.movesSan, std::nullopt);
  const auto b = readBotMoveRequest(
      R"({"fen":"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
          "bot":{"engine":"stockfish17","elo":3200}})",
      styles());
  EXPECT_EQ(b.bot.engine, BotEngine::Stockfish17);
  EXPECT_EQ(b.bot.playstyle, "human_balanced");
  EXPECT_FALSE(b.bot.adaptive);
  EXPECT_TRUE(b.movesSan.empty());
  // The ASCII letter counts 1, the two-byte é counts 1, and the four-byte sequence counts 2 as a
  // surrogate pair, giving 4.
  EXPECT_EQ(utf16Length("a\xC3\xA9\xF0\x9F\x8E\xAF"), 4u);  // a, é, one emoji as two units
}

}  // namespace
}  // namespace pf::server
