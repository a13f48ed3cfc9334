/*
 * Picks a reply coding from an Accept-Encoding header and wraps the one-shot Brotli and zlib
 * encoders. chooseCoding splits the header on commas, reads each item's weight through quality,
 * and falls back to the "*" weight for a coding not named. The encoders size their output for the
 * worst case and shrink it to what was written.
 */
#include "net/content_coding.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace pf::server {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Case-insensitive comparison; the cast to unsigned char keeps tolower defined for bytes above
// 127.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "q=0.5" among the parameters, in thousandths; 1000 without one, 0 when unreadable.
int quality(std::string_view params) {
  int q = 1000;
  // Each ';'-separated parameter is checked and a later q replaces an earlier one. Example:
  // "q=0.25" gives 0 + 2*100 + 5*10 = 250; "q=1.5" gives 1500, clamped to 1000; "q=0.5x" returns
  // 0.
  while (!params.empty()) {
    const auto semi = params.find(';');
    const auto param = trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') continue;
    const auto value = param.substr(2);
    // qvalue = ( "0" [ "." 0*3DIGIT ] ) / ( "1" [ "." 0*3("0") ] )
    if (value.empty() || value.size() > 5 || (value[0] != '0' && value[0] != '1')) return 0;
    q = (value[0] - '0') * 1000;
    if (value.size() > 1) {
      if (value[1] != '.') return 0;
      int scale = 100;
      for (char c : value.substr(2)) {
        if (c < '0' || c > '9') return 0;
        q += (c - '0') * scale;
        scale /= 10;
      }
    }
    q = std::min(q, 1000);
  }
  return q;
}

}  // namespace

Coding chooseCoding(std::string_view header) {
  // -1 marks a coding the header does not name, unlike 0, which refuses it.
  int br = -1, gzip = -1, any = -1;
  while (!header.empty()) {
    const auto comma = header.find(',');
    const auto item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const auto semi = item.find(';');
    const auto name = trim(item.substr(0, semi));
    // An item without parameters has full weight.
    const int q = semi == std::string_view::npos ? 1000 : quality(item.substr(semi + 1));
    if (sameName(name, "br"))
      br = q;
    else if (sameName(name, "gzip") || sameName(name, "x-gzip"))
      gzip = q;
    else if (name == "*")
      any = q;
  }
  // Example: "gzip;q=0.5, *" gives br the "*" weight of 1000, which beats gzip's 500, so Brotli is
  // chosen; "*;q=0" alone leaves both at 0 and gives identity.
  if (br < 0) br = any;
  if (gzip < 0) gzip = any;
  if (br > 0 && br >= gzip) return Coding::Brotli;
  if (gzip > 0) return Coding::Gzip;
  return Coding::Identity;
}

std::string_view codingName(Coding coding) {
  switch (coding) {
    case Coding::Brotli:
      return "br";
    case Coding::Gzip:
      return "gzip";
    case Coding::Identity:
      break;
  }
  return "";
}

std::optional<std::string> brotliEncode(std::string_view data) {
  // The bound lets the one-shot call write everything at once; it is 0 when the input is too large
  // for a bound to be computed.
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) return std::nullopt;
  std::string out(size, '\0');
  // On success the call sets size to the bytes written, which the resize below uses.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return std::nullopt;
  out.resize(size);
  return out;
}

std::optional<std::string> gzipEncode(std::string_view data) {
  z_stream z{};
  // 15 window bits + 16: a gzip wrapper rather than a zlib one.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // deflateBound leaves room for the whole stream, so a single Z_FINISH call should end it.
  // deflateEnd runs before the check, so the zlib state is freed on both paths.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// A "json" substring anywhere counts, so "application/json; charset=utf-8" and "+json" types
// match.
bool compressible(std::string_view type) {
  return type.starts_with("text/") || type.find("json") != std::string_view::npos ||
         type.starts_with("image/svg") || type == "application/wasm";
}

}  // namespace pf::server
