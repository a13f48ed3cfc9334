// Compressed replies: which coding a request accepts, and the two encoders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf::server {

enum class Coding { Identity, Gzip, Brotli };

// The coding to answer with for an Accept-Encoding header: Brotli or gzip when the header accepts
// it (q above 0, by name or through "*"), the higher q first and Brotli on a tie; identity
// otherwise.
Coding chooseCoding(std::string_view acceptEncoding);
std::string_view codingName(Coding coding);  // "br", "gzip", "" for identity

// Encoded at the highest ratio (the copies are made once); nothing when the encoder fails.
std::optional<std::string> brotliEncode(std::string_view data);
std::optional<std::string> gzipEncode(std::string_view data);

// Whether a reply of this content type gains from compression (text, JSON, SVG, WebAssembly).
bool compressible(std::string_view contentType);

}  // namespace pf::server
