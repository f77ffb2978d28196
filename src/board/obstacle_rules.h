#pragma once
// Rules of the helper pieces in a chain. A can or a plant matches every kind, and a chain takes the
// kind of its first piece that has one, so a chain started on a can follows its second piece's kind.
#include <vector>

#include "pieces/board_piece.h"

namespace hv {

// The kind that a chain matches: the id of its first piece that is neither a can nor a plant (a
// can's id is only lent to it while it leads a chain), or empty while it holds only those.
PieceId chainIdentity(const std::vector<BoardPiece*>& chain);

// True when `touched` may join or back up `chain`, judged by the chain's identity.
bool fitsChain(const std::vector<BoardPiece*>& chain, const BoardPiece& touched);

}  // namespace hv
