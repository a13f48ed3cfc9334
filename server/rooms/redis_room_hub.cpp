/*
 * Runs game rooms shared between server processes through Redis. Each room is a hash holding a
 * revision, a wall-stamped JSON snapshot, its owner key and address, and each written change is
 * published on the room's channel. transact reads rev and snapshot, rebuilds the Room, applies the
 * change locally and has the change script write it against that rev, retrying when it answers 0.
 * Each process keeps a Local for every room it has connections in: the latest snapshot and rev,
 * the subscription state, the members with the last revision each received, and a flag timer.
 */
#include "rooms/redis_room_hub.h"

#include <hiredis/hiredis.h>

#include <array>
#include <chrono>
#include <iostream>
#include <stdexcept>

#include "rooms/overloaded.h"
#include "rooms/redis_scripts.h"
#include "rooms/room_json.h"
#include "rooms/room_quota.h"
#include "rooms/secure_random.h"

namespace pf::server {

using chess::Color;
using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Sent whenever Redis is down, a command fails or retries run out.
constexpr const char* kUnavailable = "Salles momentanément indisponibles, reconnexion…";

// The replace handler substitutes invalid UTF-8 in player text instead of throwing from dump.
std::string dumpJson(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string roomKey(const std::string& code) {
  return "pf:room:" + code;
}
std::string channelOf(const std::string& code) {
  return "pf:ch:" + code;
}

// Snapshots carry wall time because steady_clock instants mean nothing in another process.
long long wallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Empty for nil, integer, error or missing replies, so an absent rev parses to 0 through atoll.
std::string text(const redisReply* r) {
  return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)
             ? std::string(r->str, r->len)
             : std::string();
}

// The snapshot of `room` with its clocks read at `now`, stamped with the wall time they were
// read at, so another process can charge the running side for what passed since.
std::string stamped(const Room& room, Room::Time now, long long wall) {
  json snap = roomSnapshot(room, now);
  snap["at"] = wall;
  return dumpJson(snap);
}

// The room of a stamped snapshot, its clock running from `now` when the game is on.
std::optional<Room> loadRoom(const std::string& text, long long wall, Room::Time now,
                             GameClock::Duration secondLength) {
  json snap = json::parse(text, nullptr, false);
  if (!snap.is_object()) return std::nullopt;
  try {
    if (snap.at("status") == "active") {
      // An even move count means White to move. Only that side's stored time is reduced by the
      // wall time since the stamp, clamped at 0: whiteMs 60000 stamped at T and read at T+5000
      // gives 55000. A missing "at" charges nothing.
      const bool whiteToMove = snap.at("movesUci").size() % 2 == 0;
      auto& left = snap[whiteToMove ? "whiteMs" : "blackMs"];
      left = std::max<long long>(0, left.get<long long>() - (wall - snap.value("at", wall)));
    }
  } catch (const json::exception&) {
    return std::nullopt;
  }
  auto room = readSnapshot(snap, secondLength);
  if (room) room->resume(now);
  return room;
}

// Empty when seats, the seat or its key is missing; an empty key marks a free seat.
std::string seatKey(const json& snap, const char* color) {
  const auto& seats = snap.value("seats", json::object());
  const auto it = seats.find(color);
  return it != seats.end() && it->is_object() ? it->value("key", std::string()) : std::string();
}

}  // namespace

// Handlers are installed before either connection starts, and checkRedis failing stops
// construction entirely.
RedisRoomHub::RedisRoomHub(boost::asio::any_io_executor executor, RoomSettings settings,
                           RedisEndpoint endpoint)
    : executor_(std::move(executor)),
      settings_(std::move(settings)),
      touch_(executor_),
      commands_(executor_, endpoint, [this](bool up) { commandsUp(up); }),
      pubsub_(executor_, endpoint, [this](bool up) { pubsubUp(up); }) {
  if (auto failure = checkRedis(endpoint))
    throw std::runtime_error(*failure + " Le serveur ne démarre pas sans les salles partagées.");
  pubsub_.onMessage([this](const std::string& channel, const std::string& payload,
                           bool subscribed) { onMessage(channel, payload, subscribed); });
  commands_.start();
  pubsub_.start();
  armTouch();
}

// Only raises stopping_; every pending callback tests it first and returns early.
RedisRoomHub::~RedisRoomHub() {
  stopping_ = true;
}

bool RedisRoomHub::ready() const {
  return commands_.up() && pubsub_.up();
}

void RedisRoomHub::unavailable(RoomPeer& peer) {
  peer.send(errorFrame(kUnavailable));
}

void RedisRoomHub::refuseGone(RoomPeer& peer, const std::string& code) {
  peer.send(
      errorFrame("La salle " + code +
                 " n'existe pas ou a été fermée. Vérifie le code ou crée une nouvelle salle."));
  peer.close(kCloseNoRejoin, "salle introuvable");
}

// An unreadable snapshot or any empty seat uses the shorter of the unjoined and idle drops. The
// result is at least 1, so Redis never gets a zero TTL.
long long RedisRoomHub::ttlOf(const Local& local) const {
  const json snap = json::parse(local.snap, nullptr, false);
  const bool unjoined =
      !snap.is_object() || seatKey(snap, "white").empty() || seatKey(snap, "black").empty();
  const auto ttl =
      unjoined ? std::min(settings_.unjoinedDrop, settings_.idleDrop) : settings_.idleDrop;
  return std::max<long long>(1, ttl.count());
}

void RedisRoomHub::handle(const std::shared_ptr<RoomPeer>& peer, ClientMessage message) {
  std::visit(Overloaded{
                 [&](CreateRoom& m) { create(peer, std::move(m)); },
                 [&](JoinRoom& m) { join(peer, std::move(m)); },
                 [&](RoomAction& m) { act(peer, m); },
                 [&](Ping& m) {
                   peer->send(std::make_shared<const std::string>(
                       dumpJson({{"type", "pong"}, {"ts", m.ts}})));
                 },
             },
             message);
}

// Creates the Local on first use. Every path that may have created one ends in release, which
// drops it once unused.
RedisRoomHub::Local& RedisRoomHub::local(const std::string& code) {
  auto& slot = locals_[code];
  if (!slot) slot = std::make_unique<Local>(executor_);
  return *slot;
}

// Runs `then(true)` at once when already subscribed. Otherwise it queues `then`, and only the
// first waiter sends SUBSCRIBE; onMessage runs all waiters on the confirmation. When Redis is
// down, then(false) runs without creating a Local.
void RedisRoomHub::withChannel(const std::string& code, std::function<void(bool)> then) {
  if (!ready()) return then(false);
  Local& l = local(code);
  if (l.subscribed) return then(true);
  l.waiting.push_back(std::move(then));
  if (l.waiting.size() == 1) pubsub_.subscribe(channelOf(code));
}

// Keeps the Local while any member or waiter remains. touch runs before the erase because it reads
// the Local's snapshot and owner.
void RedisRoomHub::release(const std::string& code) {
  const auto it = locals_.find(code);
  if (it == locals_.end() || !it->second->members.empty() || !it->second->waiting.empty()) return;
  touch({code});  // the drop countdown starts now
  pubsub_.unsubscribe(channelOf(code));
  it->second->flag.cancel();
  locals_.erase(it);
}

// A connection belongs to at most one room, so moving it first removes it from the previous room,
// which may release that room. Re-attaching keeps the member's revision so states it already has
// are not sent again.
void RedisRoomHub::attach(const std::shared_ptr<RoomPeer>& peer, const std::string& code,
                          std::string key) {
  const auto it = memberOf_.find(peer.get());
  if (it != memberOf_.end() && it->second != code) {
    const std::string previous = it->second;
    locals_.at(previous)->members.erase(peer.get());
    memberOf_.erase(it);
    release(previous);
  }
  auto& members = local(code).members;
  const auto existing = members.find(peer.get());
  const long long rev = existing == members.end() ? 0 : existing->second.rev;
  members[peer.get()] = {peer, std::move(key), rev};
  memberOf_[peer.get()] = code;
}

// Older or equal revisions are ignored, so late replies or publishes cannot roll the snapshot
// back. Each accepted one re-arms the flag timer.
void RedisRoomHub::remember(Local& l, const std::string& code, long long rev,
                            const std::string& snap) {
  if (rev <= l.rev) return;
  l.rev = rev;
  l.snap = snap;
  armFlag(code, l);
}

void RedisRoomHub::create(const std::shared_ptr<RoomPeer>& peer, CreateRoom m, int attempt) {
  // Codes are drawn here and made unique by the create script.
  const auto code = makeRoomCode([](const std::string&) { return false; });
  withChannel(code, [this, peer, m = std::move(m), attempt, code](bool ok) mutable {
    if (stopping_) return;
    if (!ok) {
      unavailable(*peer);
      return release(code);
    }
    const auto key = sessionKey(m.who.sessionId);
    const auto now = SteadyClock::now();
    const auto wall = wallMs();
    Room room(code, makeGameId(), m.control, settings_.secondLength);
    const Color color =
        m.preferredColor ? *m.preferredColor : (coinFlip() ? Color::White : Color::Black);
    room.seat(color, {key, m.who.playerName, m.who.profile});
    const std::string snap = stamped(room, now, wall);
    const std::string body = dumpJson(roomState(room, now));
    // A new room has one seated player, so it starts with the unjoined TTL.
    const auto ttl = std::min(settings_.unjoinedDrop, settings_.idleDrop).count();
    const auto reserved =
        static_cast<std::size_t>(static_cast<double>(settings_.maxRooms) * settings_.reservedShare);
    // Four keys: the room hash, the room set, and the per-session and per-address ownership sets.
    // The limits and the reserved share of maxRooms let the script decide the quota in the same
    // step.
    commands_.command(
        {"EVAL", redis_scripts::kCreate, "4", roomKey(code), "pf:rooms", "pf:own:s:" + key,
         "pf:own:a:" + peer->address(), std::to_string(wall), std::to_string(ttl),
         std::to_string(settings_.roomsPerSession), std::to_string(settings_.roomsPerAddress),
         std::to_string(settings_.maxRooms), std::to_string(reserved), snap, key, peer->address(),
         code},
        [this, peer, m = std::move(m), attempt, code, key, snap, body,
         color](const redisReply* r) mutable {
          if (stopping_) return;
          // Non-integer elements read as -1.
          const auto number = [r](std::size_t i) {
            return r->element[i]->type == REDIS_REPLY_INTEGER ? r->element[i]->integer : -1;
          };
          if (!r || r->type != REDIS_REPLY_ARRAY || r->elements < 1) {
            if (r && r->type == REDIS_REPLY_ERROR)
              std::cerr << "Redis (création de salle) : " << text(r) << std::endl;
            unavailable(*peer);
            return release(code);
          }
          // Verdict 0 means the code already exists, and up to 21 codes are tried in all. Verdict
          // 2 with three counts is a quota refusal, which RoomQuota::judge turns into a reason.
          // Any other verdict counts as created.
          const auto verdict = number(0);
          if (verdict == 0) {  // the code is taken: draw another
            release(code);
            if (attempt < 20) return create(peer, std::move(m), attempt + 1);
            return unavailable(*peer);
          }
          if (verdict == 2 && r->elements == 4) {
            release(code);
            const QuotaLimits limits{
                settings_.maxRooms, settings_.roomsPerSession, settings_.roomsPerAddress,
                static_cast<std::size_t>(static_cast<double>(settings_.maxRooms) *
                                         settings_.reservedShare)};
            const auto refusal = RoomQuota::judge(limits, static_cast<std::size_t>(number(1)),
                                                  static_cast<std::size_t>(number(2)),
                                                  static_cast<std::size_t>(number(3)));
            return peer->send(errorFrame(refusal.value_or(kUnavailable)));
          }
          Local& l = local(code);
          l.owner = key;
          l.addr = peer->address();
          // Revision 1 is the creating write; marking the creator at 1 keeps a later deliver of it
          // from resending this state.
          remember(l, code, 1, snap);
          attach(peer, code, key);
          l.members[peer.get()].rev = 1;
          // Splices yourColor into the state object by replacing its opening brace, which needs
          // `body` to be a JSON object.
          peer->send(std::make_shared<const std::string>(
              "{\"yourColor\":\"" + std::string(seatName(color)) + "\"," + body.substr(1)));
        });
  });
}

void RedisRoomHub::join(const std::shared_ptr<RoomPeer>& peer, JoinRoom m) {
  const std::string code = m.roomCode;
  withChannel(code, [this, peer, m = std::move(m), code](bool ok) mutable {
    if (stopping_) return;
    if (!ok) {
      unavailable(*peer);
      return release(code);
    }
    auto key = sessionKey(m.who.sessionId);
    Player player{key, m.who.playerName, m.who.profile};
    transact(
        code,
        [player](Room& room, Room::Time now) {
          // expire runs first so a fallen flag is recorded. The room is written when the flag fell
          // or join moved someone into a seat.
          const bool flagged = room.expire(now);
          bool moved = false;
          room.join(player, now, moved);
          return std::pair<bool, Refusal>(flagged || moved, std::nullopt);
        },
        [this, peer, code, key](Outcome o) {
          if (o.kind != Outcome::Kind::Done) {
            o.kind == Outcome::Kind::Gone ? refuseGone(*peer, code) : unavailable(*peer);
            return release(code);
          }
          attach(peer, code, key);
          Local& l = local(code);
          remember(l, code, o.rev, o.snap);
          auto& member = l.members[peer.get()];
          // Skips the direct reply when this socket already received this or a newer revision
          // through the channel.
          if (member.rev >= o.rev) return;
          member.rev = o.rev;
          const auto seat = o.room->seatOf(key);
          const std::string body = dumpJson(roomState(*o.room, o.now));
          peer->send(std::make_shared<const std::string>(
              "{\"yourColor\":\"" + std::string(seatName(seat)) + "\"," + body.substr(1)));
        });
  });
}

// Accepted only from a connection attached to this room whose attach key equals the key of the
// message's sessionId.
void RedisRoomHub::act(const std::shared_ptr<RoomPeer>& peer, const RoomAction& a) {
  const auto it = memberOf_.find(peer.get());
  if (it == memberOf_.end() || it->second != a.roomCode)
    return peer->send(errorFrame("Rejoins d'abord la salle " + a.roomCode + "."));
  const auto& key = locals_.at(a.roomCode)->members.at(peer.get()).key;
  if (key != sessionKey(a.sessionId))
    return peer->send(errorFrame("Cette session n'est pas celle qui a rejoint la salle."));
  if (!ready()) return unavailable(*peer);
  transact(
      a.roomCode,
      [key, kind = a.kind, uci = a.uci](Room& room, Room::Time now) {
        // A flag that falls in the same instant as the move wins over it.
        const bool flagged = room.expire(now);
        Refusal refusal;
        switch (kind) {
          case RoomAction::Kind::Move:
            refusal = room.move(key, uci, now);
            break;
          case RoomAction::Kind::Resign:
            refusal = room.resign(key, now);
            break;
          case RoomAction::Kind::Rematch:
            refusal = room.voteRematch(key, makeGameId(), now);
            break;
        }
        // Written when the flag fell or the action was accepted. A refused action alone writes
        // nothing, and its refusal is still reported.
        return std::pair<bool, Refusal>(flagged || !refusal, refusal);
      },
      [this, peer, code = a.roomCode](Outcome o) {
        if (o.kind == Outcome::Kind::Gone) return refuseGone(*peer, code);
        if (o.kind == Outcome::Kind::Unavailable) return unavailable(*peer);
        if (o.refusal) peer->send(errorFrame(*o.refusal));
        // The new state reaches every connection, this one included, through the channel.
      });
}

// An unchanged room finishes with the stored rev and snapshot. A changed one goes through kChange,
// which gets the rev read here along with the new snapshot, channel and body. A malformed read
// reply finishes with a default Outcome, a missing hash or unreadable snapshot with Gone.
void RedisRoomHub::transact(const std::string& code, Change change,
                            std::function<void(Outcome)> done, int attempt) {
  commands_.command(
      {"HMGET", roomKey(code), "rev", "snap", "owner", "addr"},
      [this, code, change = std::move(change), done = std::move(done),
       attempt](const redisReply* r) mutable {
        if (stopping_) return;
        Outcome out;
        if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 4) return done(out);
        if (r->element[0]->type == REDIS_REPLY_NIL) {
          out.kind = Outcome::Kind::Gone;
          return done(out);
        }
        const long long rev = std::atoll(text(r->element[0]).c_str());
        const std::string stored = text(r->element[1]);
        // Fills owner and address once for a Local that lacks them, as after a join; touch and
        // restore skip Locals without an owner.
        if (const auto it = locals_.find(code); it != locals_.end() && it->second->owner.empty()) {
          it->second->owner = text(r->element[2]);
          it->second->addr = text(r->element[3]);
        }
        const auto now = SteadyClock::now();
        const auto wall = wallMs();
        out.room = loadRoom(stored, wall, now, settings_.secondLength);
        if (!out.room) {
          out.kind = Outcome::Kind::Gone;
          return done(out);
        }
        out.now = now;
        const auto [changed, refusal] = change(*out.room, now);
        out.kind = Outcome::Kind::Done;
        out.refusal = refusal;
        out.rev = rev;
        out.snap = stored;
        if (!changed) return done(out);
        // Stamped with this wall time so the next reader can charge the running side.
        std::string snap = stamped(*out.room, now, wall);
        std::string body = dumpJson(roomState(*out.room, now));
        commands_.command(
            {"EVAL", redis_scripts::kChange, "1", roomKey(code), std::to_string(rev), snap,
             channelOf(code), body},
            [this, code, change = std::move(change), done = std::move(done), attempt,
             out = std::move(out), snap](const redisReply* written) mutable {
              if (stopping_) return;
              if (!written || written->type != REDIS_REPLY_INTEGER) {
                if (written && written->type == REDIS_REPLY_ERROR)
                  std::cerr << "Redis (salle " << code << ") : " << text(written) << std::endl;
                out.kind = Outcome::Kind::Unavailable;
                return done(std::move(out));
              }
              // A retry replays the whole read-change-write on fresh state, up to 50 times; a
              // negative answer means the room is gone.
              if (written->integer == 0) {  // another process changed the room first: again
                if (attempt < 50)
                  return transact(code, std::move(change), std::move(done), attempt + 1);
                out.kind = Outcome::Kind::Unavailable;
                return done(std::move(out));
              }
              if (written->integer < 0) {
                out.kind = Outcome::Kind::Gone;
                return done(std::move(out));
              }
              // out.room already holds the changed room; rev and snap now describe the write.
              out.rev = written->integer;
              out.snap = std::move(snap);
              done(std::move(out));
            });
      });
}

void RedisRoomHub::onMessage(const std::string& channel, const std::string& payload,
                             bool subscribed) {
  // A confirmation with queued waiters answers them. One with no waiters follows a resubscribe
  // after a lost link, so resync picks up missed changes.
  if (stopping_ || channel.rfind("pf:ch:", 0) != 0) return;
  const std::string code = channel.substr(6);
  const auto it = locals_.find(code);
  if (it == locals_.end()) return;
  if (subscribed) {
    Local& l = *it->second;
    const bool resubscribed = l.waiting.empty();
    l.subscribed = true;
    auto waiting = std::move(l.waiting);
    for (auto& then : waiting) then(true);
    // After a lost link: what changed while nobody listened.
    if (resubscribed) resync(code);
    return;
  }
  // The payload is "rev\nsnapshot\nbody", and a missing newline drops it. A compact JSON dump
  // holds no raw newline, so the split is unambiguous.
  const auto first = payload.find('\n');
  const auto second = first == std::string::npos ? first : payload.find('\n', first + 1);
  if (second == std::string::npos) return;
  deliver(code, std::atoll(payload.substr(0, first).c_str()),
          payload.substr(first + 1, second - first - 1), payload.substr(second + 1));
}

void RedisRoomHub::deliver(const std::string& code, long long rev, const std::string& snapText,
                           const std::string& body) {
  const auto it = locals_.find(code);
  if (it == locals_.end()) return;
  Local& l = *it->second;
  remember(l, code, rev, snapText);
  const json snap = json::parse(snapText, nullptr, false);
  if (!snap.is_object()) return;
  // One frame is built per seat and shared by every socket in it. Slots are indexed by the
  // colour's integer value, with slot 2 for sockets holding no seat.
  const std::array<std::string, 2> keys = {seatKey(snap, "white"), seatKey(snap, "black")};
  std::array<std::shared_ptr<const std::string>, 3> texts;
  for (auto& [raw, member] : l.members) {
    if (member.rev >= rev) continue;  // each socket gets a revision once, in order
    const auto peer = member.peer.lock();
    if (!peer) continue;
    member.rev = rev;
    std::optional<Color> seat;
    if (!member.key.empty() && member.key == keys[0]) seat = Color::White;
    if (!member.key.empty() && member.key == keys[1]) seat = Color::Black;
    auto& frame = texts[seat ? static_cast<int>(*seat) : 2];
    if (!frame)
      frame = std::make_shared<const std::string>(
          "{\"yourColor\":\"" + std::string(seatName(seat)) + "\"," + body.substr(1));
    peer->send(frame);
  }
}

// When Redis holds no newer revision, this only re-arms the flag. Otherwise it rebuilds the state
// and delivers it as if it had been published.
void RedisRoomHub::resync(const std::string& code) {
  commands_.command({"HMGET", roomKey(code), "rev", "snap"}, [this, code](const redisReply* r) {
    if (stopping_ || !r || r->type != REDIS_REPLY_ARRAY || r->elements != 2 ||
        r->element[0]->type == REDIS_REPLY_NIL)
      return;
    const auto it = locals_.find(code);
    if (it == locals_.end()) return;
    const long long rev = std::atoll(text(r->element[0]).c_str());
    const std::string snap = text(r->element[1]);
    if (rev <= it->second->rev) {
      armFlag(code, *it->second);
      return;
    }
    const auto now = SteadyClock::now();
    const auto room = loadRoom(snap, wallMs(), now, settings_.secondLength);
    if (room) deliver(code, rev, snap, dumpJson(roomState(*room, now)));
  });
}

// The flag instant comes from the cached snapshot; a halted clock or unreadable snapshot cancels
// the timer. When the timer fires, expire goes through transact, and its publish carries the
// result to every process.
void RedisRoomHub::armFlag(const std::string& code, Local& l) {
  const auto at = [&]() -> std::optional<Room::Time> {
    const auto room = loadRoom(l.snap, wallMs(), SteadyClock::now(), settings_.secondLength);
    return room ? room->flagAt() : std::nullopt;
  }();
  if (!at) {
    l.flag.cancel();
    return;
  }
  l.flag.expires_at(*at);
  l.flag.async_wait([this, code](boost::system::error_code ec) {
    if (ec || stopping_) return;
    // Another process may have moved first, so the flag is tested against the stored room.
    transact(
        code,
        [](Room& room, Room::Time now) {
          return std::pair<bool, Refusal>(room.expire(now), std::nullopt);
        },
        [this, code](Outcome o) {
          const auto it = locals_.find(code);
          if (it == locals_.end()) return;
          auto& flag = it->second->flag;
          const auto again = [this, code](boost::system::error_code error) {
            if (!error && !stopping_) resync(code);
          };
          if (o.kind == Outcome::Kind::Unavailable) {
            // Tried again once Redis answers (resync re-arms too).
            flag.expires_after(500ms);
            flag.async_wait(again);
            return;
          }
          if (o.kind == Outcome::Kind::Done && o.room && o.room->flagAt()) {
            // Not yet by this clock: wait for the stored time again.
            flag.expires_at(*o.room->flagAt());
            flag.async_wait(again);
          }
        });
  });
}

// One kTouch call covers many rooms: the wall time, then code, TTL, owner and address for each.
// Rooms without a snapshot or owner are skipped, and nothing is sent when none remain.
void RedisRoomHub::touch(const std::vector<std::string>& codes) {
  if (!commands_.up()) return;
  std::vector<std::string> args = {"EVAL", redis_scripts::kTouch, "0", std::to_string(wallMs())};
  for (const auto& code : codes) {
    const auto it = locals_.find(code);
    if (it == locals_.end() || it->second->snap.empty() || it->second->owner.empty()) continue;
    args.insert(args.end(),
                {code, std::to_string(ttlOf(*it->second)), it->second->owner, it->second->addr});
  }
  if (args.size() > 4) commands_.command(args, [](const redisReply*) {});
}

// Runs every quarter of the shorter drop, at least 20 ms, extending the rooms that have
// connections here.
void RedisRoomHub::armTouch() {
  const auto period = std::max<std::chrono::milliseconds>(
      20ms, std::min(settings_.unjoinedDrop, settings_.idleDrop) / 4);
  touch_.expires_after(period);
  touch_.async_wait([this](boost::system::error_code ec) {
    if (ec || stopping_) return;
    std::vector<std::string> codes;
    for (const auto& [code, l] : locals_)
      if (!l->members.empty()) codes.push_back(code);
    touch(codes);
    armTouch();
  });
}

// The first up is the initial connect. Later ones write back each held room with kRestore and then
// resync to take any newer stored state.
void RedisRoomHub::commandsUp(bool up) {
  if (!up || stopping_) return;
  if (!everUp_) {
    everUp_ = true;
    return;
  }
  // Back after a loss: Redis may have restarted empty; write back what this process holds.
  const auto wall = wallMs();
  for (const auto& [code, l] : locals_) {
    if (l->snap.empty() || l->owner.empty()) continue;
    commands_.command(
        {"EVAL", redis_scripts::kRestore, "1", roomKey(code), std::to_string(wall),
         std::to_string(ttlOf(*l)), std::to_string(l->rev), l->snap, l->owner, l->addr, code},
        [this, code = code](const redisReply*) {
          if (!stopping_ && pubsub_.up()) resync(code);
        });
  }
}

// On up, subscribes each room not yet subscribed, and onMessage resyncs on the confirmation. On
// down, every room is marked unsubscribed and its waiters are collected to fail.
void RedisRoomHub::pubsubUp(bool up) {
  if (stopping_) return;
  std::vector<std::function<void(bool)>> failed;
  for (auto& [code, l] : locals_) {
    if (up) {
      if (!l->subscribed) pubsub_.subscribe(channelOf(code));
    } else {
      l->subscribed = false;
      for (auto& then : l->waiting) failed.push_back(std::move(then));
      l->waiting.clear();
    }
  }
  // Outside the loop: a failed wait may drop its room.
  for (auto& then : failed) then(false);
}

// Removes the connection from its room and releases the room when it was the last member.
void RedisRoomHub::leave(RoomPeer* peer) {
  const auto it = memberOf_.find(peer);
  if (it == memberOf_.end()) return;
  const std::string code = it->second;
  memberOf_.erase(it);
  if (const auto l = locals_.find(code); l != locals_.end()) l->second->members.erase(peer);
  release(code);
}

}  // namespace pf::server
