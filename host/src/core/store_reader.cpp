#include "store_reader.h"

#include <cstdint>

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

std::string escapeNonAscii(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 64);
  auto escape = [&out](std::uint32_t unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Copy the ASCII run up to the next lead byte in one go.
    std::size_t run = i;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    out.append(utf8.data() + i, run - i);
    if (run == utf8.size()) break;
    const auto lead = static_cast<unsigned char>(utf8[run]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (run + length > utf8.size()) break;  // cut short: the rest cannot be a character
    std::uint32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[run + k]) & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      escape(0xD800 + (cp >> 10));
      escape(0xDC00 + (cp & 0x3FF));
    } else {
      escape(cp);
    }
    i = run + length;
  }
  return out;
}

bool sameToken(std::string_view sent, std::string_view expected) {
  if (sent.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(sent[i] ^ expected[i]);
  return diff == 0;
}

}  // namespace pawnforge
