#pragma once
// A drag-and-fling scroll container: a group that the finger drags and that coasts on after the
// finger lifts, losing a tenth of its speed every frame, and stops dead at its bounds.
//
//   auto map = CVScrollView::create(runtime, &layer, {.top = 5490 - height, .listener = onScroll});
//   map->verticalScrollDisabled = false;
//   ...
//   map->cleanUp();  // the owner's clean-up: no per-frame update runs after it
//
// y runs from `bottom` (where the view starts) up to `top`; x from the smallest x (the viewport's
// width less the view's own, plus `right`) up to `left`. The per-frame updates run only while
// needed: the velocity tracker while a finger is down, the coasting until the view stands still.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/display/group.h"
#include "platform/listener_list.h"
#include "platform/scoped.h"

namespace hv {

class Runtime;

// Called after every move with the view's x and y and "moved" (a finger's drag or the desktop's
// wheel and keys) or "scrolled" (coasting).
using ScrollListener = std::function<void(float x, float y, std::string_view phase)>;

struct CVScrollViewOptions {
  float top = 0, bottom = 0, left = 0, right = 0;
  ScrollListener listener{};
  // The width the view is seen through; 0: the content area's.
  float viewportWidth = 0;
};

class CVScrollView : public Group {
 public:
  // Velocity components smaller than this stop; the rest keep 90 % of themselves each frame.
  static constexpr float kStopSpeed = 0.01f;
  static constexpr float kFriction = 0.9f;

  using Listener = ScrollListener;

  using Options = CVScrollViewOptions;

  static std::shared_ptr<CVScrollView> create(Runtime& runtime, Group* parent, Options options = {});
  CVScrollView(Runtime& runtime, Options options);
  ~CVScrollView() override;

  float top = 0, bottom = 0, left = 0, right = 0;
  Listener listener;
  bool horizontalScrollDisabled = false;
  bool verticalScrollDisabled = false;

  bool isLocked() const { return locked_; }
  // Locking stops any coasting; while locked, touches are ignored.
  void setIsLocked(bool locked);
  // The touch handler (also the view's touch listener). A touch that began elsewhere may be
  // handed over as a fresh touch-down. Always reports the touch as handled.
  bool touch(const TouchEvent& event);
  // The desktop's wheel and keys: moves the view by `dy` within its bounds and stops coasting.
  void scrollBy(float dy);
  // Stops the per-frame updates (the owner's clean-up).
  void cleanUp();

  float velocityX() const { return vx_; }
  float velocityY() const { return vy_; }
  bool isTracking() const { return tracker_.isActive(); }
  bool isCoasting() const { return coast_.isActive(); }
  float smallestX() const;

 private:
  void track();
  void coastStep();
  void stopCoasting();
  void report(std::string_view phase);

  Runtime& runtime_;
  float viewportWidth_ = 0;
  bool locked_ = false;
  float vx_ = 0, vy_ = 0;
  float fingerX_ = 0, fingerY_ = 0;  // the finger's previous position
  double trackTime_ = 0;             // the tracker's previous frame time
  float trackX_ = 0, trackY_ = 0;    // the view's position at that time
  double coastTime_ = 0;             // the coasting's last frame time
  ScopedListener tracker_, coast_;
};

}  // namespace hv
