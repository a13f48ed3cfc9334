#pragma once

#include <string>
#include <vector>

#include "store.h"

namespace pawnforge {

// Several stored documents read for one answer (the page's start-up reads them all before its
// first render), as JSON text: an array holding, key by key, null when there is no document,
// {"value": …} with the document itself when it is JSON — so the page parses it once, as part
// of the answer, instead of unwrapping a quoted copy and parsing that again — {"text": "…"}
// when it is not JSON, and {"error": "…"} when it cannot be read.
std::string storedDocumentsText(const Store& store, const std::vector<std::string>& keys);

}  // namespace pawnforge
