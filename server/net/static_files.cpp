/*
 * Serves the built interface from an in-memory FileTable. serve checks the method, then decodes
 * and checks the request path, looks the file up in the table and picks a compressed copy by
 * Accept-Encoding. Each rejection returns a plain-text no-store reply. The constructor builds the
 * table only when the root resolves to an existing directory; otherwise every well-formed GET or
 * HEAD gets a 404.
 */
#include "net/static_files.h"

#include <algorithm>

#include "net/content_coding.h"
#include "net/url_path.h"

namespace pf::server {

namespace fs = std::filesystem;

namespace {

Response textResponse(http::status status, std::string_view text, unsigned version) {
  Response res{status, version};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  res.body() = std::string(text);
  return res;
}

}  // namespace

std::string_view contentTypeFor(const fs::path& file) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".webmanifest", "application/manifest+json"},
  };
  // Extensions compare case-insensitively, so "LOGO.PNG" gives ".png" and image/png. An empty or
  // unknown extension falls back to application/octet-stream.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

StaticFiles::StaticFiles(fs::path root, FileTableOptions options) {
  std::error_code ec;
  // canonical resolves symbolic links and fails for a missing path; ec keeps that failure from
  // throwing and leaves table_ null.
  const auto canonical = fs::canonical(root, ec);
  if (!ec && fs::is_directory(canonical, ec))
    table_ = std::make_unique<FileTable>(canonical, std::move(options));
}

void StaticFiles::rescan() {
  if (table_) table_->rescan();
}

Response StaticFiles::serve(const Request& req) const {
  const unsigned v = req.version();
  if (req.method() != http::verb::get && req.method() != http::verb::head) {
    auto res = textResponse(http::status::method_not_allowed, "Méthode non autorisée.", v);
    res.set(http::field::allow, "GET, HEAD");
    return res;
  }
  const auto target = req.target();
  // Only the part before "?" is decoded, so the query never reaches the file lookup. A malformed
  // escape gives 400 before any path check.
  const auto decoded = percentDecode(splitTarget({target.data(), target.size()}).path);
  if (!decoded) return textResponse(http::status::bad_request, "Chemin illisible.", v);
  const auto rel = safeRelativePath(*decoded);
  if (!rel) return textResponse(http::status::forbidden, "Accès refusé.", v);
  if (!table_)
    return textResponse(http::status::not_found, "Interface non construite (dossier absent).", v);

  // generic_string joins segments with "/" on every platform, and both the lookup and the content
  // type use this form.
  const std::string relative = rel->generic_string();
  const auto file = table_->find(relative);
  if (!file) return textResponse(http::status::not_found, "Fichier introuvable.", v);
  // Symbolic links must not lead out of the folder either.
  if (file->outside) return textResponse(http::status::forbidden, "Accès refusé.", v);

  Response res{http::status::ok, v};
  const auto type = contentTypeFor(relative);
  res.set(http::field::content_type, std::string(type));
  res.set("X-Content-Type-Options", "nosniff");
  // Only files whose first segment is "assets" get the year-long immutable cache. "/assets/app.js"
  // qualifies, while "/index.html" is revalidated with no-cache.
  const bool hashedAsset = rel->begin() != rel->end() && *rel->begin() == "assets";
  res.set(http::field::cache_control,
          hashedAsset ? "public, max-age=31536000, immutable" : "no-cache");
  // Types that compressible rejects always get the raw body, with no Vary header.
  if (!compressible(type)) {
    res.body() = file->body;
    return res;
  }
  res.set(http::field::vary, "Accept-Encoding");
  const auto accepted = req[http::field::accept_encoding];
  const Coding coding = chooseCoding({accepted.data(), accepted.size()});
  const std::string& copy = coding == Coding::Brotli ? file->brotli
                            : coding == Coding::Gzip ? file->gzip
                                                     : file->body;
  // If the table holds an empty string for the chosen coding, the raw body is sent without
  // Content-Encoding, so no reply carries an empty encoded body.
  if (coding != Coding::Identity && !copy.empty()) {
    res.body() = copy;
    res.set(http::field::content_encoding, std::string(codingName(coding)));
  } else {
    res.body() = file->body;
  }
  return res;
}

}  // namespace pf::server
