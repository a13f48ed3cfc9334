/*
 * Checks the embedded web-interface table. Sample texts are Brotli-compressed and wrapped in
 * EmbeddedFile entries, then findAsset's path lookup, decompressAsset's round trips and refusals,
 * and contentTypeFor's extension table are each tested. A last test walks the built interface
 * folder, when it exists, and requires embeddedFiles() to hold exactly one entry per file with
 * identical decompressed bytes.
 */
#include "assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// Brotli-compresses at quality 5 with the default window, into a buffer sized to the encoder's
// worst-case bound plus 64 bytes of slack.
std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  // size goes in as the buffer capacity and comes back as the encoded length, so the resize trims
  // the unused tail.
  out.resize(size);
  return out;
}

TEST(AssetsTest, LookupAndDecoding) {
  const std::string page = "<!doctype html><title>PawnForge — Chess Studio & AI Lab</title>";
  // 5000 repeated bytes compress to far less than their size, and the trailing two-byte UTF-8
  // character means the text ends in a multibyte sequence.
  const std::string script = std::string(5000, 'x') + "é";
  const auto packedPage = compress(page), packedScript = compress(script);
  // Each entry holds the URL path, the compressed bytes and their length, and the size the text
  // must decode to.
  const EmbeddedFile files[] = {
      {"/index.html", packedPage.data(), packedPage.size(), page.size()},
      {"/assets/index-abc.js", packedScript.data(), packedScript.size(), script.size()},
  };
  // The root and the empty path both resolve to /index.html; any other path needs an exact match
  // with its leading slash, so near misses, folder prefixes, dot-dot paths and relative names give
  // nullptr.
  for (const char* path : {"/", "", "/index.html"}) EXPECT_EQ(findAsset(files, path), &files[0]);
  EXPECT_EQ(findAsset(files, "/assets/index-abc.js"), &files[1]);
  for (const char* path : {"/index.htm", "/assets/", "/../index.html", "index.html"})
    EXPECT_EQ(findAsset(files, path), nullptr) << path;
  EXPECT_EQ(decompressAsset(files[0]), page);
  EXPECT_EQ(decompressAsset(files[1]), script);

  // A damaged copy is refused rather than served short or garbled.
  auto damaged = packedScript;
  // Half a Brotli stream cannot finish decoding, so the result is nullopt rather than a prefix of
  // the script.
  damaged.resize(damaged.size() / 2);
  EXPECT_EQ(decompressAsset({"/x.js", damaged.data(), damaged.size(), script.size()}),
            std::nullopt);
  // A sound stream is also refused when its declared size is one byte more than it decodes to, so
  // the length must match exactly.
  EXPECT_EQ(decompressAsset({"/x.js", packedScript.data(), packedScript.size(), script.size() + 1}),
            std::nullopt);
}

TEST(AssetsTest, ContentTypesTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-Dx3.js", "text/javascript; charset=utf-8"},
      {"/assets/index-Dx3.css", "text/css; charset=utf-8"},
      {"/icons/logo.svg", "image/svg+xml"},
      {"/icons/logo.png", "image/png"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/data/book.json", "application/json"},
      {"/noextension", "application/octet-stream"},
  };
  // Text types carry charset=utf-8, and a path with no extension falls back to
  // application/octet-stream.
  for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
}

// The table compiled into the program holds exactly the files of the interface build.
TEST(AssetsTest, CompiledInTableMatchesTheInterfaceBuild) {
  const fs::path dist = UI_DIST_DIR;
  // Without a built index.html the test is skipped rather than failed.
  if (!fs::exists(dist / "index.html")) GTEST_SKIP() << "interface not built";
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // The URL is the path relative to the build folder with forward slashes and a leading slash,
    // e.g. dist/assets/a.js becomes /assets/a.js.
    const std::string url = "/" + fs::relative(entry.path(), dist).generic_string();
    const EmbeddedFile* file = findAsset(embeddedFiles(), url);
    ASSERT_NE(file, nullptr) << url;
    EXPECT_EQ(decompressAsset(*file), test::readFile(entry.path())) << url;
  }
  // Every built file was found above, so equal counts leave no room for extra table entries.
  EXPECT_EQ(embeddedFiles().size(), files);
  const std::string index = *decompressAsset(*findAsset(embeddedFiles(), "/"));
  EXPECT_NE(index.find("lang=\"fr\""), std::string::npos);
}

}  // namespace
}  // namespace pawnforge
