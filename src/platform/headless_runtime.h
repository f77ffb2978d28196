#pragma once
// The runtime without a window, for tests and the autoplayer: time moves only when asked, in whole
// frames, and touches are injected as a finger would make them.
//
//   HeadlessRuntime rt;
//   rt.drag({{100, 900}, {192, 900}, {284, 808}});
//   rt.advance(2500);  // every timer and tween due in these 2.5 s has run, in order
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/runtime.h"

namespace hv {

namespace detail {
// What a headless runtime owns for itself. A base built before Runtime, so the runtime may refer
// to it while it is constructed, and destroyed after it.
struct HeadlessOwned {
  std::unique_ptr<Resources> ownResources_;
  std::unique_ptr<FontMetrics> ownMetrics_;
};
}  // namespace detail

class HeadlessRuntime : private detail::HeadlessOwned, public Runtime {
 public:
  // Without resources, every image is a placeholder and text is measured roughly.
  explicit HeadlessRuntime(Size content = {640, 1136});
  HeadlessRuntime(Size content, Resources& resources, FontMetrics& metrics);

  // Runs whole frames until at least `ms` have passed (at least one frame for ms > 0).
  void advance(double ms);
  void advanceFrames(int frames);

  // One finger: down, then up one frame later.
  void tap(float x, float y);
  // Down at the first point, a move to each next point (one frame each), up at the last.
  void drag(const std::vector<Point>& points, int framesPerStep = 1);
  // Single phases, each followed by one frame.
  void touchDown(float x, float y, int id = 0);
  void touchMove(float x, float y, int id = 0);
  void touchUp(float x, float y, int id = 0);
  void touchCancel(float x, float y, int id = 0);

  // Queries of the tree.
  DisplayObject* find(std::string_view name) { return stage().findByName(name); }
  std::vector<DisplayObject*> findAll(std::string_view tag) { return stage().findAllByTag(tag); }
  // Where the object's anchor point is, in content units.
  static Point positionOf(const DisplayObject& o) { return o.localToContent({0, 0}); }
  // Visible in the tree and not fully transparent.
  static bool isShown(const DisplayObject& o) { return o.isVisibleInTree() && o.effectiveAlpha() > 0; }

 private:
  void send(TouchPhase phase, float x, float y, int id);
  double target_ = 0;
};

}  // namespace hv
