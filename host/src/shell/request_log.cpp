#include "request_log.h"

#include <cstdio>
#include <cstdlib>

namespace pawnforge {

namespace {

void onLoadStarted(WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer data) {
  auto* log = static_cast<std::FILE*>(data);
  const char* uri = webkit_uri_request_get_uri(request);
  std::fprintf(log, "%s\n", uri ? uri : "");
  std::fflush(log);
}

}  // namespace

void installRequestLog(WebKitWebView* view) {
  const char* path = std::getenv("PAWNFORGE_REQUEST_LOG");
  if (!path || !*path) return;
  std::FILE* log = std::fopen(path, "ae");
  if (!log) {
    g_warning("Journal des requêtes impossible : %s", path);
    return;
  }
  // The file stays open for the life of the process, like the view it watches.
  g_signal_connect(view, "resource-load-started", G_CALLBACK(onLoadStarted), log);
}

}  // namespace pawnforge
