// Which question the player asked, read without a model from the keyword table in
// data/coach-intents.json, exactly as the interface's intent.ts reads it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/types.h"

namespace pf::server {

enum class CoachIntent { Best, LastMove, Threat, Plan, Better, Piece, Opening, Unknown };

// "best", "last_move", "threat", "plan", "better", "piece", "opening", "unknown".
std::string_view intentName(CoachIntent intent);

// Lowercase ASCII words without accents, separated and surrounded by single spaces:
// "Qu’est-ce qu’il MENACE ?" -> " qu est ce qu il menace ". Accented Latin-1 letters and
// œ/æ are folded; any other character separates words.
std::string normalizeQuestion(std::string_view question);

CoachIntent readIntent(std::string_view question);

// The first piece the question names ("Que faire de mon fou ?" -> bishop).
std::optional<chess::Role> pieceAsked(std::string_view question);

// The questions offered after one the reader did not understand, typeset.
std::vector<std::string> knownQuestions();

// Replaces the table read from the data directory (tests; a server started with --data).
void loadCoachIntents(const std::filesystem::path& file);

}  // namespace pf::server
