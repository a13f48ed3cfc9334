#include "request_log.h"

#include <cstdio>
#include <cstdlib>

namespace pawnforge {

namespace {

// The log's file, open for the life of the process, like the view it watches.
std::FILE* openLog = nullptr;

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
  openLog = log;
  g_signal_connect(view, "resource-load-started", G_CALLBACK(onLoadStarted), log);
}

void logRefusedNavigation(const char* uri) {
  if (!openLog) return;
  std::fprintf(openLog, "refused %s\n", uri);
  std::fflush(openLog);
}

}  // namespace pawnforge
