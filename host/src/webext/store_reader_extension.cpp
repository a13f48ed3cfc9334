// Loaded by WebKit into the window's web process: gives the host's own page one function that
// reads stored documents straight from their files, so the start-up read of a large library
// is a file read and one parse in the page, not a 25 MB message between processes.
#include <webkit2/webkit-web-extension.h>

#include <filesystem>
#include <string>
#include <vector>

#include "origin.h"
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

JSCValue* textValue(JSCContext* context, const std::string& text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

// {json} / {error} / null for one document. `json` is the text with every character past ASCII
// escaped: the same JSON when the document is JSON, and pure ASCII, which the engine takes as
// it is instead of decoding it to two bytes a character.
JSCValue* documentValue(JSCContext* context, const StoredDocument& document) {
  if (std::holds_alternative<NoDocument>(document)) return jsc_value_new_null(context);
  JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
  const bool isText = std::holds_alternative<DocumentText>(document);
  JSCValue* field =
      textValue(context, isText ? escapeNonAscii(std::get<DocumentText>(document).text)
                                : std::get<DocumentError>(document).message);
  jsc_value_object_set_property(object, isText ? "json" : "error", field);
  g_object_unref(field);
  return object;
}

std::vector<std::string> keysOf(JSCValue* keys) {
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

// readStore(token, keys) → [null | {json} | {error}, …]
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
  const auto documents = readStoredDocuments(*store, keysOf(keys));
  for (std::size_t i = 0; i < documents.size(); ++i) {
    JSCValue* value = documentValue(context, documents[i]);
    jsc_value_object_set_property_at_index(answer, static_cast<guint>(i), value);
    g_object_unref(value);
  }
  return answer;
}

// Only the main frame of a page of the host's own origin gets the function; the page's bridge
// script takes it into its closure and removes it from the window before any page script runs.
void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                           gpointer) {
  const char* uri = webkit_frame_get_uri(frame);
  if (!webkit_frame_is_main_frame(frame) || !uri || originOf(uri) != config->origin) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, nullptr, G_CALLBACK(readStore), nullptr,
                                              nullptr, JSC_TYPE_VALUE, 2, JSC_TYPE_VALUE,
                                              JSC_TYPE_VALUE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, kStoreReaderGlobal,
                                        JSC_VALUE_PROPERTY_CONFIGURABLE, function);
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
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(onWindowObjectCleared), nullptr);
}
