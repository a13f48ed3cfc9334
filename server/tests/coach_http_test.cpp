// POST /api/coach/explain over loopback, without a language model and with the Ollama stand-in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "coach/coach_prompt.h"
#include "coach/coach_route.h"
#include "coach/facts_answer.h"
#include "fake_ollama.h"
#include "http_client.h"
#include "test_server.h"

namespace pf::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// After 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6, as the interface asks about it.
const json kRequest = json::parse(R"({
  "fen":"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
  "bestMoveSan":"O-O","bestMoveText":"Petit roque","openingName":"Défense des Deux Cavaliers",
  "boardText":"Blancs : roi e1, dame d1. Noirs : roi e8. Trait aux Blancs.",
  "facts":["Évaluation de Stockfish : léger avantage aux Blancs.","Matériel égal."],
  "planText":["Petit roque","Le cavalier f6 prend le pion en e4"],
  "playerColor":"white","question":"Quel est le plan ici ?",
  "history":[{"role":"player","text":"Bonjour"},{"role":"coach","text":"Bonjour !"}]})");

// Builds the exact reply the route must send when the model is not used: the same body read
// through readCoachRequest and answered by factsAnswer, with fixed provider and model labels.
// Comparing whole JSON values makes any fallback reply match these bytes exactly.
json factsReplyFor(const json& request) {
  return {{"provider", "pawnforge"},
          {"model", "faits-verifies"},
          {"explanation", factsAnswer(readCoachRequest(request.dump()))}};
}

// Posts the request body to the coach route over loopback.
HttpReply ask(unsigned short port, const json& request) {
  return post(port, "/api/coach/explain", request.dump());
}

TEST(CoachEndpoint, WithoutAModelTheFactsAnswer) {
  RunningServer server(testConfig(1));
  const auto r = ask(server.port(), kRequest);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(json::parse(r.body), factsReplyFor(kRequest));
  // The first plan step is lower-cased and set off by a no-break space before the colon and a
  // narrow no-break space before the semicolon.
  EXPECT_NE(json::parse(r.body)["explanation"].get<std::string>().find(
                "Le plan de Stockfish\u00a0: petit roque\u202f; puis le cavalier f6 prend le pion "
                "en e4."),
            std::string::npos);

  // Invalid JSON, a fen that is too short, and a non-string question are each refused with 400 and
  // a JSON body holding an error field.
  for (const std::string bad : {"{", R"({"fen":"court"})", R"({"fen":"8/8/8/8/8/8/8/8 w - - 0 1",
    "question":5})"}) {
    const auto refused = post(server.port(), "/api/coach/explain", bad);
    EXPECT_EQ(refused.status, 400) << bad;
    EXPECT_TRUE(json::parse(refused.body).contains("error"));
  }
}

class CoachWithModel : public ::testing::Test {
 protected:
  // Each test gets a fresh server aimed at ollama_ with a 1500 ms limit. ollama_ is declared
  // before server_, so it is built first and destroyed last, outliving the server that calls it.
  void SetUp() override {
    auto c = testConfig(1);
    c.coach.baseUrl = ollama_.base();
    c.coach.model = "qwen3:8b";
    c.coach.timeout = 1500ms;
    server_ = std::make_unique<RunningServer>(c);
  }
  FakeOllama ollama_;
  std::unique_ptr<RunningServer> server_;
};

// An answer naming only things the request holds is passed through unchanged, labelled with the
// model's provider and name.
TEST_F(CoachWithModel, ACleanAnswerIsSentWithTheServersOwnPrompt) {
  const std::string answer =
      "Roque maintenant : ton roi en g1 sera à l'abri et ta tour rejoindra le centre. Surveille "
      "le cavalier en f6, qui vise le pion en e4.";
  ollama_.answerWith(answer);
  const auto r = ask(server_->port(), kRequest);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(json::parse(r.body),
            (json{{"provider", "ollama"}, {"model", "qwen3:8b"}, {"explanation", answer}}));

  // Exactly one call reaches the model. Its body must be non-streaming and carry the system and
  // user messages that buildCoachPrompt makes from the request, not text taken from the client.
  const auto bodies = ollama_.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  const auto prompt = buildCoachPrompt(readCoachRequest(kRequest.dump()));
  EXPECT_EQ(bodies[0]["model"], "qwen3:8b");
  EXPECT_EQ(bodies[0]["stream"], false);
  EXPECT_EQ(bodies[0]["messages"][0], (json{{"role", "system"}, {"content", prompt.system}}));
  EXPECT_EQ(bodies[0]["messages"][1], (json{{"role", "user"}, {"content", prompt.user}}));
}

// Each answer makes a claim the check finds false for this position and request, so the route
// discards it and sends the facts reply with status 200.
TEST_F(CoachWithModel, InventedPiecesMovesOrSquaresGiveWayToTheFacts) {
  for (const char* invented :
       {"Ton fou en e3 est bien placé.", "Prépare d2-d4 tout de suite.",
        "Joue Cg5 pour attaquer f7 puis h6.", "Vise la case d5 avec ton cavalier en c3."}) {
    ollama_.answerWith(invented);
    const auto r = ask(server_->port(), kRequest);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body), factsReplyFor(kRequest)) << invented;
  }
  EXPECT_EQ(ollama_.bodies().size(), 4u);  // one model call per question, never a second
}

// An HTTP error from the model, a blank answer and no answer at all each end in the facts reply
// rather than an error status.
TEST_F(CoachWithModel, AFailingOrSilentModelGivesWayToTheFacts) {
  ollama_.fail(404, R"({"error":"model \"qwen3:8b\" not found, try pulling it first"})");
  EXPECT_EQ(json::parse(ask(server_->port(), kRequest).body), factsReplyFor(kRequest));
  ollama_.answerWith("   ");
  EXPECT_EQ(json::parse(ask(server_->port(), kRequest).body), factsReplyFor(kRequest));
  ollama_.hang();
  // hang keeps the model from replying, so this call lasts until the 1500 ms coach limit.
  const auto late = ask(server_->port(), kRequest);  // the time limit answers
  EXPECT_EQ(late.status, 200);
  EXPECT_EQ(json::parse(late.body), factsReplyFor(kRequest));
}

}  // namespace
}  // namespace pf::server::test
