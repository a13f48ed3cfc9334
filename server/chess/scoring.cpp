/*
 * Maps move classes to and from their names, turns a White-view centipawn score into a winning
 * percentage on a logistic curve, grades the drop in winning chances and scores move accuracy.
 * Rounding is done the way JavaScript's Math.round does it.
 */
#include "chess/scoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pf::chess {

namespace {

// Ordered like Classification, so a class's value is the index of its name.
constexpr std::array<std::string_view, 10> kNames = {
    "brilliant", "great",      "best",    "excellent", "good",
    "theory",    "inaccuracy", "mistake", "blunder",   "missed_win"};

// JavaScript's Math.round: the nearer integer, halves towards +infinity.
double jsRound(double x) {
  // Halves go up, so 2.5 gives 3 and -2.5 gives -2.
  const double r = std::floor(x);
  return x - r >= 0.5 ? r + 1 : r;
}

}  // namespace

std::string_view classificationName(Classification c) {
  return kNames[static_cast<int>(c)];
}

std::optional<Classification> parseClassification(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Classification>(i);
  return std::nullopt;
}

double winPercent(double cpWhite) {
  const double cp = std::clamp(cpWhite, -1500.0, 1500.0);
  // At 100 cp: 2 / (1 + e^-0.368) - 1 ≈ 0.182, giving 59.10. The clamp makes mate scores such as
  // 9990 read as 1500.
  return 50 + 50 * (2 / (1 + std::exp(-0.00368208 * cp)) - 1);
}

Classification classifyLoss(double before, double after) {
  const double loss = std::max(0.0, before - after);
  if (loss <= 2) return Classification::Excellent;
  if (loss <= 5) return Classification::Good;
  if (loss <= 10) return Classification::Inaccuracy;
  if (loss <= 20) return Classification::Mistake;
  return Classification::Blunder;
}

double moveAccuracy(double before, double after) {
  const double loss = std::max(0.0, before - after);
  const double value = 103.1668 * std::exp(-0.04354 * loss) - 3.1669;
  return roundOneDecimal(std::min(100.0, std::max(0.0, value)));
}

double roundOneDecimal(double x) {
  // Twelve significant digits first, so 40.05 computed as 40.0499999... still rounds up.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.11e", x * 10);
  return jsRound(std::strtod(buf, nullptr)) / 10;
}

}  // namespace pf::chess
