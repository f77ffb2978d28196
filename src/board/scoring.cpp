/*
 * Turns a piece's place and multiplier into points, and a chain's length into a sound name.
 */
#include "board/scoring.h"

#include <algorithm>

namespace hv {

int chainPiecePoints(int position, int multiplier) {
  int points = 100 * multiplier;
  // Place 5 at multiplier 2 gives 200 + 50 * 2 = 300.
  if (position > 3) points += 50 * (position - 3);
  return std::min(points, kMaxPiecePoints);
}

int highlightedPiecePoints(int multiplier, bool specialInFrenzy) {
  if (specialInFrenzy) return kMaxPiecePoints;
  return std::min(100 * multiplier, kMaxPiecePoints);
}

std::optional<std::string> matchSound(int length, int roll) {
  if (length >= 14) return "match3";
  if (length >= 7) return "match2";
  if (roll < 3) return "match1";
  return std::nullopt;
}

}  // namespace hv
