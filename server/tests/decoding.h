// Test helper: Brotli and gzip bodies decoded back.
#pragma once

#include <brotli/decode.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace pf::server::test {

// The decoded text (at most `size` bytes), or "(invalid)".
inline std::string brotliDecode(const std::string& data, std::size_t size) {
  std::string out(size, '\0');
  std::size_t outSize = size;
  if (BrotliDecoderDecompress(data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                              &outSize, reinterpret_cast<std::uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS)
    return "(invalid)";
  out.resize(outSize);
  return out;
}

inline std::string gzipDecode(const std::string& data, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  inflateInit2(&z, 15 + 16);  // gzip wrapper only
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "(invalid)";
}

}  // namespace pf::server::test
