/*
 * Reads the coach request body into a CoachRequest. Each field's type and size is checked in a
 * fixed order, and the first bad field throws RequestError with status 400 and a French message.
 * Optional fields missing from the body stay empty, while a field that is present but wrong is
 * refused rather than defaulted. Text lengths are counted with utf16Length; only the FEN's upper
 * bound is in bytes. requestTexts then gathers every text of a read request for the claim checker.
 */
#include "coach/coach_request.h"

#include <cmath>

#include "api/request_fields.h"

namespace pf::server {

using nlohmann::json;

namespace {

// Bounds of the fields the interface leaves open, chosen here to keep prompts small.
constexpr std::size_t kShortText = 200;
// Up to 40 engine-line moves of at most 20 UTF-16 units each.
constexpr std::size_t kPvMoves = 40;
constexpr std::size_t kSanChars = 20;

std::string quoted(const char* name) {
  return std::string("« ") + name + " »";
}

// An absent field gives nothing. A present one that is not a string, null included, or is longer
// than max UTF-16 units throws.
std::optional<std::string> text(const json& body, const char* name, std::size_t max) {
  const auto it = body.find(name);
  if (it == body.end()) return std::nullopt;
  if (!it->is_string() || utf16Length(it->get_ref<const std::string&>()) > max)
    throw RequestError(400, "Le champ " + quoted(name) + " doit être un texte de " +
                                std::to_string(max) + " caractères au plus.");
  return it->get<std::string>();
}

std::vector<std::string> texts(const json& body, const char* name, std::size_t maxItems,
                               std::size_t maxChars) {
  const auto it = body.find(name);
  if (it == body.end()) return {};
  const std::string message = "Le champ " + quoted(name) + " doit être une liste d'au plus " +
                              std::to_string(maxItems) + " textes de " + std::to_string(maxChars) +
                              " caractères au plus.";
  // One message serves every failure of the list: not an array, too many items, or an item that is
  // not a string or is too long.
  if (!it->is_array() || it->size() > maxItems) throw RequestError(400, message);
  std::vector<std::string> list;
  for (const auto& item : *it) {
    if (!item.is_string() || utf16Length(item.get_ref<const std::string&>()) > maxChars)
      throw RequestError(400, message);
    list.push_back(item.get<std::string>());
  }
  return list;
}

std::string fenText(const json& body) {
  const auto it = body.find("fen");
  if (it == body.end() || !it->is_string())
    throw RequestError(400, "Le champ « fen » doit contenir une FEN (texte).");
  const auto& fen = it->get_ref<const std::string&>();
  // The minimum counts UTF-16 units and the maximum counts bytes, as the two messages state.
  if (utf16Length(fen) < kFenMinChars)
    throw RequestError(400, "FEN trop courte (10 caractères au minimum).");
  if (fen.size() > kFenMaxBytes)
    throw RequestError(400, "FEN trop longue (100 octets au maximum).");
  return fen;
}

std::vector<CoachHistoryEntry> history(const json& body) {
  const auto it = body.find("history");
  if (it == body.end()) return {};
  const std::string message =
      "Le champ « history » doit être une liste d'au plus 6 tours (« role » « player » ou "
      "« coach », « text » de 1500 caractères au plus).";
  // At most six turns. Each needs a role string of "player" or "coach" and a text string of at
  // most 1500 UTF-16 units, and every failure gives the same message.
  if (!it->is_array() || it->size() > 6) throw RequestError(400, message);
  std::vector<CoachHistoryEntry> list;
  for (const auto& item : *it) {
    if (!item.is_object()) throw RequestError(400, message);
    const auto role = item.find("role");
    const auto t = item.find("text");
    if (role == item.end() || !role->is_string() || t == item.end() || !t->is_string() ||
        utf16Length(t->get_ref<const std::string&>()) > 1500)
      throw RequestError(400, message);
    if (*role != "player" && *role != "coach") throw RequestError(400, message);
    // Only whether the role is "player" is kept, so "coach" becomes fromPlayer false.
    list.push_back({*role == "player", t->get<std::string>()});
  }
  return list;
}

}  // namespace

std::vector<std::string_view> requestTexts(const CoachRequest& r) {
  std::vector<std::string_view> all;
  // Optional texts are taken only when present. List items and history texts follow, in a fixed
  // order.
  for (const auto* t : {&r.lastMoveSan, &r.bestMoveSan, &r.openingName, &r.question, &r.boardText,
                        &r.bestMoveText, &r.lastMoveText})
    if (*t) all.push_back(**t);
  for (const auto* list : {&r.pvSan, &r.facts, &r.planText})
    for (const auto& t : *list) all.push_back(t);
  for (const auto& h : r.history) all.push_back(h.text);
  return all;
}

CoachRequest readCoachRequest(std::string_view text_) {
  const auto body = parseObject(text_);
  CoachRequest r;
  r.fen = fenText(body);
  r.lastMoveSan = text(body, "lastMoveSan", kShortText);
  r.bestMoveSan = text(body, "bestMoveSan", kShortText);
  r.openingName = text(body, "openingName", kShortText);
  r.pvSan = texts(body, "pvSan", kPvMoves, kSanChars);
  if (const auto it = body.find("evalCp"); it != body.end()) {
    // A non-number or a non-finite value is refused, so the prompt never prints a NaN or an
    // infinity.
    if (!it->is_number() || !std::isfinite(it->get<double>()))
      throw RequestError(400, "Le champ « evalCp » doit être un nombre (centipions).");
    r.evalCp = it->get<double>();
  }
  if (const auto it = body.find("classification"); it != body.end()) {
    // A value that is not a string, or not a known verdict, gives the same error, so a
    // classification field that is present never stays empty.
    r.classification =
        it->is_string() ? chess::parseClassification(it->get<std::string>()) : std::nullopt;
    if (!r.classification)
      throw RequestError(400,
                         "Le champ « classification » doit être un verdict connu (best, "
                         "good, inaccuracy, mistake, blunder...).");
  }
  r.question = text(body, "question", 1000);
  r.boardText = text(body, "boardText", 1200);
  r.facts = texts(body, "facts", 20, 300);
  r.planText = texts(body, "planText", 6, 200);
  r.bestMoveText = text(body, "bestMoveText", 200);
  r.lastMoveText = text(body, "lastMoveText", 200);
  if (const auto it = body.find("playerColor"); it != body.end()) {
    // Compared as JSON values, so only the exact strings "white" and "black" pass; any other type
    // or text throws.
    if (*it == "white")
      r.playerColor = chess::Color::White;
    else if (*it == "black")
      r.playerColor = chess::Color::Black;
    else
      throw RequestError(400, "Le champ « playerColor » doit valoir « white » ou « black ».");
  }
  r.history = history(body);
  // Read only when present, through intField, with the message naming 1, 2 and 3 as the allowed
  // values.
  if (const auto it = body.find("hintLevel"); it != body.end())
    r.hintLevel =
        intField(body, "hintLevel", 0, 1, 3, "Le champ « hintLevel » doit valoir 1, 2 ou 3.");
  return r;
}

}  // namespace pf::server
