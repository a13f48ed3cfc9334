// Loaded by WebKit into the window's web process: gives the host's own page one function that
// reads stored documents straight from their files, so the start-up read of a large library
// is a file read (started while the page loads) and one parse, not a 25 MB message between
// processes.
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "json_text.h"
#include "origin.h"
#include "store_prefetch.h"
#include "store_reader.h"
#include "utf8.h"

using namespace pawnforge;

namespace {

struct ReaderConfig {
  std::filesystem::path folder;
  std::string token;
  std::string origin;
};

ReaderConfig* config = nullptr;
Store* store = nullptr;
StorePrefetch* prefetch = nullptr;

// What the page is given for one key: nothing, the document's text, or why it could not be read.
using PageDocument = std::variant<NoDocument, LargeU16String, DocumentError>;

class JsString {
 public:
  explicit JsString(const char* utf8) : ref_(JSStringCreateWithUTF8CString(utf8)) {}
  ~JsString() { JSStringRelease(ref_); }
  JsString(const JsString&) = delete;
  JsString& operator=(const JsString&) = delete;
  JSStringRef get() const { return ref_; }

 private:
  JSStringRef ref_;
};

JSValueRef utf8Value(JSContextRef context, const std::string& text) {
  JsString string(text.c_str());
  return JSValueMakeString(context, string.get());
}

JSValueRef utf16Value(JSContextRef context, std::u16string_view text) {
  JSStringRef string =
      JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.data()), text.size());
  JSValueRef value = JSValueMakeString(context, string);
  JSStringRelease(string);
  return value;
}

std::string utf8Of(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (!string) return {};
  std::string out(JSStringGetMaximumUTF8CStringSize(string), '\0');
  out.resize(JSStringGetUTF8CString(string, out.data(), out.size()) - 1);
  JSStringRelease(string);
  return out;
}

JSObjectRef objectWith(JSContextRef context, const char* name, JSValueRef value) {
  JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
  JsString property(name);
  JSObjectSetProperty(context, object, property.get(), value, kJSPropertyAttributeNone, nullptr);
  return object;
}

// null / {value} / {text} / {error} for one document: parsed here, once; a text that is not
// JSON is given as it is.
JSValueRef documentValue(JSContextRef context, const PageDocument& document) {
  if (std::holds_alternative<NoDocument>(document)) return JSValueMakeNull(context);
  if (const auto* failed = std::get_if<DocumentError>(&document))
    return objectWith(context, "error", utf8Value(context, failed->message));
  const auto& text = std::get<LargeU16String>(document);
  if (JSValueRef parsed = parseJsonText(context, text)) return objectWith(context, "value", parsed);
  return objectWith(context, "text", utf16Value(context, text));
}

// The text of `key`: read ahead while the page loaded, or now.
PageDocument readForPage(const std::string& key) {
  if (auto text = prefetch->take(key)) return std::move(*text);
  auto documents = readStoredDocuments(*store, {key});
  if (auto* read = std::get_if<DocumentText>(&documents.front())) {
    if (auto text = utf16FromUtf8(read->text)) return std::move(*text);
    return DocumentError{kInvalidUtf8};
  }
  if (auto* failed = std::get_if<DocumentError>(&documents.front())) return std::move(*failed);
  return NoDocument{};
}

// The keys asked for; `null` asks for every document read ahead.
std::vector<std::string> keysOf(JSContextRef context, JSValueRef keys) {
  if (JSValueIsNull(context, keys)) return prefetch->keys();
  std::vector<std::string> out;
  if (!JSValueIsArray(context, keys)) return out;
  JSObjectRef list = JSValueToObject(context, keys, nullptr);
  JsString lengthName("length");
  const double length = JSValueToNumber(
      context, JSObjectGetProperty(context, list, lengthName.get(), nullptr), nullptr);
  for (unsigned i = 0; i < length; ++i)
    out.push_back(utf8Of(context, JSObjectGetPropertyAtIndex(context, list, i, nullptr)));
  return out;
}

// readStore(token, keys) → [[key, null | {value} | {text} | {error}], …]
JSValueRef readStore(JSContextRef context, JSObjectRef, JSObjectRef, size_t count,
                     const JSValueRef arguments[], JSValueRef* exception) {
  if (count < 1 || !sameToken(utf8Of(context, arguments[0]), config->token)) {
    JSValueRef message = utf8Value(context, "Lecture refusée");
    if (exception) *exception = JSObjectMakeError(context, 1, &message, nullptr);
    return JSValueMakeUndefined(context);
  }
  const auto names = keysOf(context, count > 1 ? arguments[1] : JSValueMakeUndefined(context));
  JSObjectRef answer = JSObjectMakeArray(context, 0, nullptr, nullptr);
  for (unsigned i = 0; i < names.size(); ++i) {
    const JSValueRef pair[] = {utf8Value(context, names[i]),
                               documentValue(context, readForPage(names[i]))};
    JSObjectSetPropertyAtIndex(context, answer, i, JSObjectMakeArray(context, 2, pair, nullptr),
                               nullptr);
  }
  prefetch->drop();  // only the start-up read gains from it
  return answer;
}

// Only the main frame of a page of the host's own origin gets the function; the page's bridge
// script takes it into its closure and removes it from the window before any page script runs.
void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!webkit_frame_is_main_frame(frame) || !uri || originOf(uri) != config->origin) return;
  // The engine's own interface, not its GLib one: only it parses a text without copying it.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JsString name(kStoreReaderGlobal);
  JSObjectRef function = JSObjectMakeFunctionWithCallback(context, name.get(), readStore);
  JSObjectSetProperty(context, JSContextGetGlobalObject(context), name.get(), function,
                      kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontEnum, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension*, const GVariant* data) {
  const char *folder = nullptr, *token = nullptr, *origin = nullptr;
  if (!data || !g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE("(sss)"))) return;
  g_variant_get(const_cast<GVariant*>(data), "(&s&s&s)", &folder, &token, &origin);
  if (!*folder || !*token) return;  // the page then asks the host through the bridge
  config = new ReaderConfig{folder, token, origin};
  store = new Store([] { return Result<std::filesystem::path>(config->folder); });
  // The page asks for its documents as soon as its script runs; reading starts now, beside the
  // page's own loading.
  prefetch = new StorePrefetch(config->folder, {std::begin(kPreloadKeys), std::end(kPreloadKeys)});
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(onWindowObjectCleared), nullptr);
}
