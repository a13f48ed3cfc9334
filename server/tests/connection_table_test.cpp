// The connection caps: which connection makes room for a new one, and when one is refused.
#include "net/connection_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace pf::server {
namespace {

struct Connection {
  std::unique_ptr<ConnectionTable::Seat> seat;
  bool closed = false;
};

// Opens connections from the given addresses, each closed through its eviction callback.
class Table {
 public:
  explicit Table(ConnectionCaps caps) : table_(std::make_shared<ConnectionTable>(caps)) {}

  // Index of the new connection, or -1 when refused.
  int open(const std::string& address, bool idle = true) {
    auto seat = table_->admit(address);
    if (!seat) return -1;
    const auto i = connections_.size();
    connections_.push_back(std::make_unique<Connection>());
    Connection& c = *connections_.back();
    seat->onEvict([&c] { c.closed = true; });
    seat->setIdle(idle);
    c.seat = std::move(seat);
    return static_cast<int>(i);
  }
  Connection& at(int i) { return *connections_.at(static_cast<std::size_t>(i)); }
  std::vector<int> closed() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < connections_.size(); ++i)
      if (connections_[i]->closed) out.push_back(static_cast<int>(i));
    return out;
  }
  ConnectionTable& table() { return *table_; }

 private:
  std::shared_ptr<ConnectionTable> table_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

TEST(ConnectionTable, AtTheTotalCapTheLongestIdleMakesRoom) {
  Table t({3, 0});
  const int a = t.open("10.0.0.1"), b = t.open("10.0.0.2"), c = t.open("10.0.0.3");
  t.at(a).seat->setIdle(false);  // a request arrives on a: it is no longer idle
  t.at(a).seat->setIdle(true);   // ...and answered: idle again, now the most recent
  EXPECT_EQ(t.open("10.0.0.4"), 3);
  EXPECT_EQ(t.closed(), std::vector<int>{b});
  EXPECT_EQ(t.open("10.0.0.5"), 4);
  EXPECT_EQ(t.closed(), (std::vector<int>{b, c}));
  EXPECT_EQ(t.table().open(), 3u);
  EXPECT_EQ(t.table().evicted(), 2u);
}

TEST(ConnectionTable, BusyConnectionsAreNeverClosedAndRefuseNewOnes) {
  Table t({2, 0});
  const int a = t.open("10.0.0.1", false);
  const int b = t.open("10.0.0.2", false);
  EXPECT_EQ(t.open("10.0.0.3"), -1);
  EXPECT_TRUE(t.closed().empty());
  EXPECT_EQ(t.table().refused(), 1u);
  // A finished connection gives its place back.
  t.at(b).seat.reset();
  EXPECT_GE(t.open("10.0.0.3"), 0);
  (void)a;
}

TEST(ConnectionTable, OneAddressMakesRoomFromItsOwnConnections) {
  Table t({10, 2});
  const int a1 = t.open("10.0.0.1");
  const int other = t.open("10.0.0.2");
  const int a2 = t.open("10.0.0.1");
  // The third from 10.0.0.1 closes that address's oldest idle one, not the other address's
  // older one.
  const int a3 = t.open("10.0.0.1");
  ASSERT_GE(a3, 0);
  EXPECT_EQ(t.closed(), std::vector<int>{a1});
  // With both of its connections busy, the address is refused; others still get in.
  t.at(a2).seat->setIdle(false);
  t.at(a3).seat->setIdle(false);
  EXPECT_EQ(t.open("10.0.0.1"), -1);
  EXPECT_GE(t.open("10.0.0.2"), 0);
  EXPECT_EQ(t.closed(), std::vector<int>{a1});
  (void)other;
}

TEST(ConnectionTable, EvictIdlestFreesADescriptorWhenOneIsIdle) {
  Table t({0, 0});
  const int a = t.open("10.0.0.1", false);
  EXPECT_FALSE(t.table().evictIdlest());
  const int b = t.open("10.0.0.1");
  EXPECT_TRUE(t.table().evictIdlest());
  EXPECT_EQ(t.closed(), std::vector<int>{b});
  // Closing it again through its own end does not count it twice.
  t.at(b).seat.reset();
  EXPECT_EQ(t.table().open(), 1u);
  (void)a;
}

TEST(ConnectionTable, CapsStayBelowTheOpenFilesLimit) {
  for (const std::size_t limit : {16u, 256u, 1024u, 65536u, 1u << 30}) {
    const auto caps = capsForOpenFiles(limit, 4);
    EXPECT_LT(caps.total, limit) << limit;
    EXPECT_GE(caps.total, 1u) << limit;
    EXPECT_LE(caps.perAddress, caps.total) << limit;
  }
  EXPECT_EQ(capsForOpenFiles(1024, 2).total, 1024u - 72u);
}

}  // namespace
}  // namespace pf::server
