/*
 * Works out what a finger's move does to a chain and what follows from its length, without
 * changing the chain. The caller applies the returned step, direction, sound or flag. No state is
 * kept, so the running direction goes in and comes back.
 */
#include "board/chain_rules.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace hv {

bool idsFit(const PieceId& first, const PieceId& touched) {
  return isEmptyId(first) || isEmptyId(touched) || first == touched;
}

bool isNeighbour(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y) < kNeighbourDistance;
}

ChainStep chainStepFor(const std::vector<Piece*>& chain, const Piece& touched, Point touchedCentre,
                       Point lastCentre) {
  if (chain.empty()) return {};
  // The flag alone decides between joining and backing up, so a chained piece must have it off or
  // it would be added again.
  if (touched.isSelectable) {
    if (isNeighbour(touchedCentre, lastCentre)) return {ChainStepKind::Add, 0};
    return {};
  }
  auto it = std::find(chain.begin(), chain.end(), &touched);
  if (it == chain.end()) return {};
  // With five pieces, touching the third gives 3 - 1 = 2 to take off; touching the last gives 0
  // and is ignored.
  const int after = int(chain.end() - it) - 1;
  if (after == 1 || after == 2) return {ChainStepKind::BackUp, after};
  return {};
}

int stepDirection(CellPosition from, CellPosition to, int current) {
  if (from.column == to.column) return kColumnDirection;
  if (from.row == to.row) return kRowDirection;
  return current;
}

int chainDirectionOf(const std::vector<Piece*>& chain, int current) {
  for (std::size_t i = 1; i < chain.size(); ++i) {
    current =
        stepDirection({chain[i - 1]->row, chain[i - 1]->column}, {chain[i]->row, chain[i]->column}, current);
  }
  return current;
}

std::string comboSound(int length) {
  return fmt::format("combo{}", std::clamp(length, 1, 16));
}

std::optional<std::string> bonusSoundOnAdd(int length) {
  // Joining a 42nd piece is silent, while backing up to 42 still gives "bonus_3".
  if (length > 35) return std::nullopt;
  return bonusSoundOnBackUp(length);
}

std::optional<std::string> bonusSoundOnBackUp(int length) {
  // Zero is divisible by 7 too, so an empty chain needs its own test.
  if (length <= 0 || length % 7 != 0) return std::nullopt;
  if (length == 7) return "bonus_1";
  if (length == 14) return "bonus_2";
  return "bonus_3";
}

bool earnsBonusMarker(int length, int level) {
  return level > 2 && length > 0 && length % 7 == 0;
}

}  // namespace hv
