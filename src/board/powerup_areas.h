#pragma once
// Which cells a chain's specials will clear, worked out on the board model alone. The marks
// highlight cells of the window and queue the specials they meet; a cell covered twice has a
// multiplier of 2 and scores double. Cells fire outwards from their origin, 40 ms per row or
// column of distance. A line special caught by a line of its own direction fires across.
//
//   markColumns / markRows / markSquare   the marks (also used by the boosters)
//   preview                               gathers a chain's specials and works the reactions through
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "board/board_model.h"

namespace hv {

inline constexpr int kColumnSpecial = 1;
inline constexpr int kRowSpecial = 2;
inline constexpr int kAreaSpecial = 3;

// How a special was caught: by a column, a row or a square mark, or listed by the finale.
inline constexpr int kCaughtByFinale = 0;
inline constexpr int kCaughtByColumn = 1;
inline constexpr int kCaughtByRow = 2;
inline constexpr int kCaughtBySquare = 3;

inline constexpr double kMarkStepMs = 40;
inline constexpr const char* kLinearPowerupParticles = "linear_powerup.json";
inline constexpr const char* kAreaPowerupParticles = "area_powerup.json";

struct Reaction {
  Piece* piece = nullptr;
  int cause = kCaughtByFinale;
};

// The type a caught special fires as: a column special caught by a column fires along its row, a
// row special caught by a row along its column; anything else fires as it is.
int firingType(int type, int cause);

struct PreviewOutcome {
  Piece* last = nullptr;         // the chain's last piece, where its specials gather
  std::vector<Piece*> gathered;  // the chain's pieces that carry a special
  // Caught specials that fire across, with the type they fire as.
  std::vector<std::pair<Piece*, int>> turned;
};

class PowerupAreas {
 public:
  // Highlights or unhighlights a cell; the scene fades its highlight too.
  using Highlight = std::function<void(BoardCell&, bool)>;

  // `effectCentre` is the screen centre in the piece layer's space, where line effects stand.
  PowerupAreas(BoardModel& board, Point screenCentre, Point effectCentre, Highlight highlight = {});

  void markColumns(int first, int last, CellPosition origin);
  void markRows(int first, int last, CellPosition origin);
  void markSquare(int radius, CellPosition centre);

  // Clears the previous preview, then marks what `chain` (its specials gathered at its last piece)
  // and the listed specials will clear, with every chain reaction. Fills the pieces' effects.
  // The boosters build their own previews from the steps below.
  PreviewOutcome preview(const std::vector<Piece*>& chain, std::vector<Reaction> list = {});
  template <std::derived_from<Piece> P>
  PreviewOutcome preview(const std::vector<P*>& chain, std::vector<Reaction> list = {}) {
    return preview(asPieces(chain), std::move(list));
  }

  // Highlights or unhighlights one cell as the marks do.
  void highlight(BoardCell& cell, bool on) { highlight_(cell, on); }
  // Unhighlights every cell of the window, takes the pieces' effects and the specials' looks back,
  // and forgets the queued specials.
  void clear();
  // Queues a special to fire (once per preview), with how it was caught.
  void enqueue(Piece* piece, int cause) { queue(piece, cause); }
  // Fires the queued specials in order, with those their marks catch; with `turning`, a line
  // special caught by its own direction fires across (a booster's basket fires every line as it
  // lies). Answers the specials that fire across, with the type they fire as.
  std::vector<std::pair<Piece*, int>> react(bool turning = true);

  // The highlight rule without drawing: only a cell with a piece is highlighted, at multiplier 1;
  // unhighlighting puts the delay back to 0 and the multiplier to 1.
  static void highlightCell(BoardCell& cell, bool on);

 private:
  void cover(BoardCell& cell, int cause, double delay);
  void queue(Piece* piece, int cause);
  Point centreOf(int row, int column) const { return BoardModel::cellCentre(screenCentre_, row, column); }

  BoardModel& board_;
  Point screenCentre_;
  Point effectCentre_;
  Highlight highlight_;
  std::vector<Reaction> queue_;
  std::set<const Piece*> queued_;
};

}  // namespace hv
