// Winning chances, move classes and accuracy, shared by the analysis and the game review.
#pragma once

#include <optional>
#include <string_view>

namespace pf::chess {

enum class Classification {
  Brilliant,
  Great,
  Best,
  Excellent,
  Good,
  Theory,
  Inaccuracy,
  Mistake,
  Blunder,
  MissedWin,
};

// "brilliant", "great", "best", "excellent", "good", "theory", "inaccuracy", "mistake",
// "blunder", "missed_win".
std::string_view classificationName(Classification c);
std::optional<Classification> parseClassification(std::string_view name);

// White's winning chance in percent for a White-view score, clamped at +-1500 centipawns.
double winPercent(double cpWhite);
// From the mover's winning chances before and after: loss <= 2 excellent, <= 5 good, <= 10
// inaccuracy, <= 20 mistake, else blunder.
Classification classifyLoss(double before, double after);
// 103.1668 * e^(-0.04354 * loss) - 3.1669, clamped to 0..100, one decimal (halves up).
double moveAccuracy(double before, double after);
// One decimal, halves rounded up (as the interface's Math.round(x * 10) / 10).
double roundOneDecimal(double x);

}  // namespace pf::chess
