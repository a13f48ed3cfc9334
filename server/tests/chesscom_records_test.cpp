// Reading Chess.com's JSON, the games as the profile lists them, and the requests' checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/request_fields.h"
#include "chesscom/game_record.h"
#include "chesscom/records_json.h"
#include "chesscom/requests.h"
#include "chesscom/upstream.h"
#include "chesscom/username.h"

namespace pf::server {
namespace {

using nlohmann::json;

// Each case pairs a raw name with what checkUsername must return: the lower-cased name when it
// passes, nullopt when it is refused. Lengths 2 and 40 pass while 1 and 41 fail; underscores and
// hyphens pass, while spaces, slashes, percent signs, question marks, non-ASCII bytes and line
// breaks fail.
TEST(Usernames, OnlyChessComCharactersPass) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"Ana_FR", "ana_fr"},
      {"lea-b", "lea-b"},
      {"ab", "ab"},
      {std::string(40, 'x'), std::string(40, 'x')},
      {"a", std::nullopt},
      {std::string(41, 'x'), std::nullopt},
      {"ana fr", std::nullopt},
      {"ana/../x", std::nullopt},
      {"ana%2Fx", std::nullopt},
      {"ana?x=1", std::nullopt},
      {"an\xC3\xA9", std::nullopt},  // "ané"
      {"ana\r\nHost: evil", std::nullopt},
  };
  // The input is streamed after the check, so a failure shows which name broke it.
  for (const auto& [name, expected] : cases) EXPECT_EQ(checkUsername(name), expected) << name;
}

// readNameSegment returns the lower-cased user for lookups and the shown form exactly as it was
// typed.
TEST(ProfileRequests, NameSegmentAndLimit) {
  EXPECT_EQ(readNameSegment("Ana_FR").user, "ana_fr");
  EXPECT_EQ(readNameSegment("Ana_FR").shown, "Ana_FR");
  // The interface percent-encodes the segment; a decoded slash or space is refused.
  for (const char* bad : {"Magnus%20C%2Fx", "a%2F..%2Fx", "%zz", "", "x"}) {
    // Each bad segment must throw RequestError, so reaching ADD_FAILURE means it was accepted. The
    // cases are a space and a slash once decoded, a malformed escape, an empty name and a
    // one-letter name.
    try {
      readNameSegment(bad);
      ADD_FAILURE() << bad;
    } catch (const RequestError& e) {
      EXPECT_EQ(e.status, 400);
      // The message must carry the French text shown to the user, not only the 400 status.
      EXPECT_NE(std::string(e.what()).find("Pseudo Chess.com invalide"), std::string::npos);
    }
  }
  // A query with no limit parameter gives 20, limit is found among other parameters, and 0 is
  // accepted.
  const std::vector<std::pair<std::string, int>> limits = {
      {"", 20}, {"limit=25", 25}, {"limit=0", 0}, {"x=1&limit=50", 50}, {"other=3", 20}};
  for (const auto& [q, n] : limits) EXPECT_EQ(readProfileLimit(q), n) << q;
  // 51, a negative value, an empty value, a decimal and letters all throw, so the accepted range
  // ends at 50 and only plain whole numbers pass.
  for (const char* bad : {"limit=51", "limit=-1", "limit=", "limit=2.5", "limit=abc"})
    EXPECT_THROW(readProfileLimit(bad), RequestError) << bad;
}

TEST(ScanRequests, BoundsAndTypes) {
  const auto ok = readScanRequest(R"({"username":"Ana_FR","maxGames":10})");
  EXPECT_EQ(ok.name.user, "ana_fr");
  EXPECT_EQ(ok.maxGames, 10);
  // maxGames defaults to 25 when the body leaves it out.
  EXPECT_EQ(readScanRequest(R"({"username":"ana_fr"})").maxGames, 25);
  // A JSON number with no fractional part, such as 50.0, is read as the integer 50, while 10.5 in
  // the refused list fails.
  EXPECT_EQ(readScanRequest(R"({"username":"ana_fr","maxGames":50.0})").maxGames, 50);
  // Refused bodies: not JSON, not an object, a missing or non-string username, a name failing the
  // username rules, maxGames of 4 or 51, a number written as a string, and a fractional number.
  const std::vector<std::string> bad = {"not json",
                                        "[]",
                                        R"({})",
                                        R"({"username":5})",
                                        R"({"username":"a"})",
                                        R"({"username":"ana fr"})",
                                        R"({"username":"ana_fr","maxGames":4})",
                                        R"({"username":"ana_fr","maxGames":51})",
                                        R"({"username":"ana_fr","maxGames":"10"})",
                                        R"({"username":"ana_fr","maxGames":10.5})"};
  for (const auto& body : bad) {
    try {
      readScanRequest(body);
      ADD_FAILURE() << body;
    } catch (const RequestError& e) {
      // Only RequestError is caught, so any other exception type escapes and fails the test.
      EXPECT_EQ(e.status, 400) << body;
    }
  }
}

TEST(Upstream, PlayerFieldsAreOptionalAndCountryIsACode) {
  const auto full = readPlayer(R"({"username":"hikaru","url":"https://www.chess.com/member/Hikaru",
    "title":"GM","avatar":"https://images.chesscomfiles.com/a.png",
    "country":"https://api.chess.com/pub/country/US"})",
                               "hikaru");
  // The upper-case H appears only at the end of the url, so the shown name is taken from the url
  // when one is given; in the bare case below, with no url, the username field is used as it
  // stands.
  EXPECT_EQ(full.username, "Hikaru");  // the profile page keeps the letter case
  EXPECT_EQ(full.title, "GM");
  // The country address is reduced to its last segment, so ".../country/US" gives "US".
  EXPECT_EQ(full.country, "US");
  EXPECT_EQ(full.avatar, "https://images.chesscomfiles.com/a.png");

  // Title and country are absent here and stay empty, and the avatar is dropped because its value
  // is not a web address.
  const auto bare = readPlayer(R"j({"username":"lea-b","avatar":"javascript:alert(1)"})j", "lea-b");
  EXPECT_EQ(bare.username, "lea-b");
  EXPECT_FALSE(bare.title);
  EXPECT_FALSE(bare.country);
  EXPECT_FALSE(bare.avatar);  // only web addresses reach the interface

  // A body that is not JSON, or JSON that is not an object, throws UpstreamShapeError instead of
  // giving an empty player.
  EXPECT_THROW(readPlayer("<html>", "x"), UpstreamShapeError);
  EXPECT_THROW(readPlayer("[1]", "x"), UpstreamShapeError);
}

TEST(Upstream, RatingsAndArchives) {
  // readStats reads each class's last.rating. A class with no last rating (rapid has only a
  // record) or one that is not an object (bullet is a string) stays empty instead of failing the
  // whole read.
  const auto r = readStats(R"({"chess_blitz":{"last":{"rating":1437}},"chess_daily":{"last":
    {"rating":1502}},"chess_rapid":{"record":{"win":3}},"chess_bullet":"?"})");
  EXPECT_EQ(r.blitz, 1437);
  EXPECT_FALSE(r.rapid);
  EXPECT_FALSE(r.bullet);

  // Only the year and month are kept: the server writes every address itself.
  const auto months = readArchives(R"({"archives":[
    "https://api.chess.com/pub/player/x/games/2026/09",
    "https://evil.example/pub/player/x/games/2026/10/",
    "https://api.chess.com/pub/player/x/games/2026/13",
    "https://api.chess.com/pub/player/x/games/abc/01", 7]})");
  // Entries are kept in order when they end in a year and a month from 1 to 12. A different host
  // and a trailing slash still give 2026/10, while month 13, a non-numeric year and the non-string
  // 7 are dropped.
  EXPECT_EQ(months, (std::vector<ArchiveMonth>{{2026, 9}, {2026, 10}}));
}

// Builds an UpstreamGame whose PGN White and Black tags and player records carry the given names
// and result codes. The url, blitz 180+2 time control, end time and the ratings 1402 and 1336 are
// fixed, so each test changes only the field it checks.
UpstreamGame game(std::string white, std::string whiteResult, std::string black,
                  std::string blackResult) {
  UpstreamGame g;
  g.url = "https://www.chess.com/game/live/141200345056";
  g.pgn = "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n\n1. e4 e5 *";
  g.rules = "chess";
  g.timeClass = "blitz";
  g.timeControl = "180+2";
  g.endTime = 1792248406;
  g.white = {white, 1402, whiteResult};
  g.black = {black, 1336, blackResult};
  return g;
}

// toChessComGame looks at the game from the user's side. playerColor is the side whose name
// matches the user without regard to case (Ana_FR against ana_fr), playerWon is set for decisive
// games and nullopt for draws, and resultText is a French phrase chosen from the result codes.
TEST(Games, ResultsFromThePlayersSide) {
  struct Case {
    std::string whiteResult, blackResult, user;
    chess::Color color;
    std::optional<bool> won;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"win", "resigned", "ana_fr", chess::Color::White, true, "Victoire par abandon"},
      {"win", "checkmated", "bob", chess::Color::Black, false, "Défaite par échec et mat"},
      {"timeout", "win", "ana_fr", chess::Color::White, false, "Défaite au temps"},
      {"timeout", "win", "bob", chess::Color::Black, true, "Victoire au temps"},
      {"abandoned", "win", "bob", chess::Color::Black, true, "Victoire (partie quittée)"},
      {"agreed", "agreed", "ana_fr", chess::Color::White, std::nullopt, "Nulle par accord mutuel"},
      {"repetition", "repetition", "bob", chess::Color::Black, std::nullopt,
       "Nulle par répétition"},
      {"stalemate", "stalemate", "bob", chess::Color::Black, std::nullopt, "Nulle par pat"},
      {"insufficient", "insufficient", "bob", chess::Color::Black, std::nullopt,
       "Nulle par manque de matériel"},
      {"50move", "50move", "bob", chess::Color::Black, std::nullopt,
       "Nulle par la règle des 50 coups"},
      {"timevsinsufficient", "timevsinsufficient", "ana_fr", chess::Color::White, std::nullopt,
       "Nulle (temps écoulé, matériel insuffisant)"},
      {"lose", "win", "ana_fr", chess::Color::White, false, "Défaite"},
  };
  // Every case uses Ana_FR as White and Bob as Black, so the user field alone decides the color.
  for (const auto& c : cases) {
    const auto g = toChessComGame(game("Ana_FR", c.whiteResult, "Bob", c.blackResult), c.user);
    // ASSERT leaves the whole test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(g) << c.text;
    EXPECT_EQ(g->playerColor, c.color) << c.text;
    EXPECT_EQ(g->playerWon, c.won) << c.text;
    EXPECT_EQ(g->resultText, c.text);
  }
}

TEST(Games, IdsVariantsAndStrangers) {
  auto live = game("ana_fr", "win", "bob", "resigned");
  // A live game's id is the number at the end of its url.
  EXPECT_EQ(toChessComGame(live, "ana_fr")->id, "141200345056");
  auto daily = live;
  daily.url = "https://www.chess.com/game/daily/141200345056";
  // The daily prefix keeps a daily game and a live game with the same number from sharing an id.
  EXPECT_EQ(toChessComGame(daily, "ana_fr")->id, "daily-141200345056");  // numbered apart

  auto variant = live;
  variant.rules = "chess960";
  // Rules other than "chess", an empty PGN, or a user who played neither side each give nullopt.
  EXPECT_FALSE(toChessComGame(variant, "ana_fr"));
  auto noPgn = live;
  noPgn.pgn.clear();
  EXPECT_FALSE(toChessComGame(noPgn, "ana_fr"));
  EXPECT_FALSE(toChessComGame(live, "carol"));

  // A missing rating falls back on the PGN's tag.
  auto unrated = live;
  unrated.white.rating.reset();
  unrated.pgn = "[White \"ana_fr\"]\n[WhiteElo \"1390\"]\n\n1. e4 *";
  // With white.rating empty, whiteRating is read from the WhiteElo tag, giving 1390.
  EXPECT_EQ(toChessComGame(unrated, "ana_fr")->whiteRating, 1390);
}

// Empty player fields (title, country, avatar) are left out of the JSON, and only present ratings
// are written, here blitz at 1174. The last argument keeps 2 of the 3 games. Each game writes
// every field, unset values as empty strings or zeros, and playerWon as null rather than omitted.
TEST(Records, ProfileJsonLeavesMissingFieldsOut) {
  UpstreamPlayer p{"lea-b", std::nullopt, std::nullopt, std::nullopt};
  std::vector<ChessComGame> games(3);
  for (int i = 0; i < 3; ++i) games[i].id = std::to_string(i);
  games[1].playerWon = false;
  const auto j = profileJson(p, {std::nullopt, 1174, std::nullopt}, games, 2);
  EXPECT_EQ(j, json::parse(R"({"username":"lea-b","ratings":{"blitz":1174},"recentGames":[
    {"id":"0","white":"","whiteRating":0,"black":"","blackRating":0,"resultText":"",
     "timeClass":"","playerWon":null,"playerColor":"white","endTime":0,"pgn":""},
    {"id":"1","white":"","whiteRating":0,"black":"","blackRating":0,"resultText":"",
     "timeClass":"","playerWon":false,"playerColor":"white","endTime":0,"pgn":""}]})"));
}

}  // namespace
}  // namespace pf::server
