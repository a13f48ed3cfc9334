/*
 * Registers the "/ws" upgrade handler, which hands each upgraded connection to a new RoomSocket
 * bound to the hub.
 */
#include "rooms/rooms_route.h"

#include "rooms/room_service.h"
#include "rooms/room_socket.h"

namespace pf::server {

void addRoomsRoute(Router& router, RoomService& hub) {
  router.addUpgrade("/ws",
                    [&hub](boost::asio::ip::tcp::socket socket, Request request,
                           boost::beast::flat_buffer readAhead, std::shared_ptr<void> place) {
                      // A client may not send frames before the handshake is answered.
                      if (readAhead.size() > 0) {
                        boost::system::error_code ignored;
                        socket.close(ignored);
                        return;
                      }
                      // The pointer made here dies at the end of the statement; the handlers
                      // started by start keep the socket alive, and place keeps it counted among
                      // the server's open connections.
                      std::make_shared<RoomSocket>(std::move(socket), hub, std::move(place))
                          ->start(std::move(request));
                    });
}

}  // namespace pf::server
