/*
 * Keeps every room of one process in memory, keyed by code, and routes each client message to
 * create, join or a seated action. Each accepted change goes through changed, which journals the
 * snapshot when a journal is set, sends every live member its state and re-arms the flag timer.
 * Two timers per room drive the rest: one ends a game when the side to move runs out, the other
 * drops a room left without members. memberOf_ maps each connection to its one room, and attach
 * and detach keep it in step with each room's members.
 */
#include "rooms/room_hub.h"

#include <array>
#include <iostream>

#include "rooms/overloaded.h"
#include "rooms/room_journal.h"
#include "rooms/room_json.h"
#include "rooms/secure_random.h"

namespace pf::server {

using chess::Color;
using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Compact output, in which invalid UTF-8 in player text is replaced instead of raising an
// exception.
std::string dumpJson(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// Shared and immutable so one frame can be queued on many connections.
std::shared_ptr<const std::string> errorFrame(std::string_view message) {
  return std::make_shared<const std::string>(
      dumpJson({{"type", "error"}, {"message", std::string(message)}}));
}

// The reserved count is maxRooms times reservedShare, truncated; for example, 100 rooms and a
// share of 0.25 give 25.
RoomHub::RoomHub(boost::asio::any_io_executor executor, RoomSettings settings, RoomJournal* journal)
    : executor_(std::move(executor)),
      settings_(std::move(settings)),
      journal_(journal),
      quota_({settings_.maxRooms, settings_.roomsPerSession, settings_.roomsPerAddress,
              static_cast<std::size_t>(static_cast<double>(settings_.maxRooms) *
                                       settings_.reservedShare)}) {
  if (!journal_) return;
  std::size_t unreadable = 0;
  for (const auto& text : journal_->takeRestored()) {
    const json snapshot = json::parse(text, nullptr, false);
    auto room = readSnapshot(snapshot, settings_.secondLength);
    // A snapshot that does not parse, or whose code was already restored, is counted and skipped.
    if (!room || rooms_.count(room->code())) {
      ++unreadable;
      continue;
    }
    const std::string code = room->code();
    auto& entry =
        *rooms_.emplace(code, std::make_unique<Entry>(std::move(*room), executor_)).first->second;
    // Restored rooms have no members yet, so they start on the idle timer. Their ownerKey stays
    // empty, which keeps them out of the quota release in drop.
    armIdle(entry);
  }
  if (unreadable)
    std::cerr << "Journal des salles : " << unreadable << " salle(s) illisible(s) ignorée(s)."
              << std::endl;
}

Room::Time RoomHub::clockNow() const {
  return settings_.clock ? settings_.clock() : SteadyClock::now();
}

RoomHub::~RoomHub() {
  if (!journal_) return;
  const auto now = clockNow();
  // Every room is journaled at shutdown with the clock read once, so a later start can restore
  // them all.
  for (const auto& [code, entry] : rooms_)
    journal_->save(code, dumpJson(roomSnapshot(entry->room, now)));
}

void RoomHub::handle(const std::shared_ptr<RoomPeer>& peer, ClientMessage message) {
  std::visit(Overloaded{
                 [&](CreateRoom& m) { create(peer, m); },
                 [&](JoinRoom& m) { join(peer, m); },
                 [&](RoomAction& m) { act(peer, m); },
                 [&](Ping& m) {
                   peer->send(std::make_shared<const std::string>(
                       dumpJson({{"type", "pong"}, {"ts", m.ts}})));
                 },
             },
             message);
}

void RoomHub::create(const std::shared_ptr<RoomPeer>& peer, CreateRoom& m) {
  auto key = sessionKey(m.who.sessionId);
  if (auto refusal = quota_.admit(key, peer->address(), rooms_.size()))
    return peer->send(errorFrame(*refusal));
  const auto now = clockNow();
  const auto code = makeRoomCode([this](const std::string& c) { return rooms_.count(c) > 0; });
  Room room(code, makeGameId(), m.control, settings_.secondLength);
  // A preferred colour wins; otherwise a coin flip picks the creator's seat.
  const Color color =
      m.preferredColor ? *m.preferredColor : (coinFlip() ? Color::White : Color::Black);
  room.seat(color, {key, std::move(m.who.playerName), std::move(m.who.profile)});
  auto& entry =
      *rooms_.emplace(code, std::make_unique<Entry>(std::move(room), executor_)).first->second;
  entry.ownerKey = key;
  entry.ownerAddress = peer->address();
  // opened pairs with closed in drop, which uses the same stored owner key and address.
  quota_.opened(entry.ownerKey, entry.ownerAddress);
  attach(peer, entry, std::move(key));
  changed(entry, now);
}

void RoomHub::join(const std::shared_ptr<RoomPeer>& peer, JoinRoom& m) {
  Entry* entry = find(m.roomCode);
  if (!entry) return refuseGone(*peer, m.roomCode);
  const auto now = clockNow();
  auto key = sessionKey(m.who.sessionId);
  // A flag that fell while nobody was connected ends the game before the newcomer sees the state.
  entry->room.expire(now);
  bool moved = false;
  // Only a seated player resumes the clock. The state is broadcast even when the join changed
  // nothing, so the newcomer still receives it.
  if (entry->room.join({key, std::move(m.who.playerName), std::move(m.who.profile)}, now, moved))
    entry->room.resume(now);
  attach(peer, *entry, std::move(key));
  changed(*entry, now);
}

void RoomHub::act(const std::shared_ptr<RoomPeer>& peer, const RoomAction& a) {
  Entry* entry = find(a.roomCode);
  if (!entry) return refuseGone(*peer, a.roomCode);
  const auto member = memberOf_.find(peer.get());
  // The connection must be in this very room, and the action's session must be the one that joined
  // through it.
  if (member == memberOf_.end() || member->second != entry)
    return peer->send(errorFrame("Rejoins d'abord la salle " + a.roomCode + "."));
  if (entry->members.at(peer.get()).key != sessionKey(a.sessionId))
    return peer->send(errorFrame("Cette session n'est pas celle qui a rejoint la salle."));
  const auto now = clockNow();
  // A flag that falls in the same instant as the move wins over it.
  if (entry->room.expire(now)) changed(*entry, now);
  const auto& key = entry->members.at(peer.get()).key;
  Refusal refusal;
  switch (a.kind) {
    case RoomAction::Kind::Move:
      refusal = entry->room.move(key, a.uci, now);
      break;
    case RoomAction::Kind::Resign:
      refusal = entry->room.resign(key, now);
      break;
    case RoomAction::Kind::Rematch:
      refusal = entry->room.voteRematch(key, makeGameId(), now);
      break;
  }
  // A refusal reaches only the asker and broadcasts nothing; a flag that fell just above was
  // already sent.
  if (refusal) return peer->send(errorFrame(*refusal));
  changed(*entry, now);
}

RoomHub::Entry* RoomHub::find(const std::string& code) {
  const auto it = rooms_.find(code);
  return it == rooms_.end() ? nullptr : it->second.get();
}

void RoomHub::refuseGone(RoomPeer& peer, const std::string& code) {
  peer.send(
      errorFrame("La salle " + code +
                 " n'existe pas ou a été fermée. Vérifie le code ou crée une nouvelle salle."));
  peer.close(kCloseNoRejoin, "salle introuvable");
}

void RoomHub::attach(const std::shared_ptr<RoomPeer>& peer, Entry& entry, std::string key) {
  const auto it = memberOf_.find(peer.get());
  // A connection is in at most one room, so moving it to another first detaches it, which may
  // start that room's idle timer.
  if (it != memberOf_.end() && it->second != &entry) detach(peer.get());
  entry.members[peer.get()] = {peer, std::move(key)};
  memberOf_[peer.get()] = &entry;
  entry.idle.cancel();
}

void RoomHub::detach(RoomPeer* peer) {
  const auto it = memberOf_.find(peer);
  if (it == memberOf_.end()) return;
  Entry& entry = *it->second;
  memberOf_.erase(it);
  entry.members.erase(peer);
  if (entry.members.empty()) armIdle(entry);
}

void RoomHub::leave(RoomPeer* peer) {
  detach(peer);
}

void RoomHub::changed(Entry& entry, Room::Time now) {
  if (journal_) journal_->save(entry.room.code(), dumpJson(roomSnapshot(entry.room, now)));
  broadcast(entry, now);
  armFlag(entry);
}

void RoomHub::broadcast(Entry& entry, Room::Time now) {
  // One serialisation; each seat's text only adds its own `yourColor` in front.
  const std::string body = dumpJson(roomState(entry.room, now));
  // Slots 0 and 1 hold the two colours' texts and slot 2 the spectators'; each is built on first
  // use.
  std::array<std::shared_ptr<const std::string>, 3> texts;
  for (const auto& [raw, member] : entry.members) {
    const auto peer = member.peer.lock();
    if (!peer) continue;
    const auto seat = entry.room.seatOf(member.key);
    auto& text = texts[seat ? static_cast<int>(*seat) : 2];
    // The body's leading brace is cut and replaced by one that opens with yourColor, so a body
    // {"a":1} becomes {"yourColor":"…","a":1}.
    if (!text)
      text = std::make_shared<const std::string>("{\"yourColor\":\"" + std::string(seatName(seat)) +
                                                 "\"," + body.substr(1));
    peer->send(text);
  }
}

void RoomHub::armFlag(Entry& entry) {
  const auto at = entry.room.flagAt();
  // With no flag time, because the game is not active or the clock is not running, any pending
  // wait is cancelled.
  if (!at) {
    entry.flag.cancel();
    return;
  }
  // Measured on the rooms' clock, which need not be the timer's.
  entry.flag.expires_after(*at - clockNow());
  // A flag time already past gives a non-positive wait, so the handler runs at once. It looks the
  // room up again by code because the room may have been dropped meanwhile.
  entry.flag.async_wait([this, code = entry.room.code()](boost::system::error_code ec) {
    if (ec) return;
    Entry* e = find(code);
    if (!e) return;
    const auto now = clockNow();
    // If the flag has not yet fallen by the rooms' clock, the wait is armed again from the fresh
    // flag time.
    if (e->room.expire(now))
      changed(*e, now);
    else
      armFlag(*e);
  });
}

void RoomHub::armIdle(Entry& entry) {
  // A room whose second seat was never taken is of no use to anyone once its creator left.
  const bool unjoined = !entry.room.player(Color::White) || !entry.room.player(Color::Black);
  // The shorter delay always applies to an unjoined room; for example, an unjoined drop of one
  // minute with an idle drop of ten gives one minute.
  entry.idle.expires_after(unjoined ? std::min(settings_.unjoinedDrop, settings_.idleDrop)
                                    : settings_.idleDrop);
  entry.idle.async_wait([this, code = entry.room.code()](boost::system::error_code ec) {
    if (ec) return;
    const auto it = rooms_.find(code);
    if (it == rooms_.end() || !it->second->members.empty()) return;
    drop(code);
  });
}

void RoomHub::drop(const std::string& code) {
  const auto it = rooms_.find(code);
  if (it == rooms_.end()) return;
  if (journal_) journal_->drop(code);
  // Only rooms created in this run carry an owner, so only they give their quota back.
  if (!it->second->ownerKey.empty()) quota_.closed(it->second->ownerKey, it->second->ownerAddress);
  rooms_.erase(it);
}

}  // namespace pf::server
