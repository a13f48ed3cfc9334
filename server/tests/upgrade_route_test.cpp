// A path that takes over the connection on an upgrade request (how the rooms' WebSocket plugs
// in), next to ordinary routes on the same listener.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "http_client.h"
#include "net/exchange.h"
#include "net/listener.h"
#include "net/router.h"

namespace pf::server::test {
namespace {

namespace asio = boost::asio;

TEST(UpgradeRoute, TheHandlerGetsTheConnectionAndTheBytesReadAhead) {
  asio::io_context io;
  Router router;
  std::string seenTarget, readAhead;
  std::shared_ptr<void> place;
  router.addUpgrade("/ws", [&](asio::ip::tcp::socket socket, Request req,
                               boost::beast::flat_buffer buffer, std::shared_ptr<void> seat) {
    seenTarget = std::string(req.target());
    readAhead = boost::beast::buffers_to_string(buffer.data());
    place = std::move(seat);
    const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: test\r\n\r\nhello";
    asio::write(socket, asio::buffer(reply));
  });
  router.add(http::verb::get, "/api/health", [](const std::shared_ptr<Exchange>& ex) {
    ex->replyJson(http::status::ok, {{"status", "ok"}});
  });
  auto listener = std::make_shared<Listener>(
      io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0), router, SessionLimits{});
  listener->start();
  std::thread thread([&] { io.run(); });

  const auto r = sendRaw(listener->port(),
                         "GET /ws?room=AB12 HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\n"
                         "Upgrade: test\r\n\r\nfirst-frame");
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(seenTarget, "/ws?room=AB12");
  EXPECT_EQ(readAhead, "first-frame");
  // The upgraded connection still counts among the open ones, as busy, until its new owner
  // lets its place go.
  const auto counts = [&] {
    std::promise<std::pair<std::size_t, std::size_t>> p;
    asio::post(io, [&] {
      p.set_value({listener->connections().open(), listener->connections().idle()});
    });
    return p.get_future().get();
  };
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(counts(), std::make_pair(std::size_t{1}, std::size_t{0}));
  asio::post(io, [&] { place.reset(); });
  EXPECT_EQ(counts(), std::make_pair(std::size_t{0}, std::size_t{0}));
  // An upgrade request elsewhere is an ordinary request.
  const auto plain = sendRaw(listener->port(),
                             "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                             "Upgrade: test\r\n\r\n");
  EXPECT_EQ(plain.status, 200);

  io.stop();
  thread.join();
}

}  // namespace
}  // namespace pf::server::test
