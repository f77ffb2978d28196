#pragma once
// The combinations of drawing state the game draws with on the window's GL renderer (see
// platform/sdl/draw_states.h): warmed up under the launch picture, so that llvmpipe has built them
// before the first level opens. Recorded by running the level benchmarks (levels 7 and 18), the
// map's and the session's with HARVORA_DRAW_STATES=DIR and merging the files (sort -u), and the
// popups' screenshot tests (tests/platform_sdl) the same way, leaving out what only a screenshot
// draws (the stage into a target of content size); a test plays levels to their level-complete
// popup and fails on a state missing here.
#include <vector>

#include "platform/sdl/draw_states.h"

namespace hv {

const std::vector<DrawState>& gameDrawStates();

}  // namespace hv
