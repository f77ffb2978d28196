#pragma once
// Points of the board: a chain piece scores 100 times its cell's multiplier, plus 50 for each place
// beyond the third, at most 1000; a piece in a powerup's area scores 100 times the multiplier, at
// most 1000 (a special during the finale's frenzy: 1000).
#include <optional>
#include <string>

namespace hv {

inline constexpr int kMaxPiecePoints = 1000;

// `position` counts from 1.
int chainPiecePoints(int position, int multiplier);
int highlightedPiecePoints(int multiplier, bool specialInFrenzy);

// The sound of a cleared chain: "match3" from 14 pieces, "match2" from 7, else "match1" when the
// roll (a whole number 1 to 3) is below 3.
std::optional<std::string> matchSound(int length, int roll);

}  // namespace hv
