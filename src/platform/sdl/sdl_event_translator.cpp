#include "platform/sdl/sdl_event_translator.h"

#include <algorithm>
#include <cstdlib>

namespace hv {

SdlEventTranslator::Result SdlEventTranslator::touch(TouchPhase phase, float x, float y, int id) {
  Result r;
  r.action = Action::Touch;
  r.touch.phase = phase;
  r.touch.x = x;
  r.touch.y = y;
  r.touch.id = id;
  return r;
}

SdlEventTranslator::Result SdlEventTranslator::key(AppRequest request, std::optional<AppRequest> orScroll) {
  Result r;
  r.action = Action::Key;
  r.key = request;
  r.orScroll = orScroll;
  r.count = 1;
  return r;
}

int SdlEventTranslator::fingerId(SDL_FingerID finger, bool release) {
  auto it = fingers_.find(finger);
  int id = 0;
  if (it != fingers_.end()) {
    id = it->second;
  } else {
    // The smallest id from 1 that no finger down holds.
    id = 1;
    for (bool taken = true; taken;) {
      taken = false;
      for (const auto& [f, used] : fingers_) {
        if (used == id) {
          ++id;
          taken = true;
        }
      }
    }
    fingers_[finger] = id;
  }
  if (release) fingers_.erase(finger);
  return id;
}

SdlEventTranslator::Result SdlEventTranslator::translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return {Action::Quit, {}};
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return {Action::CloseRequest, {}};
      // A window out of focus or out of sight is a phone's app in the background; the runtime
      // takes a second suspend or resume in a row as one.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        return {Action::Suspend, {}};
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
        return {Action::Resume, {}};
      return {};
    case SDL_KEYDOWN:
      // A scrolling or arrow key held down goes on; the other keys act once a press.
      switch (e.key.keysym.sym) {
        case SDLK_UP:
          return key(AppRequest::Up, AppRequest::ScrollUp);
        case SDLK_DOWN:
          return key(AppRequest::Down, AppRequest::ScrollDown);
        case SDLK_LEFT:
          return key(AppRequest::Left, std::nullopt);
        case SDLK_RIGHT:
          return key(AppRequest::Right, std::nullopt);
        case SDLK_PAGEUP:
          return {Action::Scroll, {}, AppRequest::PageUp, 1};
        case SDLK_PAGEDOWN:
          return {Action::Scroll, {}, AppRequest::PageDown, 1};
        default:
          break;
      }
      if (e.key.repeat) return {};
      if (e.key.keysym.sym == SDLK_F11) return {Action::ToggleFullscreen, {}};
      if (e.key.keysym.sym == SDLK_SPACE) return key(AppRequest::Select, std::nullopt);
      if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
        return key(AppRequest::Confirm, std::nullopt);
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) return {Action::Back, {}};
      return {};
    case SDL_MOUSEWHEEL: {
      // Wheel up (away from the player) shows what lies above; a flipped wheel reports the other way.
      int notches = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return {};
      return {Action::Scroll,
              {},
              notches > 0 ? AppRequest::ScrollUp : AppRequest::ScrollDown,
              std::min(std::abs(notches), 10)};
    }
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events SDL makes up from fingers would count the same touch twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return {};
      mouseDown_ = true;
      return touch(TouchPhase::Began, float(e.button.x), float(e.button.y), 0);
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return {};
      return touch(TouchPhase::Moved, float(e.motion.x), float(e.motion.y), 0);
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return {};
      mouseDown_ = false;
      return touch(TouchPhase::Ended, float(e.button.x), float(e.button.y), 0);
    case SDL_FINGERDOWN:
      return touch(TouchPhase::Began, e.tfinger.x * content_.width, e.tfinger.y * content_.height,
                   fingerId(e.tfinger.fingerId, false));
    case SDL_FINGERMOTION:
      if (!fingers_.count(e.tfinger.fingerId)) return {};
      return touch(TouchPhase::Moved, e.tfinger.x * content_.width, e.tfinger.y * content_.height,
                   fingerId(e.tfinger.fingerId, false));
    case SDL_FINGERUP:
      if (!fingers_.count(e.tfinger.fingerId)) return {};
      return touch(TouchPhase::Ended, e.tfinger.x * content_.width, e.tfinger.y * content_.height,
                   fingerId(e.tfinger.fingerId, true));
    default:
      return {};
  }
}

}  // namespace hv
