#pragma once

#include <gtk/gtk.h>

namespace pawnforge {

// Gives the window the program's icon from the images compiled in, so that it shows the same
// wherever the program runs from (Debian package, archive or build folder).
void setWindowIcon(GtkWindow* window);

}  // namespace pawnforge
