/*
 * Feeds hand-made SDL events to the translator and checks the action, touch or request that comes
 * out. The touch tests send sequences through one translator, because the answer depends on which
 * button or fingers are already down. The window, wheel and key tests are tables whose rows also
 * share one translator, so an earlier row must not change a later answer. No window is opened; the
 * translator is only told the content size, 640 x 1136.
 */
#include "platform/sdl/sdl_event_translator.h"

#include <gtest/gtest.h>

namespace hv {
namespace {
using Action = SdlEventTranslator::Action;

// The event starts zeroed, so its mouse id is 0 and not SDL_TOUCH_MOUSEID: it counts as a real
// mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's whole
// coordinates.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(SdlEventTranslatorTest, MouseIsOneFingerThatMovesOnlyWhileDown) {
  SdlEventTranslator t({640, 1136});
  // Hovering without a button held is no touch.
  EXPECT_EQ(t.translate(mouseMotion(10, 10)).action, Action::None);
  auto down = t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  ASSERT_EQ(down.action, Action::Touch);
  EXPECT_EQ(down.touch.phase, TouchPhase::Began);
  // The mouse has id 0 and fingers start at 1, so the two cannot be confused.
  EXPECT_EQ(down.touch.id, 0);
  EXPECT_FLOAT_EQ(down.touch.x, 100);
  EXPECT_FLOAT_EQ(down.touch.y, 200);
  auto move = t.translate(mouseMotion(120, 210));
  ASSERT_EQ(move.action, Action::Touch);
  EXPECT_EQ(move.touch.phase, TouchPhase::Moved);
  auto up = t.translate(mouseButton(SDL_MOUSEBUTTONUP, 130, 220));
  ASSERT_EQ(up.action, Action::Touch);
  EXPECT_EQ(up.touch.phase, TouchPhase::Ended);
  // After the release the state is back to up: moving is ignored again, and a second release must
  // not end a touch twice.
  EXPECT_EQ(t.translate(mouseMotion(140, 230)).action, Action::None);
  EXPECT_EQ(t.translate(mouseButton(SDL_MOUSEBUTTONUP, 130, 220)).action, Action::None);
}

TEST(SdlEventTranslatorTest, OtherButtonsAndFingerMadeMiceAreIgnored) {
  SdlEventTranslator t({640, 1136});
  EXPECT_EQ(t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)).action, Action::None);
  auto fromTouch = mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
  // SDL can also report a finger as a mouse. Taking both would make two touches of one press, so
  // events marked with this id are dropped.
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_EQ(t.translate(fromTouch).action, Action::None);
}

TEST(SdlEventTranslatorTest, FingersGetSmallIdsInContentUnits) {
  SdlEventTranslator t({640, 1136});
  // 0.5 * 640 = 320 and 0.25 * 1136 = 284. SDL's own id, 9001, is replaced by the smallest free
  // one.
  auto a = t.translate(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
  ASSERT_EQ(a.action, Action::Touch);
  EXPECT_EQ(a.touch.id, 1);
  EXPECT_FLOAT_EQ(a.touch.x, 320);
  EXPECT_FLOAT_EQ(a.touch.y, 284);
  auto b = t.translate(finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f));
  EXPECT_EQ(b.touch.id, 2);
  // The ending touch still carries id 1; the id becomes free only for later fingers.
  auto aUp = t.translate(finger(SDL_FINGERUP, 9001, 0.5f, 0.5f));
  EXPECT_EQ(aUp.touch.id, 1);
  EXPECT_EQ(aUp.touch.phase, TouchPhase::Ended);
  // The freed id is given again; a finger never seen going down is ignored.
  EXPECT_EQ(t.translate(finger(SDL_FINGERDOWN, 7, 0.2f, 0.2f)).touch.id, 1);
  EXPECT_EQ(t.translate(finger(SDL_FINGERMOTION, 12345, 0.2f, 0.2f)).action, Action::None);
}

TEST(SdlEventTranslatorTest, WindowEventsBecomeApplicationEvents) {
  struct Case {
    SDL_Event event;
    Action action;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event f11{};
  f11.type = SDL_KEYDOWN;
  f11.key.keysym.sym = SDLK_F11;
  SDL_Event esc = f11;
  esc.key.keysym.sym = SDLK_ESCAPE;
  // A key held down sends repeats. Escape must go back once a press, so its repeat gives no
  // action.
  SDL_Event heldEsc = esc;
  heldEsc.key.repeat = 1;
  const Case cases[] = {
      {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Action::Suspend},
      {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Action::Resume},
      {windowEvent(SDL_WINDOWEVENT_MINIMIZED), Action::Suspend},
      {windowEvent(SDL_WINDOWEVENT_RESTORED), Action::Resume},
      {windowEvent(SDL_WINDOWEVENT_CLOSE), Action::CloseRequest},  // the game may warn first
      {windowEvent(SDL_WINDOWEVENT_MOVED), Action::None},
      {quit, Action::Quit},
      {f11, Action::ToggleFullscreen},
      {esc, Action::Back},
      {heldEsc, Action::None},
  };
  SdlEventTranslator t({640, 1136});
  // The number printed on failure is the event type, which is the same for the window rows; the
  // action received helps tell them apart.
  for (const auto& c : cases) EXPECT_EQ(t.translate(c.event).action, c.action) << c.event.type;
}

TEST(SdlEventTranslatorTest, TheWheelAndTheScrollingKeysAreScrollRequests) {
  struct Case {
    SDL_Event event;
    Action action;
    AppRequest request;
    int count;
  };
  const auto key = [](SDL_Keycode sym, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  };
  // A flipped wheel reports its direction reversed, so the translator has to turn the sign round
  // before choosing up or down.
  const auto wheel = [](int y, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
  };
  // The sign of the wheel picks the request and its size the count: 2 gives ScrollUp twice, a
  // flipped 1 counts as -1 and gives ScrollDown once, and -400 is cut to 10.
  const Case cases[] = {
      {key(SDLK_PAGEUP, false), Action::Scroll, AppRequest::PageUp, 1},
      {key(SDLK_PAGEDOWN, false), Action::Scroll, AppRequest::PageDown, 1},
      {wheel(2, false), Action::Scroll, AppRequest::ScrollUp, 2},
      {wheel(-1, false), Action::Scroll, AppRequest::ScrollDown, 1},
      {wheel(1, true), Action::Scroll, AppRequest::ScrollDown, 1},
      {wheel(-400, false), Action::Scroll, AppRequest::ScrollDown, 10},  // a runaway wheel is bounded
      {wheel(0, false), Action::None, AppRequest::ScrollUp, 0},
      {key(SDLK_ESCAPE, true), Action::None, AppRequest::ScrollUp, 0},
  };
  SdlEventTranslator t({640, 1136});
  for (const auto& c : cases) {
    const auto r = t.translate(c.event);
    EXPECT_EQ(r.action, c.action) << c.event.type;
    // Rows that expect no action hold fillers for request and count, which are not compared.
    if (c.action != Action::Scroll) continue;
    EXPECT_EQ(r.scroll, c.request);
    EXPECT_EQ(r.count, c.count);
  }
}

TEST(SdlEventTranslatorTest, ArrowsSpaceAndEnterAreKeyRequestsAndUpAndDownScrollWhenNobodyTakesThem) {
  struct Case {
    SDL_Keycode sym;
    bool repeat;
    Action action;
    AppRequest request;
    // The scroll to fall back on when the key request is not taken. Only Up and Down have one; for
    // the other keys it must be empty.
    std::optional<AppRequest> orScroll;
  };
  // Repeats pass for the arrows, so holding one keeps moving, but not for Space or Return, where a
  // held key would select or confirm over and over.
  const Case cases[] = {
      {SDLK_UP, false, Action::Key, AppRequest::Up, AppRequest::ScrollUp},
      {SDLK_UP, true, Action::Key, AppRequest::Up, AppRequest::ScrollUp},  // held: goes on
      {SDLK_DOWN, false, Action::Key, AppRequest::Down, AppRequest::ScrollDown},
      {SDLK_LEFT, true, Action::Key, AppRequest::Left, std::nullopt},
      {SDLK_RIGHT, false, Action::Key, AppRequest::Right, std::nullopt},
      {SDLK_SPACE, false, Action::Key, AppRequest::Select, std::nullopt},
      {SDLK_SPACE, true, Action::None, AppRequest::Select, std::nullopt},  // held: once a press
      {SDLK_RETURN, false, Action::Key, AppRequest::Confirm, std::nullopt},
      {SDLK_KP_ENTER, false, Action::Key, AppRequest::Confirm, std::nullopt},
      {SDLK_RETURN, true, Action::None, AppRequest::Confirm, std::nullopt},
  };
  SdlEventTranslator t({640, 1136});
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.sym;
    e.key.repeat = c.repeat ? 1 : 0;
    const auto r = t.translate(e);
    EXPECT_EQ(r.action, c.action) << SDL_GetKeyName(c.sym);
    // The request in a row that expects None only names the key's usual meaning and is not
    // checked.
    if (c.action != Action::Key) continue;
    EXPECT_EQ(r.key, c.request) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(r.orScroll, c.orScroll) << SDL_GetKeyName(c.sym);
  }
}

}  // namespace
}  // namespace hv
