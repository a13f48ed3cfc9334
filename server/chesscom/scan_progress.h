// Diagnoses under way, by installation and player, so the interface can show how far one has
// gone while its request runs (GET /api/chesscom/scan/progress/{username}).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pf::server {

class ScanProgressBoard {
  struct Entries;

 public:
  // One scan's line on the board, removed when the ticket goes (it may outlive the board).
  class Ticket {
   public:
    Ticket(std::shared_ptr<Entries> entries, std::string key);
    ~Ticket();
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    void analysing(int done, int total);
    // Takes the line off the board now (before the reply goes, so a poll that follows the reply
    // never sees the scan still running).
    void end();

   private:
    std::shared_ptr<Entries> entries_;
    std::string key_;
  };

  ScanProgressBoard();
  // `client` is the installation id (may be empty); `user` the checked name. A new scan of the
  // same player by the same installation takes the line over.
  std::shared_ptr<Ticket> start(const std::string& client, const std::string& user);
  // {"running": false} or {"running": true, "stage": "fetch"|"analyse", "gamesDone", "gamesTotal"}
  nlohmann::json read(const std::string& client, const std::string& user) const;

 private:
  struct Entry {
    const Ticket* owner = nullptr;
    bool analysing = false;
    int done = 0, total = 0;
  };
  struct Entries {
    std::mutex mutex;
    std::map<std::string, Entry> map;
  };
  std::shared_ptr<Entries> entries_;
};

// The installation id of a request: the X-PF-Client header when it is 1..64 letters or digits.
std::string clientIdOf(std::string_view header);

}  // namespace pf::server
