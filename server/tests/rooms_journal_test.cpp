// The rooms' journal on disk: the latest snapshot of each room survives, dropped rooms do not,
// and odd texts are stored as given (bound parameters, not SQL).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "rooms/room_journal.h"

namespace pf::server::test {
namespace {

TEST(RoomJournal, KeepsTheLatestSnapshotOfLiveRoomsAcrossReopening) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("pf-journal-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string odd = R"({"name":"O'Brien\"); DROP TABLE rooms; --"})";
  {
    RoomJournal journal(dir / "nested");
    EXPECT_TRUE(journal.takeRestored().empty());
    journal.save("AAAAAA", "first");
    journal.save("BBBBBB", "gone soon");
    journal.save("AAAAAA", "second");
    journal.drop("BBBBBB");
    journal.save("CCCCCC", odd);
  }
  EXPECT_EQ(std::filesystem::status(dir / "nested").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  {
    RoomJournal journal(dir / "nested");
    auto rooms = journal.takeRestored();
    std::sort(rooms.begin(), rooms.end());
    EXPECT_EQ(rooms, (std::vector<std::string>{"second", odd}));
    journal.drop("AAAAAA");
  }
  EXPECT_EQ(RoomJournal(dir / "nested").takeRestored(), (std::vector<std::string>{odd}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pf::server::test
