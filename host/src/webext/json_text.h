#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string_view>

namespace pawnforge {

// The document parsed by the page's script engine straight from its UTF-16 text, or null when it
// is not JSON. The values made are copies: `text` may go as soon as this returns.
JSValueRef parseJsonText(JSContextRef context, std::u16string_view text);

}  // namespace pawnforge
