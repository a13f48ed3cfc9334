/*
 * Answers every request on the app's scheme. Addresses outside kAppOrigin are refused as not
 * found. The library path is read from the store on a worker, and any other path is looked up
 * among the embedded files, decompressed and served with a content type taken from its name. Each
 * body is moved into a GBytes that WebKit reads as a stream. For the library, a reference on the
 * request is kept across the worker, and the reply is sent from the default main context through
 * g_main_context_invoke.
 */
#include "scheme.h"

#include <memory>
#include <optional>
#include <string>

#include "assets.h"
#include "bridge_protocol.h"
#include "library_db.h"
#include "origin.h"

namespace pawnforge {

namespace {

// A foreign origin and a missing or undecodable asset get the same not-found error.
void refuse(WebKitURISchemeRequest* request, const char* uri) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Introuvable : %s", uri);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Hands `body` to WebKit without a copy; it reads it as a stream.
void respond(WebKitURISchemeRequest* request, int status, std::string body, const char* type) {
  // From here the GBytes owns the string: its free function deletes it when the last reference
  // goes, so the unrefs at the end of this function do not free a body still being read.
  auto* owned = new std::string(std::move(body));
  GBytes* data = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

void respondError(WebKitURISchemeRequest* request, int status, const std::string& text) {
  // The replace handler substitutes invalid UTF-8, for example from exception text, instead of
  // letting dump throw.
  respond(request, status,
          nlohmann::json{{"error", text}}.dump(-1, ' ', false,
                                               nlohmann::json::error_handler_t::replace),
          "application/json");
}

// Only the app's own page, showing in our view, with the bridge's token.
bool mayReadLibrary(const HostContext& host, WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "GET") return false;
  // When the host started on another origin, such as a development server, the library is never
  // served here.
  if (host.appOrigin != kAppOrigin) return false;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* shown = view ? webkit_web_view_get_uri(view) : nullptr;
  // The request must come from the host's own view, and that view must be showing a page of the
  // app's origin; another view, or a page navigated elsewhere, is refused.
  if (view != host.view || !shown || originOf(shown) != kAppOrigin) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* token =
      headers ? soup_message_headers_get_one(headers, "X-PawnForge-Token") : nullptr;
  return token && sameToken(token, host.token);
}

struct LibraryRead {
  WebKitURISchemeRequest* request;
  // Starts as a success holding no text, which is what a read that finds no document leaves in
  // place.
  Result<std::optional<std::string>> text = std::optional<std::string>{};
};

gboolean finishLibraryRead(gpointer data) {
  // Runs on the main context and frees the LibraryRead when it returns.
  std::unique_ptr<LibraryRead> read(static_cast<LibraryRead*>(data));
  if (!read->text)
    respondError(read->request, 500, read->text.error());
  else
    respond(read->request, 200, read->text.value() ? std::move(*read->text.value()) : "[]",
            "application/json");
  // Drops the reference taken in serveLibrary, once the response has been handed over.
  g_object_unref(read->request);
  return G_SOURCE_REMOVE;
}

void serveLibrary(HostContext& host, WebKitURISchemeRequest* request) {
  if (!mayReadLibrary(host, request))
    return respondError(request, 403, "Lecture refusée : page étrangère à l'application");
  // The extra reference keeps the request alive after this handler returns, while the worker
  // reads.
  auto* read = new LibraryRead{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))};
  host.pool->submit([&host, read] {
    // Any exception from the read becomes a 500 reply with its message instead of escaping the
    // worker thread.
    try {
      read->text = host.commands->store().read(kSavedGamesKey);
    } catch (const std::exception& e) {
      read->text = fail(std::string("Erreur interne : ") + e.what());
    }
    g_main_context_invoke(nullptr, finishLibraryRead, read);
  });
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& host = *static_cast<HostContext*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (originOf(uri) != kAppOrigin) return refuse(request, uri);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path && std::string_view(path) == kLibraryPath) return serveLibrary(host, request);
  const EmbeddedFile* file = findAsset(embeddedFiles(), path);
  // A path with no embedded file, or one that fails to decompress, is refused like a foreign
  // origin.
  auto bytes = file ? decompressAsset(*file) : std::nullopt;
  if (!bytes) return refuse(request, uri);
  const std::string type(contentTypeFor(file->path));
  respond(request, 200, std::move(*bytes), type.c_str());
}

}  // namespace

void registerAppScheme(HostContext& host) {
  webkit_web_context_register_uri_scheme(host.webContext, kAppScheme, onRequest, &host, nullptr);
  // A secure, CORS-enabled origin like https; registering it as local would break modules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace pawnforge
