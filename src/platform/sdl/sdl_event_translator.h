#pragma once
// Turns SDL input and window events into the runtime's touches and application events: the left
// mouse button is finger 0 (moves count only while it is down), real fingers get ids from 1,
// focus lost/gained are suspend/resume, the window's close button is a close request (which the
// application may hold off), Esc is the back key, the wheel and the Page Up and Page Down keys are
// scroll requests (one a wheel notch), the arrow keys, space and Enter are key requests (Up and
// Down scroll when nobody takes them), and a quit from the system (a signal) is quit.
#include <SDL.h>

#include <map>
#include <optional>

#include "platform/geometry.h"
#include "platform/input/touch_event.h"
#include "platform/runtime.h"

namespace hv {

class Runtime;

class SdlEventTranslator {
 public:
  enum class Action { None, Touch, Suspend, Resume, Quit, CloseRequest, Back, ToggleFullscreen, Scroll, Key };
  struct Result {
    Action action = Action::None;
    TouchEvent touch;
    // Scroll: which request, how many times (wheel notches).
    AppRequest scroll = AppRequest::ScrollUp;
    int count = 0;
    // Key: the key's request, and the scroll to offer when nobody takes it.
    AppRequest key = AppRequest::Select;
    std::optional<AppRequest> orScroll;
  };

  // `content` is the logical size the renderer maps window coordinates to.
  explicit SdlEventTranslator(Size content) : content_(content) {}
  void setContentSize(Size content) { content_ = content; }

  Result translate(const SDL_Event& event);

 private:
  Result touch(TouchPhase phase, float x, float y, int id);
  static Result key(AppRequest request, std::optional<AppRequest> orScroll);
  int fingerId(SDL_FingerID finger, bool release);

  Size content_;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace hv
