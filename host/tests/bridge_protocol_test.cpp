/*
 * Tests the bridge's message format: parseBridgeMessage accepts invoke, listen and unlisten
 * messages and rejects a missing, wrong or non-string token with kForeignPage and malformed ones
 * with kBadMessage. replyText wraps a Result in an ok/value or ok/error object, makeBridgeToken
 * gives distinct 32-character tokens, and sameToken compares tokens whole.
 */
#include "bridge_protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace pawnforge {
namespace {

using nlohmann::json;

TEST(BridgeProtocolTest, MessagesAreAcceptedOnlyWithTheToken) {
  const std::string token = "t0k3n";
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  // With the right token, a missing or non-string name, a negative after, a listen without
  // channel, an unknown kind, non-JSON text or a top-level array all give kBadMessage.
  const std::vector<Case> cases = {
      {R"({"token":"t0k3n","kind":"invoke","name":"store_read","args":{"key":"a"}})", ""},
      {R"({"token":"t0k3n","kind":"invoke","name":"engine_stop"})", ""},
      {R"({"token":"t0k3n","kind":"listen","channel":"update","after":0})", ""},
      {R"({"token":"t0k3n","kind":"unlisten","channel":"update"})", ""},
      {R"({"kind":"invoke","name":"store_read","args":{"key":"a"}})", kForeignPage},
      {R"({"token":"guess","kind":"invoke","name":"store_read"})", kForeignPage},
      {R"({"token":1,"kind":"invoke","name":"store_read"})", kForeignPage},
      {R"({"token":"t0k3n","kind":"invoke"})", kBadMessage},
      {R"({"token":"t0k3n","kind":"invoke","name":5})", kBadMessage},
      {R"({"token":"t0k3n","kind":"listen","channel":"update","after":-1})", kBadMessage},
      {R"({"token":"t0k3n","kind":"listen","after":0})", kBadMessage},
      {R"({"token":"t0k3n","kind":"shutdown","channel":"x"})", kBadMessage},
      {R"(not json)", kBadMessage},
      {R"(["t0k3n"])", kBadMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parseBridgeMessage(c.text, token);
    // An accepted message maps to the empty string, so one comparison checks both outcomes.
    EXPECT_EQ(parsed.ok() ? "" : parsed.error(), c.error);
  }
  auto call = parseBridgeMessage(cases[1].text, token);
  // An invoke without args gets an empty JSON object, not null.
  EXPECT_EQ(std::get<InvokeMessage>(call.value()).args, json::object());
}

TEST(BridgeProtocolTest, RepliesCarryTheValueOrTheErrorText) {
  EXPECT_EQ(json::parse(replyText(Result<json>(json::array({"bestmove e2e4"})))),
            json({{"ok", true}, {"value", {"bestmove e2e4"}}}));
  EXPECT_EQ(json::parse(replyText(Result<json>(nullptr))),
            json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(json::parse(replyText(fail("Clé de stockage invalide"))),
            json({{"ok", false}, {"error", "Clé de stockage invalide"}}));
  // Two calls differ, and each token is 32 characters long.
  EXPECT_NE(makeBridgeToken(), makeBridgeToken());
  EXPECT_EQ(makeBridgeToken().size(), 32u);
}

// The library's scheme and the bridge check tokens the same way: whole, never a prefix.
TEST(BridgeProtocolTest, TokenMustMatchWhole) {
  const std::string ours = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(sameToken(ours, ours));
  const std::vector<std::string> refused = {"", "0123456789abcdef0123456789abcdee",
                                            "0123456789abcdef", ours + "0",
                                            "1123456789abcdef0123456789abcdef"};
  // A shorter prefix, one extra character or a single changed character each fail.
  for (const auto& sent : refused) EXPECT_FALSE(sameToken(sent, ours)) << sent;
  // Two empty strings do not match, so an empty expected token accepts no message.
  EXPECT_FALSE(sameToken("", ""));  // a host without a token gives nothing
}

}  // namespace
}  // namespace pawnforge
