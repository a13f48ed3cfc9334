// The server's facts coach against the interface's: data/vectors/coach.json is written by the
// interface (ui/src/coach/coachVectors.test.ts); every request there must get the same intent
// and the same bytes here.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "coach/coach_intent.h"
#include "coach/coach_request.h"
#include "coach/facts_answer.h"
#include "coach/facts_coach.h"
#include "coach/french_text.h"

namespace pf::server {
namespace {

// Reads the shared coach vectors. A missing file makes parse throw, so the test fails instead of
// running zero cases.
nlohmann::json vectors() {
  std::ifstream in(std::string(PAWNFORGE_DATA_DIR) + "/vectors/coach.json");
  return nlohmann::json::parse(in);
}

// Each request goes through the same reader as the route. Intent and text must match the interface
// exactly, and at least 40 vectors must be present.
TEST(CoachVectors, SameIntentAndAnswerAsTheInterface) {
  const auto all = vectors();
  ASSERT_GE(all.size(), 40u);
  for (const auto& v : all) {
    const auto req = readCoachRequest(v.at("request").dump());
    const auto got = factsCoachAnswer(req);
    EXPECT_EQ(intentName(got.intent), v.at("intent").get<std::string>()) << v.at("name");
    EXPECT_EQ(got.text, v.at("answer").get<std::string>()) << v.at("name");
    // The route's answer without a model is the same text.
    EXPECT_EQ(factsAnswer(req), got.text) << v.at("name");
  }
}

// readIntent matches phrasings without regard to case, accents or apostrophe form, including none
// at all as in CÉTAIT. An empty or unmatched question gives Unknown.
TEST(CoachIntents, ReadsPhrasingsWithoutAccentsOrCase) {
  const std::pair<const char*, CoachIntent> cases[] = {
      {"Quel est le meilleur coup ?", CoachIntent::Best},
      {"QU’EST-CE QUE JE JOUE", CoachIntent::Best},
      {"C'était une erreur ?", CoachIntent::LastMove},
      {"CÉTAIT UNE ERREUR", CoachIntent::LastMove},
      {"qu'est ce qu'il menace", CoachIntent::Threat},
      {"Comment continuer ?", CoachIntent::Plan},
      {"Qui est mieux ?", CoachIntent::Better},
      {"Que faire de mon fou ?", CoachIntent::Piece},
      {"Quelle défense ?", CoachIntent::Opening},
      {"Bonjour", CoachIntent::Unknown},
      {"", CoachIntent::Unknown},
  };
  for (const auto& [q, intent] : cases) EXPECT_EQ(readIntent(q), intent) << q;
  // Accents are stripped, œ is spelled oe, Ø is dropped and punctuation becomes spaces, leaving "
  // eleve oeuvre y " for this input.
  EXPECT_EQ(normalizeQuestion("Élève, œuvre ÿ Ø!"), " eleve oeuvre y ");
  // REINE is read as the queen, in upper case as well.
  EXPECT_EQ(pieceAsked("Et ma REINE ?"), chess::Role::Queen);
  EXPECT_EQ(pieceAsked("rien"), std::nullopt);
}

// A no-break space goes before a colon and inside guillemets, and a narrow no-break space before a
// semicolon or question mark. Applying it twice changes nothing, and a colon between digits is
// left alone.
TEST(CoachFrenchText, NoBreakSpacesOnce) {
  EXPECT_EQ(frenchSpaces("Note : x ; y ? « z »"), "Note\u00a0: x\u202f; y\u202f? «\u00a0z\u00a0»");
  EXPECT_EQ(frenchSpaces(frenchSpaces("a : b")), frenchSpaces("a : b"));
  EXPECT_EQ(frenchSpaces("10:30"), "10:30");
}

}  // namespace
}  // namespace pf::server
