#pragma once
// The classes of board pieces as the rules see them, and the matching identity of a piece.
#include <string>
#include <string_view>
#include <variant>

namespace hv {

enum class PieceType { Rororo, Caged, Weed, Stump, Web, Key, Plant, Can, Gem };

// "rororo", "caged", "weed", "stump", "web", "key", "plant", "can" or "gem".
std::string_view pieceTypeName(PieceType type);

// A kind number, a word ("weed", "gem") or empty; empty matches anything while a chain is drawn.
using PieceId = std::variant<std::monostate, int, std::string>;

inline bool isEmptyId(const PieceId& id) {
  return std::holds_alternative<std::monostate>(id);
}
// The kind of a kind id, else 0.
inline int idKind(const PieceId& id) {
  return std::holds_alternative<int>(id) ? std::get<int>(id) : 0;
}

}  // namespace hv
