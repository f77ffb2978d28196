#pragma once
// Where the player stands in the levels, read from the best-score table: the next level to play,
// and whether a level asked for lies beyond it.
#include "player/score_table.h"

namespace hv {

// The lowest level not won yet: the first entry of 0 (reached, not won), else the one after the
// table's last. Not bounded by the catalogue: the caller clamps it to the last level there is.
int nextLevel(const ScoreTable& table);

// A level that is neither reached nor the next to play is practice: winning it stores nothing and
// unlocks nothing, so no level before it is marked reached.
bool isPractice(const ScoreTable& table, int level);

}  // namespace hv
