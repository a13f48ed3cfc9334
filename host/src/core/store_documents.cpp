#include "store_documents.h"

#include <nlohmann/json.hpp>

#include "json_scan.h"

namespace pawnforge {

namespace {

std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string storedDocumentsText(const Store& store, const std::vector<std::string>& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ',';
    auto read = store.read(keys[i]);
    if (!read) {
      out += "{\"error\":" + quoted(read.error()) + "}";
    } else if (!read.value()) {
      out += "null";
    } else if (const std::string& text = *read.value(); isJsonText(text)) {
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
