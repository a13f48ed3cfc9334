// French typography for the coach's texts, the same rules as the interface's frenchText.ts.
#pragma once

#include <string>
#include <string_view>

namespace pf::server {

// A no-break space before ":" and inside « », a narrow one before ";", "?" and "!", where a
// plain space stood; idempotent.
std::string frenchSpaces(std::string_view text);

// The first letter in lower case when it is an ASCII capital ("Le fou" -> "le fou").
std::string lowerFirstAscii(std::string text);

}  // namespace pf::server
