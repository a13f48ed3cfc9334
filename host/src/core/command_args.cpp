/*
 * Checks a command's argument object against a list of named specs. Each spec's member must be
 * present, as text or as a whole number from 0 to 4294967295. The first missing or mistyped
 * argument stops the check, with a message that names the command and the argument.
 */
#include "command_args.h"

#include <cstdint>
#include <limits>

namespace pawnforge {

using nlohmann::json;

bool isU32(const json& value) {
  if (value.is_number_unsigned())
    return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    return n >= 0 && n <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
  }
  return false;
}

Result<Done> checkArgs(std::string_view command, const json& args,
                       std::initializer_list<ArgSpec> spec) {
  const std::string name(command);
  if (!args.is_object())
    return fail("Arguments invalides pour " + name + " : un objet JSON est attendu");
  for (const auto& arg : spec) {
    const auto found = args.find(std::string(arg.name));
    if (found == args.end())
      return fail("Argument manquant pour " + name + " : " + std::string(arg.name));
    // Any kind other than Text is tested as a 32-bit whole number.
    const bool ok = arg.kind == ArgKind::Text ? found->is_string() : isU32(*found);
    if (!ok) {
      const std::string expected = arg.kind == ArgKind::Text
                                       ? "doit être une chaîne de caractères"
                                       : "doit être un entier de 0 à 4294967295";
      return fail("Argument invalide pour " + name + " : " + std::string(arg.name) + " " +
                  expected);
    }
  }
  return Done{};
}

}  // namespace pawnforge
