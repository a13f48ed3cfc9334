/*
 * Start-up benchmark probe. installPaintProbe injects a script at document start into the top
 * frame that watches the DOM until its condition holds, then posts one message on the
 * pawnforgePaint handler. onPainted prints that message, or "painted" for an empty one, and quits
 * the application. In paint mode the message is empty and is posted two animation frames after the
 * first screen appears. In library mode it carries three timings in milliseconds: first frame to
 * list shown, one JSON.parse, and one fetch and parse by the scheme.
 */
#include "paint_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pawnforge {

namespace {

// MODE is filled in by installPaintProbe; any value other than "library" waits for the first
// screen instead.
constexpr const char* kProbe = R"JS(((MODE) => {
  const post = (text) => window.webkit.messageHandlers.pawnforgePaint.postMessage(text);
  const report = () => requestAnimationFrame(() => requestAnimationFrame(() => post('')));
  // The first screen itself, not a frame or a placeholder around it.
  const shown = () => document.querySelector('#root [data-testid*="screen"]');
  // "library": the time from the first frame to the saved games on screen, one JSON.parse of
  // the same text in this page, for the ratio, and one fetch of it by the scheme.
  const library = () => {
    const frame = performance.getEntriesByName('pawnforge-first-frame')[0];
    if (!frame || !performance.getEntriesByName('pawnforge-library-ready').length) return false;
    if (!document.querySelector('[data-testid="recent-games"]')) return false;
    // The frame that shows it.
    requestAnimationFrame(async () => {
      const ready = performance.now() - frame.startTime;
      const text = await window.__PAWNFORGE_HOST__.invoke('store_read', {
        key: 'pawnforge_saved_games_v1',
      });
      const start = performance.now();
      JSON.parse(text);
      const parse = performance.now() - start;
      // Where the time goes: the same list fetched again by the page's own path, body and
      // parse included (the rest of "ready" is the page taking it up and painting it).
      const fetchStart = performance.now();
      await (await window.__PAWNFORGE_HOST__.readLibrary()).parse();
      const fetched = performance.now() - fetchStart;
      post(`library ${ready.toFixed(1)} ${parse.toFixed(1)} ${fetched.toFixed(1)}`);
    });
    return true;
  };
  const done = MODE === 'library' ? library : () => (shown() ? (report(), true) : false);
  const watch = () => {
    if (done()) return;
    new MutationObserver((_, observer) => {
      if (done()) observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch);
  else watch();
}))JS";

// An empty string, a non-string or a failed conversion all print "painted"; a library message such
// as "library 812.4 95.1 130.0" prints as posted.
void onPainted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  std::puts(text && *text ? text : "painted");
  g_free(text);
  std::fflush(stdout);
  // Quitting makes g_application_run in main return, and main then exits, so a benchmark run
  // yields exactly one line and a finished process.
  g_application_quit(g_application_get_default());
}

}  // namespace

// Any non-empty value turns the probe on, whatever it says.
bool paintProbeRequested() {
  const char* flag = std::getenv("PAWNFORGE_BENCH_FIRST_PAINT");
  return flag && *flag;
}

void installPaintProbe(WebKitUserContentManager* content) {
  const char* flag = std::getenv("PAWNFORGE_BENCH_FIRST_PAINT");
  // Only the exact value "library" selects library mode; "1" or "Library" runs the paint probe.
  const std::string source = std::string(kProbe) + "('" +
                             (flag && std::string(flag) == "library" ? "library" : "paint") + "');";
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-received::pawnforgePaint", G_CALLBACK(onPainted),
                   nullptr);
  // The name must match window.webkit.messageHandlers.pawnforgePaint used by the injected script.
  webkit_user_content_manager_register_script_message_handler(content, "pawnforgePaint");
}

}  // namespace pawnforge
