/*
 * Counts live rooms per session key and per address, and decides whether another may open. admit
 * reads both counts and applies judge, the rule itself. opened and closed must come in pairs with
 * the same key and address, so counts return to zero and their entries go.
 */
#include "rooms/room_quota.h"

namespace pf::server {

namespace {

// An unknown key is ignored, so an extra close cannot wrap the count; an entry reaching zero is
// erased, keeping only holders.
void release(std::unordered_map<std::string, std::size_t>& m, const std::string& k) {
  const auto it = m.find(k);
  if (it == m.end()) return;
  if (--it->second == 0) m.erase(it);
}

}  // namespace

std::size_t RoomQuota::count(const std::unordered_map<std::string, std::size_t>& m,
                             const std::string& k) {
  const auto it = m.find(k);
  return it == m.end() ? 0 : it->second;
}

Refusal RoomQuota::admit(const std::string& sessionKey, const std::string& address,
                         std::size_t liveRooms) const {
  return judge(limits_, count(bySession_, sessionKey), count(byAddress_, address), liveRooms);
}

Refusal RoomQuota::judge(const QuotaLimits& limits, std::size_t bySession, std::size_t held,
                         std::size_t liveRooms) {
  const std::string later =
      "réessaie quand l'une d'elles sera fermée (une salle se ferme "
      "quelques minutes après le départ de ses joueurs).";
  // Checked in order (session, address, table), and the first limit hit gives the message.
  if (bySession >= limits.perSession)
    return "Tu as déjà " + std::to_string(limits.perSession) + " salles ouvertes ; " + later;
  if (held >= limits.perAddress)
    return "Ton adresse a déjà " + std::to_string(limits.perAddress) + " salles ouvertes ; " +
           later;
  // With the defaults of 10000 rooms and 1000 reserved, an address already holding a room is
  // refused from 9000 live rooms, while one holding none is admitted up to 9999.
  if (liveRooms >= limits.maxRooms || (held > 0 && liveRooms + limits.reserved >= limits.maxRooms))
    return std::string(
        "Le serveur a atteint son nombre maximal de salles ; réessaie dans quelques minutes.");
  return std::nullopt;
}

void RoomQuota::opened(const std::string& sessionKey, const std::string& address) {
  ++bySession_[sessionKey];
  ++byAddress_[address];
}

void RoomQuota::closed(const std::string& sessionKey, const std::string& address) {
  release(bySession_, sessionKey);
  release(byAddress_, address);
}

}  // namespace pf::server
