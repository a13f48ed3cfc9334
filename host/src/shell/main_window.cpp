/*
 * Builds the one window and starts the page in it. A web context with the program's data folders
 * comes first, then the app scheme and the bridge installed on a new content manager, then a web
 * view bound to both. The view is then guarded against leaving the app's origin and placed in a
 * top-level window with a minimum size. The start address loads only once every handler is
 * connected, and the page's own close request destroys the window.
 */
#include "main_window.h"

#include "app_info.h"
#include "automation.h"
#include "bridge.h"
#include "navigation.h"
#include "paths.h"
#include "scheme.h"
#include "window_icon.h"

#ifdef PAWNFORGE_PROBES
#include "paint_probe.h"
#include "request_log.h"
#endif

namespace pawnforge {

namespace {

constexpr int kWidth = 1400, kHeight = 880;
constexpr int kMinWidth = 1024, kMinHeight = 700;

// The view's "close" signal is raised when the page asks to close itself; destroying the window
// removes it from the GTK application that main.cpp added it to.
void onViewClose(WebKitWebView*, gpointer data) {
  gtk_widget_destroy(static_cast<HostContext*>(data)->window);
}

// WebKit's own files (local storage, caches) go under the program's folders instead of folders
// named after the executable; without a home to put them in, nothing is kept at all.
WebKitWebContext* makeWebContext() {
  auto folders = webDataFolders(processEnv());
  if (!folders) return webkit_web_context_new_ephemeral();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folders.value().data.c_str(), "base-cache-directory",
      folders.value().cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // The new context keeps its own reference to the data manager, so the creator's reference is
  // dropped here.
  g_object_unref(data);
  return context;
}

}  // namespace

void createMainWindow(HostContext& host, bool automated) {
  // Made first: the app scheme below is registered on this context, and the view is created with
  // it.
  host.webContext = makeWebContext();
  registerAppScheme(host);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  installBridge(host, content);
#ifdef PAWNFORGE_PROBES
  if (paintProbeRequested()) installPaintProbe(content);
#endif

  host.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.webContext,
                                           "user-content-manager", content,
                                           "is-controlled-by-automation", automated, nullptr));
  // The view holds its own reference to the content manager, so the creator's reference is
  // dropped.
  g_object_unref(content);
  if (automated) allowAutomation(host);
  guardNavigation(host);
#ifdef PAWNFORGE_PROBES
  installRequestLog(host.view);
#endif
  // Passing &host is sound because the HostContext is never freed.
  g_signal_connect(host.view, "close", G_CALLBACK(onViewClose), &host);

  host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(host.window), kWindowTitle);
  gtk_window_set_role(GTK_WINDOW(host.window), "main");
  setWindowIcon(GTK_WINDOW(host.window));
  gtk_window_set_default_size(GTK_WINDOW(host.window), kWidth, kHeight);
  // Both: the hint tells the window manager, the size request holds even without one.
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(host.window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(host.view), kMinWidth, kMinHeight);
  gtk_container_add(GTK_CONTAINER(host.window), GTK_WIDGET(host.view));

  // Loaded last, after the policy, close and scheme handlers exist, so even the first navigation
  // goes through guardNavigation.
  webkit_web_view_load_uri(host.view, host.startUrl.c_str());
  gtk_widget_show_all(host.window);
  gtk_widget_grab_focus(GTK_WIDGET(host.view));
}

}  // namespace pawnforge
