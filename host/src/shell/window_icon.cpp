/*
 * Decodes each compiled-in PNG into a pixbuf and gives the window every one that decodes as its
 * icon list; an image that fails is skipped, and when none decode the icon stays unset.
 */
#include "window_icon.h"

#include "window_icon_data.h"

namespace pawnforge {

namespace {

GdkPixbuf* decodePng(const IconImage& image) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, image.png, image.size, nullptr);
  // Closed in every case: a loader dropped unclosed warns on the console.
  if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // An extra reference, because the loader owns the pixbuf and is unreffed just below.
    if (pixbuf) g_object_ref(pixbuf);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

void setWindowIcon(GtkWindow* window) {
  GList* icons = nullptr;
  for (const auto& image : windowIconImages())
    if (GdkPixbuf* pixbuf = decodePng(image)) icons = g_list_append(icons, pixbuf);
  if (icons) gtk_window_set_icon_list(window, icons);
  // The window keeps its own references, so the list and this function's references are freed in
  // every case.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace pawnforge
