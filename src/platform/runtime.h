#pragma once
// The runtime: one stage, one frame clock and everything driven by it, on one thread.
//
// Each frame, in this order: frame-start listeners -> touch dispatch -> timers -> tweens ->
// per-frame listeners -> network completions (pollers) -> draw. While the application is suspended the frame
// clock stands still, so timers and tweens wait. No exception crosses the loop: what escapes a callback goes
// to the unhandled-error handler and the frame goes on.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/frame_clock.h"
#include "platform/anim/timers.h"
#include "platform/anim/tweens.h"
#include "platform/display/display.h"
#include "platform/display/renderer.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/listener_list.h"
#include "platform/scene/scene_manager.h"

namespace hv {

enum class SystemEvent { Start, Suspend, Resume, Exit };
const char* systemEventName(SystemEvent e);  // "applicationStart", ...

// What the player asks of the application outside the content: closing its window, the back
// key (Esc on the desktop), and on the desktop the mouse wheel (a step a notch) and the Up, Down,
// Page Up and Page Down keys, which scroll what scrolls. The arrow keys, space and Enter are first
// offered as the keyboard's own requests (`Left` .. `Confirm`: a level plays its board with them);
// an Up or Down that nobody takes is then offered as a scroll.
enum class AppRequest {
  Close,
  Back,
  ScrollUp,
  ScrollDown,
  PageUp,
  PageDown,
  Left,
  Right,
  Up,
  Down,
  Select,
  Confirm
};

class Runtime {
 public:
  // `resources` and `metrics` must outlive the runtime.
  Runtime(Size content, Resources& resources, FontMetrics& metrics);
  virtual ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Stage& stage() { return *stage_; }
  Display& display() { return display_; }
  Resources& resources() { return display_.resources(); }
  Tweens& tweens() { return tweens_; }
  Timers& timers() { return timers_; }
  TouchDispatcher& touches() { return touches_; }
  SceneManager& scenes() { return scenes_; }
  const FrameClock& clock() const { return clock_; }
  double now() const { return clock_.now; }
  long long frameCount() const { return clock_.frame; }

  void setRenderer(Renderer* renderer);
  Renderer* renderer() const { return renderer_; }
  // When false, frame() skips drawing even with a renderer (the autoplayer).
  void setDrawing(bool on) {
    drawing_ = on;
    display_.setDrawing(on);
  }

  // Frame-start listeners run first in a frame, before its touches (also while suspended);
  // per-frame listeners run after tweens; pollers (network, store) after them. Each runs until its
  // handle is cancelled (keep it in a ScopedListener to stop it with its owner).
  ListenerHandle addFrameStartListener(std::function<void()> listener);
  ListenerHandle addFrameListener(std::function<void()> listener);
  ListenerHandle addPoller(std::function<void()> poller);
  ListenerHandle addSystemListener(std::function<void(SystemEvent)> listener);
  int frameListenerCount() const { return frameListeners_.count(); }
  int pollerCount() const { return pollers_.count(); }
  int frameStartListenerCount() const { return frameStartListeners_.count(); }
  int systemListenerCount() const { return systemListeners_.count(); }

  // Offers a request to its listeners until one takes it (returns true). A close request nobody
  // takes means the application may quit now; a listener that takes it holds the quit off (to
  // warn first, say).
  ListenerHandle addRequestListener(std::function<bool(AppRequest)> listener);
  bool sendRequest(AppRequest request);
  int requestListenerCount() const { return requestListeners_.count(); }
  // Asks the main loop to end after the current frame.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Input arrives here and is dispatched at the start of the next frame.
  void queueTouch(TouchEvent event) { input_.push_back(event); }
  void sendSystemEvent(SystemEvent event);
  bool isSuspended() const { return suspended_; }

  // Runs one frame of 1000/60 ms: update(), then draw() when there is a renderer and drawing is
  // on (else the pictures asked for with captureWhenDrawn are taken and handed over at once).
  void frame();
  // The frame's clock, listeners, touches, timers, tweens and pollers.
  void update();
  // Takes the pictures asked for during the update, draws and shows the stage, then hands the
  // pictures over. Needs a renderer.
  void draw();

  // Where escaped errors go (the crash report); by default they are only logged.
  void setErrorHandler(std::function<void(const std::string&)> handler) {
    errorHandler_ = std::move(handler);
  }
  void reportError(const std::string& message);
  // Runs `fn`, handing anything it throws to the error handler.
  void guarded(const std::function<void()>& fn);

 private:
  void runListeners(ListenerList<void()>& list);

  FrameClock clock_;
  std::shared_ptr<Stage> stage_;
  Display display_;
  Timers timers_;
  Tweens tweens_;
  TouchDispatcher touches_;
  SceneManager scenes_;
  Renderer* renderer_ = nullptr;
  bool drawing_ = true;
  bool suspended_ = false;
  std::deque<TouchEvent> input_;
  ListenerList<void()> frameStartListeners_, frameListeners_, pollers_;
  ListenerList<void(SystemEvent)> systemListeners_;
  ListenerList<bool(AppRequest)> requestListeners_;
  bool quitRequested_ = false;
  std::function<void(const std::string&)> errorHandler_;
};

}  // namespace hv
