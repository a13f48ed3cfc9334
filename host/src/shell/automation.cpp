/*
 * Enables WebKit automation on the host's web context and answers each automation session. A
 * session is told the product name and version, and every view it asks to create is the host's
 * existing one.
 */
#include "automation.h"

#include <cstdlib>

#include "app_info.h"

namespace pawnforge {

namespace {

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
  return static_cast<HostContext*>(data)->view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  // Only the first three version numbers are reported.
  webkit_application_info_set_version(info, static_cast<guint64>(kVersionParts[0]),
                                      static_cast<guint64>(kVersionParts[1]),
                                      static_cast<guint64>(kVersionParts[2]));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), data);
}

}  // namespace

bool startedByWebDriver() {
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");
  // An empty value counts as unset.
  return server && *server;
}

void allowAutomation(HostContext& host) {
  webkit_web_context_set_automation_allowed(host.webContext, TRUE);
  g_signal_connect(host.webContext, "automation-started", G_CALLBACK(onAutomationStarted), &host);
}

}  // namespace pawnforge
