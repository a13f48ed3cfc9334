/*
 * Decides each navigation of the view. A navigation action to an address isAllowedNavigation
 * accepts on the app's origin goes ahead. Response decisions are left to WebKit. Everything else
 * is ignored, and a user-clicked external web address is handed to the system's default handler
 * with the host-set environment removed.
 */
#include "navigation.h"

#include "child_env.h"
#include "origin.h"

namespace pawnforge {

namespace {

void openOutside(const char* uri) {
  // The browser gets the user's environment, not what the host set for its web process.
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const auto& name : hostSetVariables()) g_app_launch_context_unsetenv(context, name.c_str());
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, context, &error)) {
    g_warning("Ouverture impossible de %s : %s", uri, error ? error->message : "?");
    g_clear_error(&error);
  }
  g_object_unref(context);
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto& host = *static_cast<HostContext*>(data);
  // FALSE leaves response decisions to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri) uri = "";
  // Only a plain navigation action may proceed, so a new-window request is ignored even for an
  // allowed address, and the view never opens a second window.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      isAllowedNavigation(uri, host.appOrigin)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Requiring a user gesture means a script alone cannot open the browser.
  if (webkit_navigation_action_is_user_gesture(action) && isExternalWebAddress(uri))
    openOutside(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void guardNavigation(HostContext& host) {
  g_signal_connect(host.view, "decide-policy", G_CALLBACK(onDecidePolicy), &host);
}

}  // namespace pawnforge
