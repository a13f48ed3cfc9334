/*
 * Keeps one progress line per installation-and-player key in a map that the board and every ticket
 * share under one mutex. start writes a line owned by a new ticket, the ticket updates or removes
 * that line only while it still owns it, and read turns the line into JSON. A newer start for the
 * same key replaces the owner, so the older ticket's later updates and its removal do nothing to
 * the newer scan.
 */
#include "chesscom/scan_progress.h"

namespace pf::server {

namespace {

std::string keyOf(const std::string& client, const std::string& user) {
  // With an empty client id the key is just "/" followed by the name.
  return client + "/" + user;
}

}  // namespace

std::string clientIdOf(std::string_view header) {
  // A length of 0 or over 64, or any character outside ASCII letters and digits, gives the empty
  // id, the same as sending no header.
  if (header.empty() || header.size() > 64) return {};
  for (const char c : header)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  return std::string(header);
}

ScanProgressBoard::Ticket::Ticket(std::shared_ptr<Entries> entries, std::string key)
    : entries_(std::move(entries)), key_(std::move(key)) {}

ScanProgressBoard::Ticket::~Ticket() {
  end();
}

void ScanProgressBoard::Ticket::end() {
  std::lock_guard lock(entries_->mutex);
  const auto it = entries_->map.find(key_);
  // The owner check keeps an old ticket from erasing a line that a newer scan has taken over; the
  // destructor's second call to end finds no line of its own and does nothing.
  if (it != entries_->map.end() && it->second.owner == this) entries_->map.erase(it);
}

void ScanProgressBoard::Ticket::analysing(int done, int total) {
  std::lock_guard lock(entries_->mutex);
  const auto it = entries_->map.find(key_);
  if (it == entries_->map.end() || it->second.owner != this) return;
  it->second.analysing = true;
  it->second.done = done;
  it->second.total = total;
}

ScanProgressBoard::ScanProgressBoard() : entries_(std::make_shared<Entries>()) {}

std::shared_ptr<ScanProgressBoard::Ticket> ScanProgressBoard::start(const std::string& client,
                                                                    const std::string& user) {
  // The ticket holds its own reference to the shared entries, which is what lets it outlive the
  // board.
  auto ticket = std::make_shared<Ticket>(entries_, keyOf(client, user));
  std::lock_guard lock(entries_->mutex);
  entries_->map[keyOf(client, user)] = {ticket.get(), false, 0, 0};
  return ticket;
}

nlohmann::json ScanProgressBoard::read(const std::string& client, const std::string& user) const {
  std::lock_guard lock(entries_->mutex);
  const auto it = entries_->map.find(keyOf(client, user));
  if (it == entries_->map.end()) return {{"running", false}};
  const auto& e = it->second;
  return {{"running", true},
          {"stage", e.analysing ? "analyse" : "fetch"},
          {"gamesDone", e.done},
          {"gamesTotal", e.total}};
}

}  // namespace pf::server
