/*
 * Runs the page's host commands from one table that gives each command's name, argument rules and
 * body. dispatch checks a call against its row, then runs the body with this object and the reply.
 * Store and backup bodies reply before returning, while engine bodies pass the reply to an
 * engine's queue. Searches with a node budget are spread over the review engines by counting each
 * one's pending searches in reviewLoad_. run turns this reply-based flow into a blocking call
 * through a promise.
 */
#include "commands.h"

#include <array>
#include <cstdint>
#include <exception>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "command_args.h"

namespace pawnforge {

using nlohmann::json;

namespace {

const std::string& text(const json& args, const char* name) {
  // Bodies call this only after checkArgs has confirmed the member is a string, so at and get_ref
  // hold for a checked name.
  return args.at(name).get_ref<const std::string&>();
}

std::uint32_t u32(const json& args, const char* name) {
  // isU32 has already bounded the value, so the narrowing cast loses nothing.
  return static_cast<std::uint32_t>(args.at(name).get<std::uint64_t>());
}

Result<json> nullOr(const Result<Done>& done) {
  // A failure is passed on unchanged; success answers the page with JSON null.
  if (!done) return done.failure();
  return json(nullptr);
}

Result<json> pathOr(const Result<std::string>& path) {
  if (!path) return path.failure();
  return json(path.value());
}

// Several small documents in one answer (the page's start-up read): key by key, null when there
// is none, {"text": …} with its text, or {"error": …} when it cannot be read.
json readMany(Store& store, const json& keys) {
  json out = json::array();
  for (const auto& key : keys) {
    // The keys were checked to be at most 64 strings, so each get_ref holds.
    auto read = store.read(key.get_ref<const std::string&>());
    // One unreadable key does not fail the whole answer; its place holds an error object, so
    // positions still line up with the keys.
    if (!read)
      out.push_back({{"error", read.error()}});
    else if (!read.value())
      out.push_back(nullptr);
    else
      out.push_back({{"text", std::move(*read.value())}});
  }
  return out;
}

using Body = void (*)(Commands&, const json& args, const Commands::Reply& reply);

struct CommandRule {
  std::string_view name;
  std::initializer_list<ArgRule> args;
  Body body;
};

// The table holds both the argument rules and the bodies, so check and dispatch always agree on a
// command's shape; the array size must match the number of rows.
const std::array<CommandRule, 9> kCommands{{
    {"store_read",
     {{"key", ArgKind::Text}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       auto read = c.store().read(text(a, "key"));
       // Returning right after the failure reply keeps a failed read from falling through to the
       // success reply.
       if (!read) return reply(read.failure());
       reply(read.value() ? json(*read.value()) : json(nullptr));
     }},
    {"store_read_many",
     {{"keys", ArgKind::TextList}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       reply(readMany(c.store(), a.at("keys")));
     }},
    {"store_write",
     {{"key", ArgKind::Text}, {"contents", ArgKind::Text}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       reply(nullOr(c.store().write(text(a, "key"), text(a, "contents"))));
     }},
    {"store_upsert_records",
     {{"key", ArgKind::Text}, {"records", ArgKind::Text}, {"cap", ArgKind::U32}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       reply(nullOr(c.store().upsertRecords(text(a, "key"), text(a, "records"), u32(a, "cap"))));
     }},
    {"store_delete_records",
     {{"key", ArgKind::Text}, {"id", ArgKind::Text}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       reply(nullOr(c.store().deleteRecords(text(a, "key"), text(a, "id"))));
     }},
    {"export_backup",
     {{"contents", ArgKind::Text}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       reply(pathOr(c.backup().exportBackup(text(a, "contents"))));
     }},
    {"export_auto_backup",
     {{"contents", ArgKind::Text}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       reply(pathOr(c.backup().exportAutomatic(text(a, "contents"))));
     }},
    {"engine_analyze",
     {{"fen", ArgKind::Text},
      {"depth", ArgKind::U32},
      {"multipv", ArgKind::U32},
      {"slot", ArgKind::Text, true},
      {"nodes", ArgKind::U32, true}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       // Missing optional members become an empty slot and a node budget of 0, and 0 keeps the
       // search on the live engine in submitSearch.
       c.submitSearch({text(a, "fen"), u32(a, "depth"), u32(a, "multipv"),
                       a.contains("slot") ? text(a, "slot") : std::string(),
                       a.contains("nodes") ? u32(a, "nodes") : 0},
                      reply);
     }},
    {"engine_stop",
     {{"scope", ArgKind::Text, true}},
     [](Commands& c, const json& a, const Commands::Reply& reply) {
       // "review": only the review engines, once a review is over (the live engine stays).
       if (a.contains("scope") && text(a, "scope") == "review")
         return c.stopReviewEngines([reply] { reply(json(nullptr)); });
       // Any other scope, or none, stops every engine.
       c.stopAll(reply);
     }},
}};

// A linear scan over the rows; the first row with the name wins.
const CommandRule* find(const std::string& name) {
  for (const auto& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

void Commands::submitSearch(SearchRequest request, Reply reply) {
  EngineState* engine = &engine_;
  std::size_t slot = 0;  // 0: the live engine, else 1 + the review engine's place
  if (request.nodes != 0 && !review_.empty()) {
    std::size_t best = 0;
    // Only the first reviewLoad_.size() engines (8) compete, and a tie keeps the lower place:
    // loads {2,0,1} pick place 1, which is slot 2.
    for (std::size_t i = 1; i < review_.size() && i < reviewLoad_.size(); ++i)
      if (reviewLoad_[i].load() < reviewLoad_[best].load()) best = i;
    // The count goes up before submitting and down in the callback, so it counts the searches
    // queued or running on that engine.
    ++reviewLoad_[best];
    slot = best + 1;
    engine = review_[best];
  }
  engine->submitSearch(std::move(request), [this, slot, reply](Result<EngineLines> lines) {
    // This runs on the engine's thread, which is why the counters are atomic.
    if (slot > 0) --reviewLoad_[slot - 1];
    reply(lines ? Result<json>(json(lines.value())) : Result<json>(lines.failure()));
  });
}

void Commands::stopAll(Reply reply) {
  stopReviewEngines([this, reply] {
    engine_.submitStop([reply](Result<Done> stopped) { reply(nullOr(stopped)); });
  });
}

void Commands::stopReviewEngines(std::function<void()> then) {
  // With no review engines, `then` runs at once on the calling thread.
  if (review_.empty()) return then();
  // The counter is shared because stops may be answered on different engine threads. Whichever
  // callback brings it to zero runs `then`, exactly once, after every review engine has answered.
  auto left = std::make_shared<std::atomic<std::size_t>>(review_.size());
  for (auto* engine : review_)
    engine->submitStop([left, then](Result<Done>) {
      if (--*left == 0) then();
    });
}

std::size_t Commands::count() {
  return kCommands.size();
}

Result<Done> Commands::check(const std::string& name, const json& args) {
  const CommandRule* rule = find(name);
  if (!rule) return fail("Commande inconnue : " + name);
  return checkArgs(name, args, rule->args);
}

void Commands::dispatch(const std::string& name, const json& args, Reply reply) {
  // A refused call replies with the check's failure and never reaches a body.
  if (auto checked = check(name, args); !checked) return reply(checked.failure());
  try {
    find(name)->body(*this, args, reply);
  } catch (const std::exception& e) {
    reply(fail(std::string("Erreur interne : ") + e.what()));
  }
}

Result<json> Commands::run(const std::string& name, const json& args) {
  std::promise<Result<json>> answer;
  auto future = answer.get_future();
  // The promise is a local captured by reference; this holds because future.get blocks until the
  // reply has set it.
  dispatch(name, args, [&answer](Result<json> result) { answer.set_value(std::move(result)); });
  return future.get();
}

}  // namespace pawnforge
