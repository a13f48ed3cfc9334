/*
 * Finds the compressed interface files by URL path, restores their original bytes and picks a
 * Content-Type from the file extension.
 */
#include "assets.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace pawnforge {

const EmbeddedFile* findAsset(std::span<const EmbeddedFile> files, std::string_view urlPath) {
  if (urlPath.empty() || urlPath == "/") urlPath = "/index.html";
  // Linear scan that returns the first entry whose path matches exactly.
  for (const auto& file : files)
    if (file.path == urlPath) return &file;
  return nullptr;
}

std::optional<std::string> decompressAsset(const EmbeddedFile& file) {
  // The output buffer is exactly the recorded original size, so decoding fails if the data would
  // grow past it.
  std::string out(file.originalSize, '\0');
  std::size_t outSize = out.size();
  const auto status = BrotliDecoderDecompress(file.size, file.data, &outSize,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // Output shorter than the recorded size is treated as damage too.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || outSize != file.originalSize) return std::nullopt;
  return out;
}

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
  }};
  // The table is checked in order and the first matching suffix wins. The match is case-sensitive,
  // so "A.PNG" gets the octet-stream type.
  for (const auto& [ext, type] : kTypes)
    if (path.ends_with(ext)) return type;
  return "application/octet-stream";
}

}  // namespace pawnforge
