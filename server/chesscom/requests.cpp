/*
 * Reads the player name, profile limit and scan body of the Chess.com requests. At the first bad
 * value it throws a RequestError with status 400 and a French message. Every name path ends in
 * checked, which keeps the name as sent next to its checked form.
 */
#include "chesscom/requests.h"

#include <charconv>

#include "api/request_fields.h"
#include "chesscom/username.h"
#include "net/url_path.h"

namespace pf::server {

namespace {

// checkUsername gives the checked form or nothing; the error message quotes the name as sent.
PlayerName checked(std::string name) {
  const auto user = checkUsername(name);
  if (!user) throw RequestError(400, invalidUsernameMessage(name));
  return {std::move(name), *user};
}

}  // namespace

PlayerName readNameSegment(std::string_view encoded) {
  auto name = percentDecode(encoded);
  if (!name) throw RequestError(400, invalidUsernameMessage(encoded));
  return checked(std::move(*name));
}

int readProfileLimit(std::string_view query) {
  const std::string message = "Le nombre de parties (limit) doit être un entier entre 0 et " +
                              std::to_string(kProfileLimitMax) + ".";
  // Parts are split on '&' and the first part starting with limit= decides; later parts are
  // ignored and the value is not percent-decoded. from_chars must use every digit, so limit=7
  // gives 7, while limit=, limit=7x, limit=+7 and limit=51 all throw.
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.substr(0, 6) != "limit=") continue;
    const auto digits = part.substr(6);
    int v = -1;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v < 0 ||
        v > kProfileLimitMax)
      throw RequestError(400, message);
    return v;
  }
  return kProfileLimitDefault;
}

ScanRequest readScanRequest(std::string_view text) {
  const auto body = parseObject(text);
  const auto it = body.find("username");
  const std::string message =
      "Le champ « username » doit être un pseudo Chess.com (texte de 2 à "
      "40 caractères).";
  if (it == body.end() || !it->is_string()) throw RequestError(400, message);
  const auto& name = it->get_ref<const std::string&>();
  // The length is counted in UTF-16 units before checkUsername sees the text, so a name that is
  // too long or too short gets this field's own message.
  const auto n = utf16Length(name);
  if (n < kUsernameMin || n > kUsernameMax) throw RequestError(400, message);
  ScanRequest req{checked(name), 0};
  req.maxGames = intField(body, "maxGames", kScanGamesDefault, kScanGamesMin, kScanGamesMax,
                          "Le nombre de parties (maxGames) doit être un entier entre 5 et 50.");
  return req;
}

}  // namespace pf::server
