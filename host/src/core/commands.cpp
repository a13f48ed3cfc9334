/*
 * Checks and runs the host's commands. A table lists each command's argument specs and check
 * validates a call against it. dispatch sends engine commands to engine queues and runs store and
 * backup commands through runBody on the calling thread. dispatchText answers with JSON text: it
 * builds store_read_many's text directly and serializes every other answer. run blocks on
 * dispatchText and parses the text back.
 */
#include "commands.h"

#include <array>
#include <cstdint>
#include <exception>
#include <future>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "record_list.h"
#include "store_documents.h"

namespace pawnforge {

using nlohmann::json;

namespace {

// These kinds and specs are private to this file and feed the table below.
enum class ArgKind { Text, U32, TextList };

// Far more than the start-up reads; bounds the work one call can ask for.
constexpr std::size_t kMaxKeysPerRead = 64;

struct ArgSpec {
  std::string_view name;
  ArgKind kind;
  bool optional = false;
};

struct CommandSpec {
  std::string_view name;
  std::initializer_list<ArgSpec> args;
};

// The table holds only argument rules; bodies are chosen by name in dispatch and runBody, so a new
// command needs a row here and a branch there.
const std::array<CommandSpec, 9> kCommands{{
    {"store_read", {{"key", ArgKind::Text}}},
    {"store_read_many", {{"keys", ArgKind::TextList}}},
    {"store_write", {{"key", ArgKind::Text}, {"contents", ArgKind::Text}}},
    {"store_upsert_records",
     {{"key", ArgKind::Text}, {"records", ArgKind::Text}, {"cap", ArgKind::U32}}},
    {"store_delete_records", {{"key", ArgKind::Text}, {"id", ArgKind::Text}}},
    {"export_backup", {{"contents", ArgKind::Text}}},
    {"export_auto_backup", {{"contents", ArgKind::Text}}},
    {"engine_analyze",
     {{"fen", ArgKind::Text},
      {"depth", ArgKind::U32},
      {"multipv", ArgKind::U32},
      {"slot", ArgKind::Text, true},
      {"nodes", ArgKind::U32, true}}},
    {"engine_stop", {{"scope", ArgKind::Text, true}}},
}};

// Whole numbers only: a fraction, a sign or anything past 32 bits is refused, never rounded.
bool isU32(const json& value) {
  if (value.is_number_unsigned())
    return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n >= 0 && n <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
  }
  return false;
}

bool isTextList(const json& value) {
  // The 64-entry cap is tested before the elements, so an oversize list is refused at once.
  if (!value.is_array() || value.size() > kMaxKeysPerRead) return false;
  for (const auto& item : value)
    if (!item.is_string()) return false;
  return true;
}

bool hasKind(const json& value, ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
      return value.is_string();
    case ArgKind::U32:
      return isU32(value);
    case ArgKind::TextList:
      return isTextList(value);
  }
  return false;
}

// The wording follows the same three kinds as hasKind; anything that is neither Text nor U32 gets
// the list wording.
Failure badArg(std::string_view command, std::string_view arg, ArgKind kind) {
  const std::string expected = kind == ArgKind::Text ? "doit être une chaîne de caractères"
                               : kind == ArgKind::U32
                                   ? "doit être un entier de 0 à 4294967295"
                                   : "doit être une liste d'au plus 64 chaînes de caractères";
  return fail("Argument invalide pour " + std::string(command) + " : " + std::string(arg) + " " +
              expected);
}

const std::string& text(const json& args, const char* name) {
  return args.at(name).get_ref<const std::string&>();
}

std::uint32_t u32(const json& args, const char* name) {
  // isU32 has already bounded the value, so reading it as uint64 and narrowing loses nothing.
  return static_cast<std::uint32_t>(args.at(name).get<std::uint64_t>());
}

}  // namespace

// index: 0 for the live engine, else 1 + the review engine's place.
EngineState& Commands::engineFor(const SearchRequest& request, std::size_t& index) {
  // index is set on every path, including the early return for the live engine.
  index = 0;
  // A node budget of 0, or no review engines, keeps the search on the live engine.
  if (request.nodes == 0 || review_.empty()) return engine_;
  std::size_t best = 0;
  // Only the first reviewLoad_.size() engines compete, and a tie keeps the lower place: loads
  // {1,1,0} pick place 2, which is index 3.
  for (std::size_t i = 1; i < review_.size() && i < reviewLoad_.size(); ++i)
    if (reviewLoad_[i].load() < reviewLoad_[best].load()) best = i;
  // The count goes up here and down in dispatch's callback, so it is the engine's number of
  // searches not yet answered.
  ++reviewLoad_[best];
  index = best + 1;
  return *review_[best];
}

// Every engine ends (the update installer needs them all gone); the live engine's answer is the
// command's, after the review engines have ended.
void Commands::stopAll(Reply reply) {
  stopReviewEngines([this, reply] {
    engine_.submitStop([reply](Result<Done> stopped) {
      // Only the live engine's stop result reaches the page; the review engines' results are
      // dropped.
      reply(stopped ? Result<json>(json(nullptr)) : Result<json>(stopped.failure()));
    });
  });
}

void Commands::stopReviewEngines(std::function<void()> then) {
  if (review_.empty()) return then();
  // The counter is shared so it outlives this call. Whichever engine thread answers last brings it
  // to zero and runs `then`, exactly once.
  auto left = std::make_shared<std::atomic<std::size_t>>(review_.size());
  for (auto* engine : review_)
    engine->submitStop([left, then](Result<Done>) {
      // The decrement is atomic because the stops may be answered on different engine threads.
      if (--*left == 0) then();
    });
}

Result<Done> Commands::check(const std::string& name, const json& args) {
  const CommandSpec* spec = nullptr;
  for (const auto& command : kCommands)
    if (command.name == name) spec = &command;
  if (!spec) return fail("Commande inconnue : " + name);
  if (!args.is_object())
    return fail("Arguments invalides pour " + name + " : un objet JSON est attendu");
  for (const auto& arg : spec->args) {
    const auto found = args.find(std::string(arg.name));
    // An absent optional member is skipped; a present one must still have its kind.
    if (found == args.end() && arg.optional) continue;
    if (found == args.end())
      return fail("Argument manquant pour " + name + " : " + std::string(arg.name));
    if (!hasKind(*found, arg.kind)) return badArg(name, arg.name, arg.kind);
  }
  return Done{};
}

void Commands::dispatch(const std::string& name, const json& args, Reply reply) {
  // Both engine and store commands run only after this check has passed.
  if (auto checked = check(name, args); !checked) return reply(checked.failure());
  if (name == "engine_analyze") {
    SearchRequest request{text(args, "fen"), u32(args, "depth"), u32(args, "multipv"),
                          args.contains("slot") ? text(args, "slot") : std::string(),
                          args.contains("nodes") ? u32(args, "nodes") : 0};
    std::size_t index = 0;
    EngineState& engine = engineFor(request, index);
    // The callback captures this, so Commands must outlive the engine's answer.
    return engine.submitSearch(std::move(request), [this, index, reply](Result<EngineLines> lines) {
      // index 0 is the live engine, which has no load counter.
      if (index > 0) --reviewLoad_[index - 1];
      reply(lines ? Result<json>(json(lines.value())) : Result<json>(lines.failure()));
    });
  }
  if (name == "engine_stop") {
    // "review": only the review engines, once a review is over (the live engine stays).
    if (args.contains("scope") && text(args, "scope") == "review")
      return stopReviewEngines([reply] { reply(json(nullptr)); });
    return stopAll(std::move(reply));
  }
  // The optional lets try and catch each set a result and leaves one reply outside the try, so an
  // exception thrown by reply itself is never turned into a second reply.
  std::optional<Result<json>> result;
  try {
    result = runBody(name, args);
  } catch (const std::exception& e) {
    result = fail(std::string("Erreur interne : ") + e.what());
  }
  reply(std::move(*result));
}

void Commands::dispatchText(const std::string& name, const json& args, TextReply reply) {
  // Only a call that passes its check takes this shortcut; a refused one falls through to
  // dispatch, which replies with the check's failure.
  if (name == "store_read_many" && check(name, args)) {
    const auto keys = args.at("keys").get<std::vector<std::string>>();
    std::optional<Result<JsonText>> answer;
    try {
      // The stored documents' text is passed on as built, without being parsed into json and
      // dumped again.
      answer = JsonText{storedDocumentsText(store_, keys)};
    } catch (const std::exception& e) {
      answer = fail(std::string("Erreur interne : ") + e.what());
    }
    return reply(std::move(*answer));
  }
  dispatch(name, args, [reply = std::move(reply)](Result<json> result) {
    if (!result) return reply(result.failure());
    // The replace handler turns invalid UTF-8 into replacement characters instead of throwing
    // during serialization.
    reply(JsonText{result.value().dump(-1, ' ', false, json::error_handler_t::replace)});
  });
}

Result<json> Commands::run(const std::string& name, const json& args) {
  std::promise<Result<JsonText>> answer;
  auto future = answer.get_future();
  // The promise is a local captured by reference; future.get below waits until the reply has set
  // it.
  dispatchText(name, args, [&answer](Result<JsonText> text) { answer.set_value(std::move(text)); });
  auto text = future.get();
  if (!text) return text.failure();
  // Parsing the text back gives the caller the same value the page receives through dispatchText.
  return json::parse(text.value().text);
}

Result<json> Commands::runBody(const std::string& name, const json& args) {
  if (name == "store_read") {
    auto read = store_.read(text(args, "key"));
    if (!read) return read.failure();
    return read.value() ? json(*read.value()) : json(nullptr);
  }
  if (name == "store_read_many") {
    const auto keys = args.at("keys").get<std::vector<std::string>>();
    // This parses the same text that dispatchText sends, so both paths give the same answer.
    return json::parse(storedDocumentsText(store_, keys));
  }
  if (name == "store_write") {
    auto written = store_.write(text(args, "key"), text(args, "contents"));
    if (!written) return written.failure();
    return json(nullptr);
  }
  if (name == "store_upsert_records") {
    const std::string& records = text(args, "records");
    const std::uint32_t cap = u32(args, "cap");
    // The lambda receives the stored text, empty when the key has none, and returns the merged
    // text as a Result for update to write.
    auto written = store_.update(text(args, "key"), [&](const std::optional<std::string>& stored) {
      return upsertRecords(stored, records, cap);
    });
    if (!written) return written.failure();
    return json(nullptr);
  }
  if (name == "store_delete_records") {
    const std::string& id = text(args, "id");
    auto written = store_.update(text(args, "key"), [&](const std::optional<std::string>& stored) {
      // removeRecords yields plain text, so it is wrapped to give update the same Result-returning
      // shape as the upsert.
      return Result<std::string>(removeRecords(stored, id));
    });
    if (!written) return written.failure();
    return json(nullptr);
  }
  if (name == "export_auto_backup") {
    auto path = backup_.exportAutomatic(text(args, "contents"));
    if (!path) return path.failure();
    return json(path.value());
  }
  if (name == "export_backup") {
    auto path = backup_.exportBackup(text(args, "contents"));
    if (!path) return path.failure();
    return json(path.value());
  }
  // Reached only by a checked name that has no branch above; engine commands have already returned
  // in dispatch.
  return fail("Commande inconnue : " + name);
}

}  // namespace pawnforge
