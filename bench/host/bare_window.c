/* Start-up baseline: a bare WebKitGTK window painting a static page, reporting its first paint
   the same way the host's probe does ("painted" on stdout after two animation frames). */
#include <stdio.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Bare</title>"
    "<style>body{margin:0;background:#09090b;color:#f4f4f5;font:16px sans-serif}</style></head>"
    "<body><div id=\"root\"><header>PawnForge</header></div><script>"
    "requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.bench.postMessage('')));"
    "</script></body></html>";

static void on_painted(WebKitUserContentManager* m, WebKitJavascriptResult* v, gpointer d) {
  (void)m, (void)v, (void)d;
  puts("painted");
  fflush(stdout);
  gtk_main_quit();
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_painted), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 880);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "https://bare.invalid/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
