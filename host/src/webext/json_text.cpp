#include "json_text.h"

#include <dlfcn.h>

namespace pawnforge {

namespace {

// The engine's own constructor of a string over characters it does not copy: exported, though
// not in the public headers. Without it the text (50 MB for a large library) is copied once more,
// on the page's thread, before the parse.
using NoCopyString = JSStringRef (*)(const JSChar*, size_t);
const auto noCopyString =
    reinterpret_cast<NoCopyString>(dlsym(RTLD_DEFAULT, "JSStringCreateWithCharactersNoCopy"));

}  // namespace

JSValueRef parseJsonText(JSContextRef context, std::u16string_view text) {
  const auto* characters = reinterpret_cast<const JSChar*>(text.data());
  JSStringRef source = noCopyString ? noCopyString(characters, text.size())
                                    : JSStringCreateWithCharacters(characters, text.size());
  JSValueRef value = JSValueMakeFromJSONString(context, source);
  JSStringRelease(source);
  return value;
}

}  // namespace pawnforge
