#include "commands.h"

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace pawnforge {

using nlohmann::json;

namespace {

enum class ArgKind { Text, U32 };

struct ArgSpec {
  std::string_view name;
  ArgKind kind;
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
     {{"fen", ArgKind::Text}, {"depth", ArgKind::U32}, {"multipv", ArgKind::U32}}},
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
    if (found == args.end())
      return fail("Argument manquant pour " + name + " : " + std::string(arg.name));
    const bool ok = arg.kind == ArgKind::Text ? found->is_string() : isU32(*found);
    if (!ok) return badArg(name, arg.name, arg.kind);
  }
  return Done{};
}

Result<json> Commands::run(const std::string& name, const json& args) {
  if (auto checked = check(name, args); !checked) return checked.failure();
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
  if (name == "export_backup") {
    auto path = backup_.exportBackup(text(args, "contents"));
    if (!path) return path.failure();
    return json(path.value());
  }
  if (name == "export_auto_backup") {
    auto path = backup_.exportAutomatic(text(args, "contents"));
    if (!path) return path.failure();
    return json(path.value());
  }
  if (name == "engine_analyze") {
    auto lines = engine_.analyze(text(args, "fen"), u32(args, "depth"), u32(args, "multipv"));
    if (!lines) return lines.failure();
    return json(lines.value());
  }
  auto stopped = engine_.stop();  // engine_stop, the last name in the table
  if (!stopped) return stopped.failure();
  return json(nullptr);
}

}  // namespace pawnforge
