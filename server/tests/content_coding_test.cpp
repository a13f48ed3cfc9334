// Which coding a request's Accept-Encoding asks for, and the encoders' output read back.
#include "net/content_coding.h"

#include <gtest/gtest.h>

#include "decoding.h"

namespace pf::server {
namespace {

// The table fixes the choice rules: a higher q wins, and Brotli wins a tie with gzip (0.5 against
// 0.5 gives Brotli). q=0, or an unreadable or out-of-range weight such as 2, rules a coding out.
// Names match regardless of case, x-gzip counts as gzip, and deflate alone falls back to identity.
// The wildcard stands for codings not named on their own, so "br;q=0, *;q=0.3" leaves gzip.
TEST(ContentCoding, ChosenFromAcceptEncoding) {
  const std::pair<const char*, Coding> cases[] = {
      {"", Coding::Identity},
      {"identity", Coding::Identity},
      {"deflate", Coding::Identity},
      {"gzip, deflate, br, zstd", Coding::Brotli},  // what browsers send
      {"gzip, deflate", Coding::Gzip},
      {"x-gzip", Coding::Gzip},
      {"BR", Coding::Brotli},
      {"br;q=0, gzip", Coding::Gzip},
      {"br;q=0.0, gzip;q=0", Coding::Identity},
      {"gzip;q=1.0, br;q=0.5", Coding::Gzip},
      {"br ; q=0.8 , gzip ; Q=0.9", Coding::Gzip},
      {"gzip;q=0.5, br;q=0.5", Coding::Brotli},
      {"br;q=0.001", Coding::Brotli},
      {"br;q=2, gzip;q=abc", Coding::Identity},  // unreadable weights accept nothing
      {"*", Coding::Brotli},
      {"*;q=0", Coding::Identity},
      {"gzip;q=0, *", Coding::Brotli},
      {"br;q=0, *;q=0.3", Coding::Gzip},
  };
  // The header text goes into the failure message, so a failing row names itself.
  for (const auto& [header, expected] : cases)
    EXPECT_EQ(chooseCoding(header), expected) << '"' << header << '"';
}

// Two thousand near-identical lines must shrink below a quarter of their size, and decoding into a
// buffer of exactly the input's size must give back every byte.
TEST(ContentCoding, EncodersRoundTrip) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "const move" + std::to_string(i) + " = 'e2e4';\n";
  const auto br = brotliEncode(text);
  const auto gz = gzipEncode(text);
  ASSERT_TRUE(br && gz);
  EXPECT_LT(br->size(), text.size() / 4);
  EXPECT_LT(gz->size(), text.size() / 4);
  EXPECT_EQ(test::brotliDecode(*br, text.size()), text);
  EXPECT_EQ(test::gzipDecode(*gz, text.size()), text);
  // Even empty input must come out as a complete gzip stream; decoding it yields the empty text,
  // not "(invalid)".
  EXPECT_EQ(test::gzipDecode(*gzipEncode(""), 1), "");
}

}  // namespace
}  // namespace pf::server
