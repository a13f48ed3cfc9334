/*
 * Tests ChannelHub's long polling. push appends a message to a named channel under an index
 * counting from 1. poll with an after index answers at once when later items wait, or holds the
 * reply until the next push. finish adds a final marker item, and Poller records every reply it is
 * handed.
 */
#include "channel_hub.h"

#include <gtest/gtest.h>

namespace pawnforge {
namespace {

using nlohmann::json;

struct Poller {
  std::vector<json> replies;
  // The lambda captures this, so the Poller must outlive any poll the hub still holds.
  ChannelHub::Reply reply() {
    return [this](const json& items) { replies.push_back(items); };
  }
};

std::vector<std::uint64_t> indexes(const json& items) {
  std::vector<std::uint64_t> out;
  for (const auto& item : items) out.push_back(item["index"].get<std::uint64_t>());
  return out;
}

TEST(ChannelHubTest, DeliversInIndexOrderUpToTheFinalMarker) {
  ChannelHub hub;
  Poller page;
  hub.push("update", 10);
  hub.push("update", 20);
  hub.poll("update", 0, page.reply());  // items were waiting: answered at once
  ASSERT_EQ(page.replies.size(), 1u);
  EXPECT_EQ(indexes(page.replies[0]), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(page.replies[0][1]["message"], 20);

  // after names the last index seen, so 2 waits and the next push answers it at once.
  hub.poll("update", 2, page.reply());  // nothing new: held
  EXPECT_EQ(page.replies.size(), 1u);
  hub.push("update", 30);
  ASSERT_EQ(page.replies.size(), 2u);
  EXPECT_EQ(indexes(page.replies[1]), (std::vector<std::uint64_t>{3}));

  hub.push("update", 40);
  // finish adds an item of its own, index 5 here, flagged final.
  hub.finish("update");
  hub.poll("update", 3, page.reply());
  ASSERT_EQ(page.replies.size(), 3u);
  EXPECT_EQ(indexes(page.replies[2]), (std::vector<std::uint64_t>{4, 5}));
  EXPECT_TRUE(page.replies[2][1]["final"].get<bool>());
}

TEST(ChannelHubTest, UnacknowledgedItemsAreSentAgainAndChannelsStayApart) {
  ChannelHub hub;
  Poller page;
  hub.push("a", "x");
  hub.push("b", "y");
  hub.poll("a", 0, page.reply());
  // Polling again from 0 returns the same items: an item stays until a higher after acknowledges
  // it, and channel b's item never appears on a.
  hub.poll("a", 0, page.reply());  // the page lost the answer: same items again
  ASSERT_EQ(page.replies.size(), 2u);
  EXPECT_EQ(page.replies[0], page.replies[1]);
  EXPECT_EQ(page.replies[0][0]["message"], "x");
}

TEST(ChannelHubTest, WithdrawnOrSupersededPollsEndWithNothing) {
  ChannelHub hub;
  Poller first, second;
  hub.poll("update", 0, first.reply());
  // The second poll ends the first with an empty array; unlisten ends a held poll the same way,
  // and unlisten on an unknown channel does nothing.
  hub.poll("update", 0, second.reply());
  ASSERT_EQ(first.replies.size(), 1u);
  EXPECT_TRUE(first.replies[0].empty());
  hub.unlisten("update");
  ASSERT_EQ(second.replies.size(), 1u);
  EXPECT_TRUE(second.replies[0].empty());
  hub.unlisten("never-polled");
}

}  // namespace
}  // namespace pawnforge
