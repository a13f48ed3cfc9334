#pragma once

#include <webkit2/webkit2.h>

namespace pawnforge {

// For the start-up benchmark only (PAWNFORGE_BENCH_FIRST_PAINT set): prints "painted" once the
// main view has drawn into #root and a frame has gone by, then closes the program. With
// PAWNFORGE_BENCH_FIRST_PAINT=library it waits for the saved games on screen instead and prints
// "library {ms from the first frame} {ms of one JSON.parse of the same text}".
bool paintProbeRequested();
void installPaintProbe(WebKitUserContentManager* content);

}  // namespace pawnforge
