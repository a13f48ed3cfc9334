#include "progress_batcher.h"

#include <gtest/gtest.h>

namespace pawnforge {
namespace {

using nlohmann::json;

json progress(std::size_t bytes) {
  return {{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}};
}

// Blocks of 256 KiB on a fast line; on a slow one, whatever came once a second has passed, so the
// page never waits long for a sign of life.
TEST(ProgressBatcherTest, SendsBlocksAndAtLeastOnceASecondWhileBytesCome) {
  std::vector<json> sent;
  const ProgressSink sink = [&](const json& message) { sent.push_back(message); };
  auto now = std::chrono::steady_clock::time_point{};
  ProgressBatcher batcher(sink, [&] { return now; });

  batcher.started(1000000);
  batcher.received(100);
  batcher.received(200);
  EXPECT_EQ(sent.size(), 1u);  // only Started: a few bytes within the second wait

  now += std::chrono::milliseconds(1000);
  batcher.received(50);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], progress(350));

  batcher.received(ProgressBatcher::kStep);  // a full block goes at once
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], progress(ProgressBatcher::kStep));

  batcher.received(7);
  batcher.finished();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3], progress(7));
  EXPECT_EQ(sent[4], (json{{"event", "Finished"}}));
}

}  // namespace
}  // namespace pawnforge
