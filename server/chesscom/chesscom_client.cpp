/*
 * Fetches one Chess.com player's data through HTTP requests made one after another, all sharing a
 * Session that holds the settings, a stop flag and the overall deadline. fetch asks for the
 * profile first, then the stats and the archive list, where a not-found reply is tolerated. It
 * then reads months from newest to oldest until it has enough games or has reached the month
 * limit, and finally sorts the games by end time and trims the surplus. Every request goes through
 * get, which turns transport and status problems into ChessComFailure kinds. fetchChessComPlayer
 * wraps fetch and turns a shape error from the readers into BadReply, and failureStatus and
 * failureMessage turn a failure into the client's HTTP status and French text.
 */
#include "chesscom/chesscom_client.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "net/http_fetch.h"

namespace pf::server {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = ChessComFailure::Kind;

// Holds references only, so it must not outlive the settings and the stop flag given to
// fetchChessComPlayer.
struct Session {
  const ChessComSettings& settings;
  const std::atomic<bool>& stop;
  Clock::time_point deadline;
};

// The body of a 200 reply, or why there is none. A 404 is reported as NotFound.
std::variant<std::string, ChessComFailure> get(const Session& s, const std::string& path) {
  // The time left before the deadline. Zero or less means no request is made at all.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline - Clock::now());
  if (left.count() <= 0) return ChessComFailure{Kind::Timeout};
  FetchRequest req;
  req.url = s.settings.apiBase + path;
  req.userAgent = s.settings.userAgent;
  req.headers = {"Accept: application/json"};
  // Each request gets the smaller of the time left and the per-request limit. For example, with 10
  // s left and a 15 s limit, the request gets 10 s.
  req.timeout = std::min(left, s.settings.requestTimeout);
  req.maxBytes = s.settings.replyBytes;
  // The stop flag lets httpFetch end early. That outcome is returned as Stopped without a log
  // line.
  req.abort = &s.stop;
  auto r = httpFetch(req);
  switch (r.kind) {
    case FetchResult::Kind::Reply:
      break;
    case FetchResult::Kind::Timeout:
      std::cerr << "Chess.com : délai dépassé pour " << req.url << std::endl;
      return ChessComFailure{Kind::Timeout};
    case FetchResult::Kind::Aborted:
      return ChessComFailure{Kind::Stopped};
    case FetchResult::Kind::TooLarge:
      std::cerr << "Chess.com : réponse trop grande pour " << req.url << std::endl;
      return ChessComFailure{Kind::BadReply};
    case FetchResult::Kind::Truncated:
      std::cerr << "Chess.com : réponse coupée pour " << req.url << std::endl;
      return ChessComFailure{Kind::BadReply};
    case FetchResult::Kind::Network:
      std::cerr << "Chess.com injoignable (" << req.url << ") : " << r.error << std::endl;
      return ChessComFailure{Kind::Unreachable};
  }
  if (r.status == 200) return std::move(r.body);
  // A 410 is treated the same as a 404.
  if (r.status == 404 || r.status == 410) return ChessComFailure{Kind::NotFound, r.status};
  if (r.status == 429) return ChessComFailure{Kind::RateLimited, r.status};
  std::cerr << "Chess.com : statut " << r.status << " pour " << req.url << std::endl;
  return ChessComFailure{Kind::BadReply, r.status};
}

std::string monthPath(const std::string& user, const ArchiveMonth& m) {
  char buf[16];
  // The fields are zero-padded: year 7 and month 3 give "/0007/03".
  std::snprintf(buf, sizeof buf, "/%04d/%02d", m.year, m.month);
  return "/player/" + user + "/games" + buf;
}

ChessComResult fetch(const Session& s, const std::string& user) {
  auto data = std::make_shared<ChessComData>();
  const std::string base = "/player/" + user;

  auto player = get(s, base);
  // Any profile failure, NotFound included, ends the fetch. This is how an unknown player comes
  // back as NotFound.
  if (auto* f = std::get_if<ChessComFailure>(&player)) return *f;
  data->player = readPlayer(std::get<std::string>(player), user);

  // A player who never played a rated game may have no stats at all.
  auto stats = get(s, base + "/stats");
  if (auto* f = std::get_if<ChessComFailure>(&stats)) {
    if (f->kind != Kind::NotFound) return *f;
  } else {
    data->ratings = readStats(std::get<std::string>(stats));
  }

  auto archives = get(s, base + "/games/archives");
  std::vector<ArchiveMonth> months;
  if (auto* f = std::get_if<ChessComFailure>(&archives)) {
    if (f->kind != Kind::NotFound) return *f;
  } else {
    months = readArchives(std::get<std::string>(archives));
  }
  // Sorts newest first, by year descending and then month descending. After sorting, duplicates
  // sit side by side, so unique removes them.
  std::sort(months.begin(), months.end(), [](const auto& a, const auto& b) {
    return a.year != b.year ? a.year > b.year : a.month > b.month;
  });
  months.erase(std::unique(months.begin(), months.end()), months.end());

  int read = 0;
  for (const auto& m : months) {
    // Stops once enough games are gathered or maxMonths months have been requested. A month that
    // comes back NotFound still counts, because read is incremented before the request.
    if (data->games.size() >= s.settings.wantedGames || read == s.settings.maxMonths) break;
    ++read;
    auto month = get(s, monthPath(user, m));
    if (auto* f = std::get_if<ChessComFailure>(&month)) {
      if (f->kind == Kind::NotFound) continue;
      return *f;
    }
    for (const auto& g : readMonth(std::get<std::string>(month))) {
      // toChessComGame drops games that are not standard chess, that have no PGN, or where the
      // player is neither side.
      if (g.pgn.size() > s.settings.pgnBytes) continue;  // no real game is that long
      if (auto game = toChessComGame(g, user)) data->games.push_back(std::move(*game));
    }
  }
  // Sorts by end time, newest first; stable_sort keeps the reading order for ties. The resize is
  // needed because the last month read can add more games than wanted.
  std::stable_sort(data->games.begin(), data->games.end(),
                   [](const auto& a, const auto& b) { return a.endTime > b.endTime; });
  if (data->games.size() > s.settings.wantedGames) data->games.resize(s.settings.wantedGames);
  return std::shared_ptr<const ChessComData>(std::move(data));
}

}  // namespace

ChessComResult fetchChessComPlayer(const ChessComSettings& settings, const std::string& user,
                                   const std::atomic<bool>& stop, Clock::time_point deadline) {
  const Session s{settings, stop, deadline};
  try {
    return fetch(s, user);
  } catch (const UpstreamShapeError&) {
    std::cerr << "Chess.com : réponse illisible pour " << user << std::endl;
    return ChessComFailure{Kind::BadReply};
  }
}

std::size_t footprint(const ChessComData& data) {
  // A rough estimate: the struct sizes plus the lengths of the strings, plus a flat 256 bytes.
  std::size_t bytes = sizeof data + data.player.username.size() + 256;
  for (const auto& g : data.games)
    bytes += sizeof g + g.id.size() + g.pgn.size() + g.white.size() + g.black.size() +
             g.timeClass.size() + g.timeControl.size() + g.resultText.size();
  return bytes;
}

int failureStatus(const ChessComFailure& f) {
  // RateLimited, Stopped and Busy give 503, Timeout gives 504, and Unreachable and BadReply give
  // 502. The trailing return covers a value outside the enum.
  switch (f.kind) {
    case Kind::NotFound:
      return 404;
    case Kind::RateLimited:
    case Kind::Stopped:
    case Kind::Busy:
      return 503;
    case Kind::Timeout:
      return 504;
    case Kind::Unreachable:
    case Kind::BadReply:
      return 502;
  }
  return 502;
}

std::string failureMessage(const ChessComFailure& f, const std::string& shownName) {
  switch (f.kind) {
    case Kind::NotFound:
      return "Profil Chess.com \"" + shownName + "\" introuvable.";
    case Kind::RateLimited:
      return "Chess.com limite les demandes pour le moment (trop de requêtes). Réessaie dans une "
             "minute.";
    case Kind::Timeout:
      return "Chess.com ne répond pas (délai dépassé). Réessaie dans un moment.";
    case Kind::Unreachable:
      return "Chess.com est injoignable depuis le serveur. Réessaie plus tard.";
    case Kind::BadReply:
      // The upstream status appears in the message only when it is nonzero; failures that never
      // got a reply leave it at 0.
      return f.upstreamStatus ? "Réponse inattendue de Chess.com (statut " +
                                    std::to_string(f.upstreamStatus) + "). Réessaie plus tard."
                              : "Réponse inattendue de Chess.com. Réessaie plus tard.";
    case Kind::Stopped:
      return "Le serveur s'arrête : requête Chess.com interrompue.";
    case Kind::Busy:
      return "Serveur occupé, réessaie dans un instant.";
  }
  return "Erreur Chess.com.";
}

}  // namespace pf::server
