/*
 * Checks a command's JSON argument object against a list of named rules before any command body
 * runs. checkArgs walks the rules in order and stops at the first missing or mistyped argument.
 * Its error text is built from the command name, the argument name and the wording expectation
 * gives for the kind; hasKind maps each ArgKind to its test.
 */
#include "command_args.h"

#include <cstdint>
#include <limits>

namespace pawnforge {

using nlohmann::json;

namespace {

bool isTextList(const json& value) {
  // The size bound is tested before the elements, so a list of 65 items is refused without looking
  // at any of them.
  if (!value.is_array() || value.size() > kMaxTextList) return false;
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
  // Reached only for a value outside the enum's three kinds, which never matches.
  return false;
}

const char* expectation(ArgKind kind) {
  switch (kind) {
    case ArgKind::Text:
      return "doit être une chaîne de caractères";
    case ArgKind::U32:
      return "doit être un entier de 0 à 4294967295";
    case ArgKind::TextList:
      return "doit être une liste d'au plus 64 chaînes de caractères";
  }
  return "";
}

}  // namespace

bool isU32(const json& value) {
  // Non-negative parsed integers are held as unsigned and signed ones take the second branch, so
  // 4294967296 and -1 are both refused; a float such as 3.0 fails both tests.
  if (value.is_number_unsigned())
    return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n >= 0 && n <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
  }
  return false;
}

Result<Done> checkArgs(std::string_view command, const json& args,
                       std::initializer_list<ArgRule> rules) {
  const std::string name(command);
  if (!args.is_object())
    return fail("Arguments invalides pour " + name + " : un objet JSON est attendu");
  for (const auto& arg : rules) {
    const auto found = args.find(std::string(arg.name));
    // An absent optional member is skipped; a present one must still have its kind.
    if (found == args.end() && arg.optional) continue;
    if (found == args.end())
      return fail("Argument manquant pour " + name + " : " + std::string(arg.name));
    if (!hasKind(*found, arg.kind))
      return fail("Argument invalide pour " + name + " : " + std::string(arg.name) + " " +
                  expectation(arg.kind));
  }
  return Done{};
}

}  // namespace pawnforge
