#pragma once
// The display objects the game scene makes for one board cell; the rules state of the cell lives
// in board/board_cell.h. Without a scene, or once it is torn down, the handles are empty.
#include <memory>
#include <string>

#include "platform/anim/tweens.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"

namespace hv {

struct CellView {
  std::shared_ptr<DisplayObject> backImage;  // the mud image or the buried marker
  std::shared_ptr<DisplayObject> front;      // the dirt over a buried Rororo
  std::string borderTile;                    // frame name of an out-of-play cell's wall

  std::shared_ptr<Group> view;  // the cell's group in the cell layer
  std::shared_ptr<Image> background;
  std::shared_ptr<RoundedRect> highlight;
  TweenHandle highlightFade;
};

}  // namespace hv
