// Loaded by WebKit into the window's web process: gives the host's own page one function that
// reads stored documents straight from their files, so the start-up read of a large library
// is a file read (started while the page loads) and one parse, not a 25 MB message between
// processes.
#include <webkit2/webkit-web-extension.h>

#include <filesystem>
#include <string>
#include <vector>

#include "origin.h"
#include "store_prefetch.h"
#include "store_reader.h"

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

JSCValue* textValue(JSCContext* context, const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

// {value} / {json} / {error} / null for one document, from its text with every character past
// ASCII escaped. Pure ASCII is taken by the engine as it is (other text is first decoded to two
// bytes a character), and the document is parsed here, once. A text that is not JSON comes
// back as {json}, the same text escaped, for the page to ask the host for the exact one.
JSCValue* documentValue(JSCContext* context, const StoredDocument& document) {
  if (std::holds_alternative<NoDocument>(document)) return jsc_value_new_null(context);
  JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
  if (const auto* failed = std::get_if<DocumentError>(&document)) {
    JSCValue* message = textValue(context, failed->message);
    jsc_value_object_set_property(object, "error", message);
    g_object_unref(message);
    return object;
  }
  const std::string& json = std::get<DocumentText>(document).text;
  // The parser reads up to the first NUL: a text holding one is never taken for JSON.
  JSCValue* parsed = json.find('\0') == std::string::npos
                         ? jsc_value_new_from_json(context, json.c_str())
                         : nullptr;
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    g_clear_object(&parsed);
  }
  if (parsed) {
    jsc_value_object_set_property(object, "value", parsed);
    g_object_unref(parsed);
  } else {
    JSCValue* text = textValue(context, json);
    jsc_value_object_set_property(object, "json", text);
    g_object_unref(text);
  }
  return object;
}

// The escaped text of `key`: read ahead while the page loaded, or now.
StoredDocument readForPage(const std::string& key) {
  if (auto json = prefetch->take(key)) return DocumentText{std::move(*json)};
  auto documents = readStoredDocuments(*store, {key});
  if (auto* text = std::get_if<DocumentText>(&documents.front()))
    text->text = escapeNonAscii(text->text);
  return std::move(documents.front());
}

// The keys asked for; `null` asks for every document read ahead.
std::vector<std::string> keysOf(JSCValue* keys) {
  if (jsc_value_is_null(keys)) return prefetch->keys();
  std::vector<std::string> out;
  if (!jsc_value_is_array(keys)) return out;
  JSCValue* length = jsc_value_object_get_property(keys, "length");
  const int count = jsc_value_to_int32(length);
  g_object_unref(length);
  for (int i = 0; i < count; ++i) {
    JSCValue* key = jsc_value_object_get_property_at_index(keys, static_cast<guint>(i));
    char* text = jsc_value_to_string(key);
    out.emplace_back(text ? text : "");
    g_free(text);
    g_object_unref(key);
  }
  return out;
}

// readStore(token, keys) → [[key, null | {value} | {json} | {error}], …]
JSCValue* readStore(JSCValue* token, JSCValue* keys, gpointer) {
  JSCContext* context = jsc_value_get_context(keys);
  char* sent = jsc_value_to_string(token);
  const bool allowed = sent && sameToken(sent, config->token);
  g_free(sent);
  if (!allowed) {
    jsc_context_throw(context, "Lecture refusée");
    return jsc_value_new_undefined(context);
  }
  JSCValue* answer = jsc_value_new_array(context, G_TYPE_NONE);
  const auto names = keysOf(keys);
  for (std::size_t i = 0; i < names.size(); ++i) {
    JSCValue* pair = jsc_value_new_array(context, G_TYPE_NONE);
    JSCValue* name = textValue(context, names[i]);
    JSCValue* value = documentValue(context, readForPage(names[i]));
    jsc_value_object_set_property_at_index(pair, 0, name);
    jsc_value_object_set_property_at_index(pair, 1, value);
    jsc_value_object_set_property_at_index(answer, static_cast<guint>(i), pair);
    g_object_unref(value);
    g_object_unref(name);
    g_object_unref(pair);
  }
  prefetch->drop();  // only the start-up read gains from it
  return answer;
}

// Only the main frame of a page of the host's own origin gets the function; the page's bridge
// script takes it into its closure and removes it from the window before any page script runs.
void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!webkit_frame_is_main_frame(frame) || !uri || originOf(uri) != config->origin) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, nullptr, G_CALLBACK(readStore), nullptr, nullptr,
                             JSC_TYPE_VALUE, 2, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, kStoreReaderGlobal, JSC_VALUE_PROPERTY_CONFIGURABLE,
                                        function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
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
  prefetch = new StorePrefetch(config->folder);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(onWindowObjectCleared), nullptr);
}
