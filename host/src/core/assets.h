#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pawnforge {

// One file of the built interface, Brotli-compressed, under its URL path ("/index.html").
struct EmbeddedFile {
  std::string_view path;
  const unsigned char* data;
  std::size_t size;
  std::size_t originalSize;
};

// The table compiled into the program (generated at build time from the interface build).
std::span<const EmbeddedFile> embeddedFiles();

// "/" and "" stand for "/index.html".
const EmbeddedFile* findAsset(std::span<const EmbeddedFile> files, std::string_view urlPath);

// The original bytes, or nothing when the compressed copy is damaged.
std::optional<std::string> decompressAsset(const EmbeddedFile& file);

std::string_view contentTypeFor(std::string_view path);

}  // namespace pawnforge
