/*
 * Tests reading stored documents by key with readStoredDocuments and StorePrefetch, and token
 * comparison with sameToken. readStoredDocuments gives one variant per key, in the order asked:
 * NoDocument for a missing file, DocumentText for UTF-8 text and DocumentError for bad bytes or a
 * refused key. StorePrefetch reads the asked keys ahead and hands each text out once at most, and
 * gives nothing for a document replaced since it was read.
 */
#include "store_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store_prefetch.h"
#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// Turns the prefetch's LargeU16String into a std::u16string so EXPECT_EQ can compare it with a u""
// literal; an empty optional stays empty.
std::optional<std::u16string> plain(const std::optional<LargeU16String>& text) {
  if (!text) return std::nullopt;
  return std::u16string(*text);
}

TEST(StoreReaderTest, ReadsEachKeyOnItsOwn) {
  test::TempDir tmp;
  const fs::path folder = tmp.path() / "store";
  fs::create_directories(folder);
  test::writeFile(folder / "pawnforge_settings_v1.json", R"({"muted":true})");
  // Valid UTF-8 that is not JSON still comes back as text, because the reader checks the encoding,
  // not the syntax.
  test::writeFile(folder / "pawnforge_client_v1.json", "not json \xC3\xA9");
  test::writeFile(folder / "pawnforge_last_scan_v1.json", "bad \xFF bytes");
  const Store store([&]() -> Result<fs::path> { return folder; });

  // Five keys, one for each outcome: no file, JSON, non-JSON text, bad bytes, and a path-like key
  // refused with kInvalidKey.
  const auto documents =
      readStoredDocuments(store, {"pawnforge_saved_games_v1", "pawnforge_settings_v1",
                                  "pawnforge_client_v1", "pawnforge_last_scan_v1", "../outside"});
  // One result per key, even when some of them fail, so a caller can match results to keys by
  // position.
  ASSERT_EQ(documents.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<NoDocument>(documents[0]));
  EXPECT_EQ(std::get<DocumentText>(documents[1]).text, R"({"muted":true})");
  EXPECT_EQ(std::get<DocumentText>(documents[2]).text, "not json \xC3\xA9");
  EXPECT_TRUE(std::holds_alternative<DocumentError>(documents[3]));  // not UTF-8
  EXPECT_EQ(std::get<DocumentError>(documents[4]).message, kInvalidKey);
}

TEST(StoreReaderTest, ReadAheadHandsOutCurrentDocumentsOnce) {
  test::TempDir tmp;
  const fs::path folder = tmp.path() / "store";
  fs::create_directories(folder);
  test::writeFile(folder / "pawnforge_saved_games_v1.json", R"([{"id":"a","n":"Zoé"}])");
  test::writeFile(folder / "pawnforge_settings_v1.json", R"({"muted":false})");
  test::writeFile(folder / "pawnforge_client_v1.json", "\xFF");  // not UTF-8: left to the store
  test::writeFile(folder / "Bad-Key.json", "{}");
  test::writeFile(folder / "e2e_probe_v1.json", "{}");  // not asked for: never read

  StorePrefetch prefetch(folder, {"pawnforge_saved_games_v1", "pawnforge_settings_v1",
                                  "pawnforge_client_v1", "pawnforge_last_scan_v1", "Bad-Key"});
  // Written again after the read-ahead: a new file renamed over the old one, as the store does.
  prefetch.take("no_such_key_v1");  // waits for the read-ahead to end
  // The read-ahead has ended by the time take returns above, so this new file replaces the one it
  // read; without that wait the new text could be read ahead and handed out.
  test::writeFile(folder / "next.tmp", R"({"muted":true})");
  fs::rename(folder / "next.tmp", folder / "pawnforge_settings_v1.json");

  // Read ahead: the documents asked for that exist, are UTF-8 and have valid keys.
  EXPECT_EQ(prefetch.keys(),
            (std::vector<std::string>{"pawnforge_saved_games_v1", "pawnforge_settings_v1"}));
  EXPECT_EQ(plain(prefetch.take("pawnforge_saved_games_v1")), uR"([{"id":"a","n":"Zoé"}])");
  EXPECT_EQ(plain(prefetch.take("pawnforge_saved_games_v1")), std::nullopt);  // once only
  // The settings text was read ahead, but the file now on disk is a different one, so the old copy
  // is not given out.
  EXPECT_EQ(plain(prefetch.take("pawnforge_settings_v1")), std::nullopt);     // changed since
  EXPECT_EQ(plain(prefetch.take("pawnforge_client_v1")), std::nullopt);
  EXPECT_EQ(plain(prefetch.take("Bad-Key")), std::nullopt);
  EXPECT_EQ(plain(prefetch.take("e2e_probe_v1")), std::nullopt);
  // Taking a key removes it from keys() whether or not its text was handed out.
  EXPECT_TRUE(prefetch.keys().empty());
}

TEST(StoreReaderTest, ReadAheadOfAMissingFolderGivesNothing) {
  test::TempDir tmp;
  // A folder that does not exist is not an error: the prefetch simply holds no documents.
  StorePrefetch prefetch(tmp.path() / "absent", {"pawnforge_settings_v1"});
  EXPECT_EQ(plain(prefetch.take("pawnforge_settings_v1")), std::nullopt);
  prefetch.drop();
}

TEST(StoreReaderTest, TokenMustMatchWhole) {
  const std::string ours = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(sameToken(ours, ours));
  // Refused: empty, last character off, a prefix, one character longer, first character off;
  // neither the length nor a shared prefix alone is enough to pass.
  const std::vector<std::string> refused = {"", "0123456789abcdef0123456789abcdee",
                                            "0123456789abcdef", ours + "0",
                                            "1123456789abcdef0123456789abcdef"};
  for (const auto& sent : refused) EXPECT_FALSE(sameToken(sent, ours)) << sent;
  EXPECT_FALSE(sameToken("", ""));  // a reader without a token gives nothing
}

}  // namespace
}  // namespace pawnforge
