#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "result.h"

namespace pawnforge {

// The one argument check of everything the page may call: a refused call never runs.
enum class ArgKind { Text, U32, TextList };

// Far more than the start-up reads; bounds the work one call can ask for.
inline constexpr std::size_t kMaxTextList = 64;

struct ArgRule {
  std::string_view name;
  ArgKind kind;
  bool optional = false;
};

// Whole numbers 0..4294967295 only: a fraction, a sign or anything past 32 bits is refused.
bool isU32(const nlohmann::json& value);

// An object holding every argument of `rules` with its kind (optional ones may be missing);
// extra members are ignored.
Result<Done> checkArgs(std::string_view command, const nlohmann::json& args,
                       std::initializer_list<ArgRule> rules);

}  // namespace pawnforge
