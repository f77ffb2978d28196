#include "board/obstacle_rules.h"

#include "board/chain_rules.h"

namespace hv {

PieceId chainIdentity(const std::vector<Piece*>& chain) {
  for (const Piece* piece : chain) {
    if (piece->type == PieceType::Can || piece->type == PieceType::Plant) continue;
    if (!isEmptyId(piece->id)) return piece->id;
  }
  return {};
}

bool fitsChain(const std::vector<Piece*>& chain, const Piece& touched) {
  // A grown plant keeps the id "plant" only while its chain resolves, so during drawing a plant
  // or a can always counts as empty.
  if (touched.type == PieceType::Can || touched.type == PieceType::Plant) return true;
  return idsFit(chainIdentity(chain), touched.id);
}

}  // namespace hv
