#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store.h"

namespace pawnforge {

// The page's start-up read, done inside the web process by the store-reader extension: the
// documents' text goes straight from the file to the page, without crossing to the window's
// process and back (a 25 MB library took seconds to cross as a script value).
struct NoDocument {};
struct DocumentText {
  std::string text;
};
struct DocumentError {
  std::string message;
};
using StoredDocument = std::variant<NoDocument, DocumentText, DocumentError>;

// The extension's folder beside the program, and the window property holding its function
// until the bridge script takes it.
inline constexpr const char* kWebExtensionsFolder = "web-extensions";
inline constexpr const char* kStoreReaderGlobal = "__PAWNFORGE_STORE_READER__";

// The documents the page reads before its first screen (its preload list, in the same order):
// the only ones worth reading ahead.
inline constexpr const char* kPreloadKeys[] = {"pawnforge_saved_games_v1", "pawnforge_settings_v1",
                                               "pawnforge_last_scan_v1", "pawnforge_client_v1"};

std::vector<StoredDocument> readStoredDocuments(const Store& store,
                                                const std::vector<std::string>& keys);

// Compares a sent token with ours in time that does not depend on where they differ.
bool sameToken(std::string_view sent, std::string_view expected);

}  // namespace pawnforge
