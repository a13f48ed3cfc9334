#include "commands.h"

#include <array>
#include <cstdint>
#include <exception>
#include <future>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

namespace pawnforge {

using nlohmann::json;

namespace {

enum class ArgKind { Text, U32 };

struct ArgSpec {
  std::string_view name;
  ArgKind kind;
  bool optional = false;
};

struct CommandSpec {
  std::string_view name;
  std::initializer_list<ArgSpec> args;
};

const std::array<CommandSpec, 6> kCommands{{
    {"store_read", {{"key", ArgKind::Text}}},
    {"store_write", {{"key", ArgKind::Text}, {"contents", ArgKind::Text}}},
    {"export_backup", {{"contents", ArgKind::Text}}},
    {"export_auto_backup", {{"contents", ArgKind::Text}}},
    {"engine_analyze",
     {{"fen", ArgKind::Text},
      {"depth", ArgKind::U32},
      {"multipv", ArgKind::U32},
      {"slot", ArgKind::Text, true}}},
    {"engine_stop", {}},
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

Failure badArg(std::string_view command, std::string_view arg, ArgKind kind) {
  const std::string expected = kind == ArgKind::Text ? "doit être une chaîne de caractères"
                                                     : "doit être un entier de 0 à 4294967295";
  return fail("Argument invalide pour " + std::string(command) + " : " + std::string(arg) + " " +
              expected);
}

const std::string& text(const json& args, const char* name) {
  return args.at(name).get_ref<const std::string&>();
}

std::uint32_t u32(const json& args, const char* name) {
  return static_cast<std::uint32_t>(args.at(name).get<std::uint64_t>());
}

}  // namespace

Result<Done> Commands::check(const std::string& name, const json& args) {
  const CommandSpec* spec = nullptr;
  for (const auto& command : kCommands)
    if (command.name == name) spec = &command;
  if (!spec) return fail("Commande inconnue : " + name);
  if (!args.is_object())
    return fail("Arguments invalides pour " + name + " : un objet JSON est attendu");
  for (const auto& arg : spec->args) {
    const auto found = args.find(std::string(arg.name));
    if (found == args.end() && arg.optional) continue;
    if (found == args.end())
      return fail("Argument manquant pour " + name + " : " + std::string(arg.name));
    const bool ok = arg.kind == ArgKind::Text ? found->is_string() : isU32(*found);
    if (!ok) return badArg(name, arg.name, arg.kind);
  }
  return Done{};
}

void Commands::dispatch(const std::string& name, const json& args, Reply reply) {
  if (auto checked = check(name, args); !checked) return reply(checked.failure());
  if (name == "engine_analyze") {
    SearchRequest request{text(args, "fen"), u32(args, "depth"), u32(args, "multipv"),
                          args.contains("slot") ? text(args, "slot") : std::string()};
    return engine_.submitSearch(std::move(request), [reply](Result<EngineLines> lines) {
      reply(lines ? Result<json>(json(lines.value())) : Result<json>(lines.failure()));
    });
  }
  if (name == "engine_stop") {
    return engine_.submitStop([reply](Result<Done> stopped) {
      reply(stopped ? Result<json>(json(nullptr)) : Result<json>(stopped.failure()));
    });
  }
  std::optional<Result<json>> result;
  try {
    result = runBody(name, args);
  } catch (const std::exception& e) {
    result = fail(std::string("Erreur interne : ") + e.what());
  }
  reply(std::move(*result));
}

Result<json> Commands::run(const std::string& name, const json& args) {
  std::promise<Result<json>> answer;
  auto future = answer.get_future();
  dispatch(name, args, [&answer](Result<json> result) { answer.set_value(std::move(result)); });
  return future.get();
}

Result<json> Commands::runBody(const std::string& name, const json& args) {
  if (name == "store_read") {
    auto read = store_.read(text(args, "key"));
    if (!read) return read.failure();
    return read.value() ? json(*read.value()) : json(nullptr);
  }
  if (name == "store_write") {
    auto written = store_.write(text(args, "key"), text(args, "contents"));
    if (!written) return written.failure();
    return json(nullptr);
  }
  if (name == "export_auto_backup") {
    auto path = backup_.exportAutomatic(text(args, "contents"));
    if (!path) return path.failure();
    return json(path.value());
  }
  auto path = backup_.exportBackup(text(args, "contents"));  // export_backup, the last one left
  if (!path) return path.failure();
  return json(path.value());
}

}  // namespace pawnforge
