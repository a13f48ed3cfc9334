/*
 * Builds the start-up answer from readStoredDocuments, with one array element per requested key,
 * in order.
 */
#include "store_documents.h"

#include <nlohmann/json.hpp>

#include "json_scan.h"
#include "store_reader.h"

namespace pawnforge {

namespace {

// Invalid UTF-8 is replaced rather than making dump throw, so any error message or non-JSON text
// can be quoted.
std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string storedDocumentsText(const Store& store, const std::vector<std::string>& keys) {
  std::string out = "[";
  const auto documents = readStoredDocuments(store, keys);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i > 0) out += ',';
    if (const auto* failed = std::get_if<DocumentError>(&documents[i])) {
      out += "{\"error\":" + quoted(failed->message) + "}";
    } else if (std::holds_alternative<NoDocument>(documents[i])) {
      out += "null";
    } else if (const std::string& text = std::get<DocumentText>(documents[i]).text;
               isJsonText(text)) {
      // Text that isJsonText accepts is spliced in unquoted; reserving first avoids repeated
      // regrowth for a large library.
      out.reserve(out.size() + text.size() + 16);
      out += "{\"value\":";
      out += text;
      out += '}';
    } else {
      out += "{\"text\":" + quoted(text) + "}";
    }
  }
  return out + "]";
}

}  // namespace pawnforge
