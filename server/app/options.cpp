/*
 * Turns the argument list into a CommandLine. Defaults are set first, then each option takes the
 * next argument as its value. Numbers go through an exact-parse helper and URLs are checked before
 * they are stored. The first bad or valueless option stops parsing with a French error, while
 * --help only sets a flag. usageText lists every option with its default.
 */
#include "app/options.h"

#include <charconv>
#include <thread>

#include "net/http_fetch.h"
#include "net/redis_link.h"
#include "rooms/state_dir.h"

namespace pf::server {

namespace {

// The whole text must be a decimal long: "12x", " 12" and values that overflow a long all give
// nothing. "-5" does parse, and the range checks in parseCommandLine reject it.
std::optional<long> number(const std::string& text) {
  long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string usageText() {
  // PAWNFORGE_UI_INSTALL_DIR is a string-literal macro, joined to the text around it at compile
  // time.
  return "Usage : pawnforge-server [options]\n"
         "  --port N          port d'écoute (4100 ; 0 = port libre)\n"
         "  --bind ADRESSE    adresse d'écoute (127.0.0.1 ; 0.0.0.0 = toutes les interfaces)\n"
         "  --ui DOSSIER      interface construite à servir (ui/dist du dossier de travail,\n"
         "                    sinon " PAWNFORGE_UI_INSTALL_DIR
         ")\n"
         "  --stockfish CHEMIN  moteur UCI (/usr/games/stockfish)\n"
         "  --engines N       nombre de moteurs (un par cœur)\n"
         "  --data DOSSIER    tables partagées (data/ du dépôt)\n"
         "  --seed N          graine des choix aléatoires du bot\n"
         "  --chesscom-api URL  API publique de Chess.com (https://api.chess.com/pub)\n"
         "  --coach-ollama URL  service Ollama du coach (sans lui : réponses sur faits vérifiés)\n"
         "  --coach-model NOM   modèle Ollama du coach (avec --coach-ollama)\n"
         "  --state DOSSIER   journal des salles en ligne\n"
         "                    ($XDG_STATE_HOME/pawnforge-server ou "
         "~/.local/state/pawnforge-server)\n"
         "  --redis URL       salles partagées entre plusieurs serveurs par Redis\n"
         "                    (redis://127.0.0.1:6379/0 ; remplace --state)\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  cl.config.engine.path = PAWNFORGE_STOCKFISH;
  // hardware_concurrency may report 0, so there is always at least one engine.
  cl.config.engines = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  cl.config.rooms.stateDir = defaultStateDir();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help takes no value and parsing goes on, so an error can still be set later; main prints the
    // help first anyway.
    if (a == "--help" || a == "-h") {
      cl.help = true;
      continue;
    }
    // Every other option needs a value, so an unknown or valueless option in last place stops
    // here.
    if (i + 1 >= args.size()) {
      cl.error = "Option inconnue ou sans valeur : " + a;
      return cl;
    }
    // The value is consumed even for an unknown option, so the error below can quote both words.
    const std::string& v = args[++i];
    const auto n = number(v);
    // A number out of range falls through to the final else: "--port 70000" gives "Option invalide
    // : --port 70000".
    if (a == "--port" && n && *n >= 0 && *n <= 65535) {
      cl.config.port = static_cast<unsigned short>(*n);
    } else if (a == "--engines" && n && *n >= 1 && *n <= 64) {
      cl.config.engines = static_cast<int>(*n);
    } else if (a == "--seed" && n && *n >= 0) {
      // Negative seeds are rejected; 0 is a valid seed, since the optional is set either way.
      cl.config.seed = static_cast<std::uint64_t>(*n);
    } else if (a == "--bind") {
      cl.config.bind = v;
    } else if (a == "--ui") {
      cl.config.uiDir = v;
      cl.uiGiven = true;
    } else if (a == "--stockfish") {
      cl.config.engine.path = v;
    } else if (a == "--data") {
      cl.config.dataDir = v;
    } else if ((a == "--chesscom-api" || a == "--coach-ollama") && isHttpUrl(v)) {
      (a == "--chesscom-api" ? cl.config.chesscom.apiBase : cl.config.coach.baseUrl) =
          trimTrailingSlashes(v);
    } else if (a == "--coach-model" && !v.empty()) {
      cl.config.coach.model = v;
    } else if (a == "--state" && !v.empty()) {
      cl.config.rooms.stateDir = v;
    } else if (a == "--redis") {
      // The URL is only checked here and is stored as written; Server parses it again. The state
      // folder stays set, but Server ignores it when a Redis URL is present.
      if (!parseRedisUrl(v)) {
        cl.error = "Adresse Redis invalide : " + v + " (attendu redis://hôte:port/base).";
        return cl;
      }
      cl.config.rooms.redisUrl = v;
    } else {
      cl.error = "Option invalide : " + a + " " + v;
      return cl;
    }
  }
  // Checked after the loop so option order does not matter: either both coach options are given or
  // neither is.
  if (cl.config.coach.baseUrl.empty() != cl.config.coach.model.empty())
    cl.error = "--coach-ollama et --coach-model vont ensemble.";
  return cl;
}

}  // namespace pf::server
