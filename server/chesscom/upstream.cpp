/*
 * Reads Chess.com's JSON replies into plain structures: a profile, a player's stats, the list of
 * monthly archives and one month of games. Each reader goes through parseObject, which first
 * refuses a body nested too deep by scanning its bytes, then parses it while keeping only the keys
 * listed for each depth, and throws UpstreamShapeError unless an object comes out. The helpers
 * that follow read fields leniently: a missing or mistyped field gives an empty string, an empty
 * optional or a skipped item rather than an error.
 */
#include "chesscom/upstream.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "chesscom/username.h"

namespace pf::server {

using nlohmann::json;

namespace {

// Deeper than any Chess.com reply. Checked on the bytes before parsing, so a reply of "[[[[..."
// is refused without building a tree of millions of levels.
constexpr int kMaxDepth = 16;

// The string state keeps brackets inside quoted text, such as "[[", from counting; 17 opening
// brackets in a row return false.
bool shallowEnough(std::string_view body) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : body) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The field names kept at each depth (1: the reply's own fields); anything else is skipped while
// parsing, so fields of no use here never take memory.
using Fields = std::initializer_list<std::initializer_list<std::string_view>>;

json parseObject(std::string_view body, Fields fields) {
  if (!shallowEnough(body)) throw UpstreamShapeError("Réponse inattendue de Chess.com.");
  const json::parser_callback_t keep = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event != json::parse_event_t::key) return true;
    // Keys of the reply's own object come at depth 1 and pick the first list; a key deeper than
    // the lists reach is dropped together with its value. In readMonth, the empty second list
    // stands for the "games" array's level, which holds no keys.
    if (depth < 1 || static_cast<std::size_t>(depth) > fields.size()) return false;
    const auto& names = *(fields.begin() + (depth - 1));
    const auto& key = parsed.get_ref<const std::string&>();
    return std::find(names.begin(), names.end(), key) != names.end();
  };
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // check turns into UpstreamShapeError.
  json value = json::parse(body, keep, false);
  if (value.is_discarded() || !value.is_object())
    throw UpstreamShapeError("Réponse inattendue de Chess.com.");
  return value;
}

std::string text(const json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<int> integer(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  // The bounds keep the conversion to int in range; a fraction is truncated toward zero, so 1500.7
  // becomes 1500.
  if (v < -1e6 || v > 1e6) return std::nullopt;
  return static_cast<int>(v);
}

std::string_view lastSegment(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  const auto slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

bool isAlnum(std::string_view s) {
  for (const char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::optional<int> number(std::string_view digits) {
  // At most four digits keep v below 10000; an empty string or any non-digit gives nothing.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

UpstreamSide readSide(const json& game, const char* colour) {
  UpstreamSide side;
  const auto it = game.find(colour);
  if (it == game.end() || !it->is_object()) return side;
  side.username = text(*it, "username");
  // Without a username field, the name is taken from the last segment of the "@id" address.
  if (side.username.empty()) side.username = std::string(lastSegment(text(*it, "@id")));
  side.rating = integer(*it, "rating");
  side.result = text(*it, "result");
  return side;
}

}  // namespace

UpstreamPlayer readPlayer(std::string_view body, std::string_view requested) {
  const json p = parseObject(body, {{"url", "username", "avatar", "title", "country"}});
  UpstreamPlayer player;
  // The profile page's address carries the name with its letter case.
  const auto fromPage = lastSegment(text(p, "url"));
  const auto given = text(p, "username");
  // Each candidate matches only if its lower-case form equals requested, so requested must already
  // be lower-case. The page address wins, then the username field, then requested itself.
  if (!fromPage.empty() && asciiLower(fromPage) == requested)
    player.username = std::string(fromPage);
  else if (!given.empty() && asciiLower(given) == requested)
    player.username = given;
  else
    player.username = std::string(requested);

  const auto avatar = text(p, "avatar");
  if (avatar.rfind("https://", 0) == 0 || avatar.rfind("http://", 0) == 0) player.avatar = avatar;
  const auto title = text(p, "title");
  if (!title.empty() && title.size() <= 8 && isAlnum(title)) player.title = title;
  // The country field is an address; only its last segment is kept, and only when it is 1 to 8
  // letters or digits.
  const auto country = lastSegment(text(p, "country"));
  if (!country.empty() && country.size() <= 8 && isAlnum(country))
    player.country = std::string(country);
  return player;
}

ChessComRatings readStats(std::string_view body) {
  // Depth 2 keeps only "last" and depth 3 only "rating", so every other part of the three game
  // kinds is dropped while parsing.
  const json s =
      parseObject(body, {{"chess_bullet", "chess_blitz", "chess_rapid"}, {"last"}, {"rating"}});
  const auto last = [&](const char* kind) -> std::optional<int> {
    const auto it = s.find(kind);
    if (it == s.end() || !it->is_object()) return std::nullopt;
    const auto l = it->find("last");
    if (l == it->end() || !l->is_object()) return std::nullopt;
    return integer(*l, "rating");
  };
  return {last("chess_bullet"), last("chess_blitz"), last("chess_rapid")};
}

std::vector<ArchiveMonth> readArchives(std::string_view body) {
  const json a = parseObject(body, {{"archives"}});
  std::vector<ArchiveMonth> months;
  const auto it = a.find("archives");
  if (it == a.end() || !it->is_array()) return months;
  for (const auto& item : *it) {
    if (!item.is_string()) continue;
    std::string_view url = item.get_ref<const std::string&>();
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    const auto month = number(lastSegment(url));
    // Removing the month segment leaves the year segment last: ".../2024/03" gives month 3, then
    // year 2024.
    url = url.substr(0, url.size() - lastSegment(url).size());
    const auto year = number(lastSegment(url));
    // Items whose last two segments are not a year from 2000 and a month from 1 to 12 are skipped.
    if (!year || !month || *year < 2000 || *month < 1 || *month > 12) continue;
    months.push_back({*year, *month});
  }
  return months;
}

std::vector<UpstreamGame> readMonth(std::string_view body) {
  const json m = parseObject(body, {{"games"},
                                    {},
                                    {"url", "uuid", "pgn", "time_control", "time_class", "rules",
                                     "end_time", "white", "black"},
                                    {"username", "@id", "rating", "result"}});
  std::vector<UpstreamGame> games;
  const auto it = m.find("games");
  if (it == m.end() || !it->is_array()) return games;
  for (const auto& g : *it) {
    if (!g.is_object()) continue;
    UpstreamGame game;
    game.url = text(g, "url");
    game.uuid = text(g, "uuid");
    game.pgn = text(g, "pgn");
    game.timeControl = text(g, "time_control");
    game.timeClass = text(g, "time_class");
    game.rules = text(g, "rules");
    // end_time is kept only when it is stored as an integer; any other value leaves it unset.
    if (const auto e = g.find("end_time"); e != g.end() && e->is_number_integer())
      game.endTime = e->get<long long>();
    game.white = readSide(g, "white");
    game.black = readSide(g, "black");
    games.push_back(std::move(game));
  }
  return games;
}

}  // namespace pf::server
