#pragma once
// Rules of the helper pieces in a chain. A can or a plant matches every kind, and a chain takes the
// kind of its first piece that has one, so a chain started on a can follows its second piece's kind.
#include <vector>

#include "board/piece.h"

namespace hv {

// The kind that a chain matches: the id of its first piece that is neither a can nor a plant (a
// can's id is only lent to it while it leads a chain), or empty while it holds only those.
PieceId chainIdentity(const std::vector<Piece*>& chain);

// True when `touched` may join or back up `chain`, judged by the chain's identity.
bool fitsChain(const std::vector<Piece*>& chain, const Piece& touched);

// The same for a chain of a class derived from Piece.
template <std::derived_from<Piece> P>
PieceId chainIdentity(const std::vector<P*>& chain) {
  return chainIdentity(asPieces(chain));
}
template <std::derived_from<Piece> P>
bool fitsChain(const std::vector<P*>& chain, const Piece& touched) {
  return fitsChain(asPieces(chain), touched);
}

}  // namespace hv
