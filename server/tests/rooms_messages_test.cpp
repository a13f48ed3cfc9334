// Client messages of the rooms' WebSocket checked against their bounds: what reads, what is
// refused and with which message.
#include <gtest/gtest.h>

#include "rooms/client_message.h"

namespace pf::server::test {
namespace {

using nlohmann::json;

// A valid create_room message. The tests derive each variant from it through with().
json create() {
  return {{"type", "create_room"},
          {"sessionId", "sess-1234"},
          {"clientId", "0123456789abcdef01234567"},
          {"appVersion", "0.5.1"},
          {"playerName", "Ana"}};
}

// Takes a JSON value rather than a string, so a non-string uci such as 42 can be sent.
json move(const json& uci) {
  return {{"type", "make_move"}, {"sessionId", "sess-1234"}, {"roomCode", "ABCDEF"}, {"uci", uci}};
}

// m is taken by value, so the caller's base message is untouched. A discarded value removes the
// field; any other value adds or overwrites it.
json with(json m, const std::string& field, const json& value) {
  if (value.is_discarded())
    m.erase(field);
  else
    m[field] = value;
  return m;
}

// A discarded value cannot come out of parsing a message, so it serves as the removal marker for
// with().
const json kRemove = json::value_t::discarded;

TEST(RoomMessages, DefaultsAndValuesThatRead) {
  // Omitted fields take their defaults: a 300+2 clock, no preferred colour and a null profile.
  const auto c = std::get<CreateRoom>(readClientMessage(create().dump()));
  EXPECT_EQ(c.control.initialSeconds, 300);
  EXPECT_EQ(c.control.incrementSeconds, 2);
  EXPECT_FALSE(c.preferredColor);
  EXPECT_TRUE(c.who.profile.is_null());

  // Three nested edits make a 180+0 game in which the creator asks for black.
  const auto blitz = std::get<CreateRoom>(
      readClientMessage(with(with(with(create(), "initialSeconds", 180), "incrementSeconds", 0),
                             "preferredColor", "black")
                            .dump()));
  EXPECT_EQ(blitz.control.initialSeconds, 180);
  EXPECT_EQ(blitz.control.incrementSeconds, 0);
  EXPECT_EQ(blitz.preferredColor, chess::Color::Black);

  // A create message turned into join_room still reads with appVersion removed, which shows that
  // appVersion is optional for joining.
  const auto join = std::get<JoinRoom>(readClientMessage(
      with(with(with(create(), "type", "join_room"), "roomCode", "K7MQ2Z"), "appVersion", kRemove)
          .dump()));
  EXPECT_EQ(join.roomCode, "K7MQ2Z");
  EXPECT_EQ(join.who.playerName, "Ana");

  // Promotion to a queen or to a knight reads, for either side.
  for (const char* uci : {"e2e4", "e7e8q", "a2a1n"}) {
    const auto a = std::get<RoomAction>(readClientMessage(move(uci).dump()));
    EXPECT_EQ(a.kind, RoomAction::Kind::Move);
    EXPECT_EQ(a.uci, uci);
  }
  // ts is read as a number, not as an integer, so 1.5 is kept as sent.
  const auto ping = std::get<Ping>(readClientMessage(R"({"type":"ping","ts":1.5})"));
  EXPECT_EQ(ping.ts, 1.5);
  // Names are counted in UTF-16 units, as the interface counts them: 32 accented letters fit.
  std::string name;
  // "é" takes two bytes in UTF-8 but one UTF-16 unit. The 32-letter name is 64 bytes yet sits at
  // the 32-unit limit, while the 33-letter ASCII name below is refused.
  for (int i = 0; i < 32; ++i) name += "é";
  EXPECT_NO_THROW(readClientMessage(with(create(), "playerName", name).dump()));
}

TEST(RoomMessages, RefusedWithTheFieldNamed) {
  // One character over the name limit.
  const std::string longName(33, 'a');
  // Each case pairs a raw text with a substring that the French error must contain. The field
  // named in guillemets tells which check refused it.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"not json", "illisible"},
      {"[1,2]", "objet JSON"},
      {R"({"type":5})", "« type »"},
      {R"({"sessionId":"abcd"})", "« type »"},
      {R"({"type":"teleport"})", "Type de message inconnu : « teleport »"},
      {with(create(), "sessionId", "abc").dump(), "« sessionId »"},
      {with(create(), "sessionId", std::string(65, 's')).dump(), "« sessionId »"},
      {with(create(), "sessionId", 1234).dump(), "« sessionId »"},
      {with(create(), "clientId", "0123456789ABCDEF01234567").dump(), "« clientId »"},
      {with(create(), "clientId", "0123456789abcde").dump(), "« clientId »"},
      {with(create(), "clientId", kRemove).dump(), "« clientId »"},
      {with(create(), "appVersion", "v0.5").dump(), "« appVersion »"},
      {with(create(), "playerName", "").dump(), "« playerName »"},
      {with(create(), "playerName", longName).dump(), "« playerName »"},
      {with(create(), "initialSeconds", "300").dump(), "« initialSeconds »"},
      {with(create(), "initialSeconds", 29).dump(), "« initialSeconds »"},
      {with(create(), "initialSeconds", 10801).dump(), "« initialSeconds »"},
      {with(create(), "initialSeconds", 60.5).dump(), "« initialSeconds »"},
      {with(create(), "incrementSeconds", 61).dump(), "« incrementSeconds »"},
      {with(create(), "preferredColor", "green").dump(), "« preferredColor »"},
      {with(with(create(), "type", "join_room"), "roomCode", "ABC").dump(), "« roomCode »"},
      {with(with(create(), "type", "join_room"), "roomCode", std::string(13, 'A')).dump(),
       "« roomCode »"},
      {with(create(), "type", "join_room").dump(), "« roomCode »"},
      {move("e2e").dump(), "« uci »"},
      {move("e2e4e5").dump(), "« uci »"},
      {move("E2E4").dump(), "« uci »"},
      {move("e2e9").dump(), "« uci »"},
      {move("e7e8k").dump(), "« uci »"},
      {move(42).dump(), "« uci »"},
      {with(move("e2e4"), "roomCode", kRemove).dump(), "« roomCode »"},
      {R"({"type":"resign","roomCode":"ABCDEF"})", "« sessionId »"},
      {R"({"type":"ping","ts":"now"})", "« ts »"},
  };
  // An accepted case fails the test. An exception of any other type than MessageError escapes and
  // fails it too.
  for (const auto& c : cases) {
    try {
      readClientMessage(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const MessageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << " -> " << e.what();
    }
  }
}

// readProfile keeps only known fields. Here it drops "password" and the null bullet rating, and
// fills a missing favoriteOpening with "" and missing stats with zeros.
TEST(RoomMessages, ProfileKeepsOnlyKnownFieldsWithinBounds) {
  const json full = {{"avatar", "knight"},
                     {"color", "amber"},
                     {"bio", "Joueur du dimanche"},
                     {"stats", {{"games", 12}, {"wins", 5}, {"draws", 2}, {"losses", 5}}},
                     {"chesscom", {{"username", "ana"}, {"blitz", 1510}, {"bullet", nullptr}}},
                     {"password", "secret"}};
  EXPECT_EQ(readProfile(full),
            json({{"avatar", "knight"},
                  {"color", "amber"},
                  {"bio", "Joueur du dimanche"},
                  {"favoriteOpening", ""},
                  {"stats", {{"games", 12}, {"wins", 5}, {"draws", 2}, {"losses", 5}}},
                  {"chesscom", {{"username", "ana"}, {"blitz", 1510}}}}));
  EXPECT_EQ(readProfile(json::object())["stats"],
            json({{"games", 0}, {"wins", 0}, {"draws", 0}, {"losses", 0}}));

  // Returns true only when readProfile throws MessageError. A successful read returns false.
  const auto refused = [&](const std::string& field, const json& value) {
    json p = full;
    p[field] = value;
    try {
      readProfile(p);
      return false;
    } catch (const MessageError&) {
      return true;
    }
  };
  // Each refused value is one step past a bound or of the wrong type. The limits follow from the
  // accepted cases: a bio of 160 passes and 161 fails.
  EXPECT_TRUE(refused("avatar", std::string(21, 'a')));
  EXPECT_TRUE(refused("color", 3));
  EXPECT_TRUE(refused("bio", std::string(161, 'b')));
  EXPECT_TRUE(refused("favoriteOpening", std::string(61, 'o')));
  EXPECT_TRUE(refused("stats", {{"games", -1}}));
  EXPECT_TRUE(refused("stats", {{"wins", "3"}}));
  EXPECT_TRUE(refused("stats", "many"));
  EXPECT_TRUE(refused("chesscom", {{"username", std::string(41, 'u')}}));
  EXPECT_TRUE(refused("chesscom", {{"username", "ana"}, {"rapid", "1500"}}));
  // A chesscom block without a username is refused, while a null chesscom is accepted.
  EXPECT_TRUE(refused("chesscom", {{"blitz", 1500}}));
  EXPECT_FALSE(refused("bio", std::string(160, 'b')));
  EXPECT_FALSE(refused("chesscom", nullptr));
  // A profile that is not an object is refused at the message level, with the field named.
  try {
    readClientMessage(with(create(), "profile", "me").dump());
    ADD_FAILURE();
  } catch (const MessageError& e) {
    EXPECT_NE(std::string(e.what()).find("« profile »"), std::string::npos);
  }
}

}  // namespace
}  // namespace pf::server::test
