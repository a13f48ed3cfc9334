/*
 * Turns each key's Store::read result into one StoredDocument, in the keys' order, and compares
 * tokens.
 */
#include "store_reader.h"

namespace pawnforge {

std::vector<StoredDocument> readStoredDocuments(const Store& store,
                                                const std::vector<std::string>& keys) {
  std::vector<StoredDocument> documents;
  documents.reserve(keys.size());
  for (const std::string& key : keys) {
    auto read = store.read(key);
    if (!read)
      documents.emplace_back(DocumentError{read.error()});
    else if (!read.value())
      documents.emplace_back(NoDocument{});
    else
      documents.emplace_back(DocumentText{std::move(*read.value())});
  }
  return documents;
}

bool sameToken(std::string_view sent, std::string_view expected) {
  // An empty expected token never matches; bytes are XOR-ed and OR-ed together, so every byte is
  // visited wherever they differ.
  if (sent.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(sent[i] ^ expected[i]);
  return diff == 0;
}

}  // namespace pawnforge
