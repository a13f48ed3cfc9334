// The updater's operations as the bridge starts them: never on the caller's thread, and one
// check at a time however often the home screen asks.
#include "facility_commands.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "update_world.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Route;

// Collects replies as they come, from whatever thread.
class Replies {
 public:
  FacilityCommands::Reply add() {
    return [this](const Result<json>& result) {
      std::lock_guard lock(mutex_);
      results_.push_back(result);
      arrived_.notify_all();
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return results_.size();
  }
  // The first `n` replies, once they are all in (a bound only for a broken test).
  std::vector<Result<json>> wait(std::size_t n) {
    std::unique_lock lock(mutex_);
    const bool all =
        arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return results_.size() >= n; });
    if (!all) ADD_FAILURE() << "only " << results_.size() << " of " << n << " replies";
    return results_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Result<json>> results_;
};

TEST(FacilityCommandsTest, ASecondCheckWhileOneRunsSharesItAndNeitherHoldsTheCaller) {
  test::UpdateWorld world;
  world.server.serve("/updates/latest.json", test::reply(200, "", Route::Body::Hang));
  Updater updater(world.settings());
  FacilityCommands facilities(
      updater, [] { return fail("pas de redémarrage ici"); },
      [](const std::string&, const std::optional<json>&) {});
  Replies replies;
  // Each visit to the home screen asks; the endpoint never answers while the network is gone.
  for (int visit = 0; visit < 3; ++visit)
    facilities.start("update_check", {{"timeoutMs", 60000}}, replies.add());
  EXPECT_EQ(replies.count(), 0u);  // the caller went on: nothing answered yet
  ASSERT_TRUE(world.server.waitForRequests(1));
  world.server.cutCurrent();

  const auto answers = replies.wait(3);
  ASSERT_EQ(answers.size(), 3u);
  for (const auto& answer : answers) {
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), answers[0].error());
  }
  EXPECT_EQ(world.server.requested(), (std::vector<std::string>{"/updates/latest.json"}));

  // Once it has answered, the next visit checks anew.
  const fs::path archive = test::makeReleaseArchive(world.releases, "0.6.0");
  world.publish("0.6.0", archive, world.key.sign(archive, test::commentFor("0.6.0")));
  facilities.start("update_check", {{"timeoutMs", 10000}}, replies.add());
  const auto next = replies.wait(4);
  ASSERT_EQ(next.size(), 4u);
  ASSERT_TRUE(next[3]) << next[3].error();
  EXPECT_EQ(next[3].value()["version"], "0.6.0");
  EXPECT_EQ(world.server.requested().size(), 2u);
}

TEST(FacilityCommandsTest, BadArgumentsAreRefusedBeforeAnythingRuns) {
  test::UpdateWorld world;
  Updater updater(world.settings());
  FacilityCommands facilities(
      updater, [] { return fail("pas de redémarrage ici"); },
      [](const std::string&, const std::optional<json>&) {});
  Replies replies;
  facilities.start("update_check", {{"timeoutMs", "vite"}}, replies.add());
  facilities.start("update_download", {{"offer", 1}}, replies.add());
  facilities.start("update_nothing", json::object(), replies.add());
  // Refusals are answered on the spot.
  ASSERT_EQ(replies.count(), 3u);
  for (const auto& answer : replies.wait(3)) EXPECT_FALSE(answer);
  EXPECT_TRUE(world.server.requested().empty());
}

}  // namespace
}  // namespace pawnforge
