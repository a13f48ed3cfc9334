// The command-line options for the outside services: Chess.com's address and the coach's model.
#include <gtest/gtest.h>

#include "app/options.h"

namespace pf::server {
namespace {

// By default the API base is the public address and the coach URL is empty.
TEST(OutboundOptions, AddressesAndTheModel) {
  const auto none = parseCommandLine({});
  EXPECT_EQ(none.config.chesscom.apiBase, "https://api.chess.com/pub");
  EXPECT_TRUE(none.config.coach.baseUrl.empty());

  const auto set =
      parseCommandLine({"--chesscom-api", "http://127.0.0.1:4200/pub/", "--coach-ollama",
                        "http://127.0.0.1:11434//", "--coach-model", "qwen3:8b"});
  EXPECT_EQ(set.error, "");
  EXPECT_EQ(set.config.chesscom.apiBase, "http://127.0.0.1:4200/pub");
  EXPECT_EQ(set.config.coach.baseUrl, "http://127.0.0.1:11434");
  EXPECT_EQ(set.config.coach.model, "qwen3:8b");

  // Each of these must set an error: a non-http scheme, an address without a scheme, a coach URL
  // without a model, or a model without a URL. A failure prints the first two arguments.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--chesscom-api", "ftp://example.org"},
        {"--chesscom-api", "api.chess.com"},
        {"--coach-ollama", "http://127.0.0.1:11434"},
        {"--coach-model", "qwen3:8b"},
        {"--coach-ollama", "file:///etc/passwd", "--coach-model", "x"}})
    EXPECT_FALSE(parseCommandLine(bad).error.empty()) << bad[0] << " " << bad[1];
}

}  // namespace
}  // namespace pf::server
