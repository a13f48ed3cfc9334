// Request bodies of the engine endpoints: any text is either read whole, within the request
// bounds, or refused with a 400 and a French message that a JSON reply can carry.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "api/request_fields.h"

using namespace pf::server;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

const Playstyles& styles() {
  static const Playstyles s = Playstyles::load(PAWNFORGE_DATA_DIR "/playstyles.json");
  return s;
}

void checkFen(const CheckedFen& fen) {
  check(fen.text.size() <= kFenMaxBytes && utf16Length(fen.text) >= kFenMinChars);
  const auto again = pf::chess::Position::fromFen(fen.position.fen());
  check(again && again->fen() == fen.position.fen());
}

template <typename Read>
void readOrRefuse(Read read) {
  try {
    read();
  } catch (const RequestError& e) {
    check(e.status == 400 && *e.what() != '\0');
    (void)nlohmann::json{{"error", e.what()}}.dump();  // throws on text that is not UTF-8
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  readOrRefuse([&] {
    const AnalyzeRequest r = readAnalyzeRequest(body);
    checkFen(r.fen);
    check(r.depth >= 4 && r.depth <= 22 && r.multipv >= 1 && r.multipv <= 6);
  });
  readOrRefuse([&] {
    const std::string pgn = readReviewRequest(body).pgn;
    check(utf16Length(pgn) >= kPgnMinChars && utf16Length(pgn) <= kPgnMaxChars);
  });
  readOrRefuse([&] {
    const BotMoveRequest r = readBotMoveRequest(body, styles());
    checkFen(r.fen);
    check(r.bot.elo >= 400 && r.bot.elo <= 3200 && styles().find(r.bot.playstyle));
  });
  return 0;
}
