/*
 * Turns one WebSocket text frame into a typed ClientMessage. readClientMessage parses the JSON,
 * branches on `type` and builds CreateRoom, JoinRoom, RoomAction or Ping through small readers
 * that each check one field against fixed bounds. Every refusal is thrown as MessageError with a
 * French text naming the field, so the first bad field ends the read. identity and readProfile
 * share the text and integer readers, and readProfile rebuilds the profile from known keys only.
 */
#include "rooms/client_message.h"

#include <cmath>

#include "api/request_fields.h"

namespace pf::server {

using nlohmann::json;

namespace {

// Wraps a field name in French guillemets for the error texts.
std::string quoted(std::string_view name) {
  return "« " + std::string(name) + " »";
}

// The field, or null when absent or null (optional fields accept both).
const json* optional(const json& obj, const char* name) {
  const auto it = obj.find(name);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// Accepts only a string whose length as measured by utf16Length, not its byte count, lies in [lo,
// hi] inclusive. A null `v` fails exactly like a wrong type, so callers that allow absence must
// test presence first.
std::string textIn(const json* v, const char* name, std::size_t lo, std::size_t hi) {
  if (v && v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    const auto n = utf16Length(s);
    if (n >= lo && n <= hi) return s;
  }
  throw MessageError("Le champ " + quoted(name) + " doit être un texte de " + std::to_string(lo) +
                     " à " + std::to_string(hi) + " caractères.");
}

// Required text field: absent or null reaches textIn as nullptr and throws.
std::string text(const json& obj, const char* name, std::size_t lo, std::size_t hi) {
  return textIn(optional(obj, name), name, lo, hi);
}

// Returns true for an empty string, so callers bound the length separately.
bool allOf(std::string_view s, bool (*ok)(char)) {
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}

// Absent or null gives `fallback` with no range check. A present value must be integral, either a
// JSON integer or a float with no fraction (3.0 passes, 3.5 throws), and then lie within [lo, hi].
long long integer(const json& obj, const char* name, long long fallback, long long lo,
                  long long hi) {
  const json* v = optional(obj, name);
  if (!v) return fallback;
  const std::string message = "Le champ " + quoted(name) + " doit être un entier de " +
                              std::to_string(lo) + " à " + std::to_string(hi) + ".";
  // Both number kinds go through double so one range test covers them.
  double d = 0;
  if (v->is_number_integer())
    d = v->get<double>();
  else if (v->is_number_float() && std::floor(v->get<double>()) == v->get<double>())
    d = v->get<double>();
  else
    throw MessageError(message);
  if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) throw MessageError(message);
  return static_cast<long long>(d);
}

// Reads sessionId, clientId, appVersion, playerName and profile in that order, and the first
// failing field throws. appVersion is only checked and is not stored in Identity.
Identity identity(const json& m) {
  Identity who;
  who.sessionId = text(m, "sessionId", 4, 64);
  const auto* clientId = optional(m, "clientId");
  if (!clientId || !clientId->is_string() || clientId->get_ref<const std::string&>().size() < 16 ||
      clientId->get_ref<const std::string&>().size() > 40 ||
      !allOf(clientId->get_ref<const std::string&>(),
             [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
    throw MessageError("Le champ « clientId » doit compter de 16 à 40 caractères a-z ou 0-9.");
  who.clientId = clientId->get<std::string>();
  if (const auto* version = optional(m, "appVersion")) {
    if (!version->is_string() || version->get_ref<const std::string&>().size() < 3 ||
        version->get_ref<const std::string&>().size() > 12 ||
        !allOf(version->get_ref<const std::string&>(),
               [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
      throw MessageError("Le champ « appVersion » doit compter de 3 à 12 chiffres et points.");
  }
  who.playerName = text(m, "playerName", 1, 32);
  if (const auto* profile = optional(m, "profile")) who.profile = readProfile(*profile);
  return who;
}

// Checks shape only: two squares in a-h/1-8 plus an optional promotion letter from q, r, b, n, so
// "e7e8q" passes and "e7e8k" fails. Whether the move is legal is decided elsewhere.
bool uciShape(std::string_view s) {
  if (s.size() != 4 && s.size() != 5) return false;
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!file(s[0]) || !rank(s[1]) || !file(s[2]) || !rank(s[3])) return false;
  return s.size() == 4 || std::string_view("qrbn").find(s[4]) != std::string_view::npos;
}

// sessionId and roomCode are checked for every kind, uci only for Move, so resign and rematch
// leave `uci` empty and ignore any uci sent.
RoomAction action(const json& m, RoomAction::Kind kind) {
  RoomAction a{kind, text(m, "sessionId", 4, 64), text(m, "roomCode", 4, 12), {}};
  if (kind == RoomAction::Kind::Move) {
    const auto* uci = optional(m, "uci");
    if (!uci || !uci->is_string() || !uciShape(uci->get_ref<const std::string&>()))
      throw MessageError(
          "Le champ « uci » doit être un coup UCI de 4 ou 5 caractères (par exemple e2e4 ou "
          "e7e8q).");
    a.uci = uci->get<std::string>();
  }
  return a;
}

}  // namespace

// avatar and color are copied only when present. bio, favoriteOpening and the four stats counters
// are always written, empty or 0 when absent. The account block appears only when sent. Keys not
// named here never reach the output.
json readProfile(const json& p) {
  if (!p.is_object())
    throw MessageError("Le champ « profile » doit être un objet (profil public).");
  json out = json::object();
  for (const auto& [name, max] : {std::pair{"avatar", 20}, std::pair{"color", 20}})
    if (const auto* v = optional(p, name)) out[name] = textIn(v, name, 0, max);
  // Presence is tested first because text throws on an absent field.
  out["bio"] = optional(p, "bio") ? text(p, "bio", 0, 160) : "";
  out["favoriteOpening"] = optional(p, "favoriteOpening") ? text(p, "favoriteOpening", 0, 60) : "";
  const json* stats = optional(p, "stats");
  if (stats && !stats->is_object())
    throw MessageError("Le champ « stats » doit être un objet (parties, victoires...).");
  json counts = json::object();
  // Each counter must be an integer in 0..1e9; a missing stats object gives zeros.
  for (const char* name : {"games", "wins", "draws", "losses"})
    counts[name] = stats ? integer(*stats, name, 0, 0, 1'000'000'000) : 0;
  out["stats"] = counts;
  if (const auto* chesscom = optional(p, "chesscom")) {
    if (!chesscom->is_object())
      throw MessageError("Le champ « chesscom » doit être un objet (compte Chess.com).");
    json account = {{"username", text(*chesscom, "username", 1, 40)}};
    for (const char* name : {"bullet", "blitz", "rapid"}) {
      const auto* r = optional(*chesscom, name);
      if (!r) continue;
      // Ratings are copied as any JSON number, integral or not, with no range bound.
      if (!r->is_number())
        throw MessageError("Le champ " + quoted(name) + " doit être un nombre (classement).");
      account[name] = *r;
    }
    out["chesscom"] = account;
  }
  return out;
}

ClientMessage readClientMessage(std::string_view frame) {
  // With exceptions disabled, bad JSON yields a discarded value instead of throwing; it is told
  // apart from well-formed non-objects so each gets its own message.
  const json m = json::parse(frame, nullptr, false);
  if (m.is_discarded()) throw MessageError("Message illisible : un objet JSON est attendu.");
  if (!m.is_object()) throw MessageError("Message invalide : un objet JSON est attendu.");
  const auto* type = optional(m, "type");
  if (!type || !type->is_string())
    throw MessageError("Le champ « type » doit nommer le message (texte).");
  const auto& t = type->get_ref<const std::string&>();
  if (t == "create_room") {
    CreateRoom c{identity(m), {}, std::nullopt};
    // Defaults are 300 s initial and 2 s increment. The bounds 30..10800 and 0..60 keep the cast
    // to int in range.
    c.control.initialSeconds = static_cast<int>(integer(m, "initialSeconds", 300, 30, 10800));
    c.control.incrementSeconds = static_cast<int>(integer(m, "incrementSeconds", 2, 0, 60));
    // Compared against JSON strings. "random" or an absent field leaves preferredColor empty; any
    // other value, including a non-string, throws.
    if (const auto* color = optional(m, "preferredColor")) {
      if (*color == "white")
        c.preferredColor = chess::Color::White;
      else if (*color == "black")
        c.preferredColor = chess::Color::Black;
      else if (*color != "random")
        throw MessageError(
            "Le champ « preferredColor » doit valoir « white », « black » ou « random ».");
    }
    return c;
  }
  if (t == "join_room") {
    auto who = identity(m);
    return JoinRoom{std::move(who), text(m, "roomCode", 4, 12)};
  }
  if (t == "make_move") return action(m, RoomAction::Kind::Move);
  if (t == "resign") return action(m, RoomAction::Kind::Resign);
  if (t == "rematch") return action(m, RoomAction::Kind::Rematch);
  if (t == "ping") {
    const auto* ts = optional(m, "ts");
    if (!ts || !ts->is_number()) throw MessageError("Le champ « ts » doit être un nombre.");
    return Ping{*ts};
  }
  // Echoes at most 40 bytes of an unknown type. Stepping back over UTF-8 continuation bytes
  // (10xxxxxx) keeps the cut from splitting a multi-byte character, and the ellipsis marks the
  // cut.
  std::size_t cut = std::min<std::size_t>(t.size(), 40);
  while (cut < t.size() && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  const std::string shown = cut < t.size() ? t.substr(0, cut) + "…" : t;
  throw MessageError("Type de message inconnu : « " + shown + " ».");
}

}  // namespace pf::server
