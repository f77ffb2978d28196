#pragma once
// Playing a level from the keyboard: the arrow keys move a cursor over the cells of the window,
// space steps the chain onto the piece under it (starts it, adds the piece, or backs up onto it,
// as a finger moving there would), Enter resolves the chain as lifting the finger would, and Esc
// drops it. With a board booster out, the cursor aims it and space or Enter applies it, and Esc
// gives the turn back. Enter with no chain presses a tutorial step's "Okay!". The cursor shows from
// the first key on (the first arrow or space only shows it) and keeps inside the window as a tall
// board's view moves.
#include <memory>
#include <optional>

#include "board/board_model.h"
#include "platform/display/group.h"
#include "platform/listener_list.h"
#include "platform/runtime.h"

namespace hv {

class GameScene;

class KeyboardPlay {
 public:
  explicit KeyboardPlay(GameScene& scene);

  // The arrows, space and Enter; true when the level takes the key (every one of them, so the
  // arrows never scroll anything else while a level is open).
  bool onKey(AppRequest request);
  // The back key: drops a chain or a booster being aimed; false when there was neither (the back
  // key then pauses the level).
  bool onBack();

  // The cell under the cursor, none until the first key.
  std::optional<CellPosition> cursor() const;
  // The cursor's frame on the board, none until the first key.
  DisplayObject* cursorMark() const { return mark_.get(); }
  // Stops following the window; the scene's teardown.
  void teardown();

  static bool isKey(AppRequest request);

 private:
  void show();
  void move(int rows, int columns);
  void follow();
  void select();
  void confirm();

  GameScene& scene_;
  CellPosition at_{};
  bool shown_ = false;
  std::shared_ptr<Group> mark_;
  ScopedListener frame_;
};

}  // namespace hv
