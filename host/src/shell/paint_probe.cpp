#include "paint_probe.h"

#include <cstdio>
#include <cstdlib>

namespace pawnforge {

namespace {

constexpr const char* kProbe = R"JS((() => {
  const report = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => window.webkit.messageHandlers.pawnforgePaint.postMessage('')));
  // The first screen itself, not a frame or a placeholder around it.
  const shown = () => document.querySelector('#root [data-testid*="screen"]');
  const watch = () => {
    if (shown()) return report();
    new MutationObserver((_, observer) => {
      if (shown()) {
        observer.disconnect();
        report();
      }
    }).observe(document, { childList: true, subtree: true });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch);
  else watch();
})();)JS";

void onPainted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::puts("painted");
  std::fflush(stdout);
  g_application_quit(g_application_get_default());
}

}  // namespace

bool paintProbeRequested() {
  const char* flag = std::getenv("PAWNFORGE_BENCH_FIRST_PAINT");
  return flag && *flag;
}

void installPaintProbe(WebKitUserContentManager* content) {
  WebKitUserScript* script =
      webkit_user_script_new(kProbe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-received::pawnforgePaint", G_CALLBACK(onPainted),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "pawnforgePaint");
}

}  // namespace pawnforge
