#pragma once
// The base of every node of the display tree.
//
// A display object is owned by its parent group (a shared_ptr in the parent's child list).
// removeSelf() detaches it; it is freed then unless someone else still holds a strong reference.
// Everything that only points at an object (tweens, timers, listeners, game code that does not
// own it) holds a std::weak_ptr, so nothing dangles.
//
// Coordinates: x, y place the object's anchor point in its parent's space (content units, y down).
// anchorX/anchorY (0..1) say which point of the object's box sits at (x, y); groups ignore them.
// rotation is in degrees, clockwise on screen.
#include <functional>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/input/touch_event.h"

namespace hv {

class Group;
class Stage;
class ImageMask;

enum class BlendMode { Normal, Add, Multiply, Screen };

// Fill filters of images (and of whatever else a renderer can filter).
struct FillEffect {
  enum class Kind { None, Greyscale, Desaturate, Exposure };
  Kind kind = Kind::None;
  float intensity = 1;  // desaturate: 0 = unchanged, 1 = fully grey
  float exposure = 0;   // exposure: stops; +1 doubles the light, -1 halves it
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  enum class Type { Group, Image, Sprite, Text, Rect, RoundedRect, Circle, Emitter, Custom };

  explicit DisplayObject(Type type) : type_(type) {}
  virtual ~DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  Type type() const { return type_; }

  float x = 0, y = 0;
  float xScale = 1, yScale = 1;
  float rotation = 0;
  float alpha = 1;
  float anchorX = 0.5f, anchorY = 0.5f;
  bool isVisible = true;
  // An invisible (isVisible false or alpha 0) object still takes touches when this is set.
  bool isHitTestable = false;
  std::string name;
  std::string tag;
  BlendMode blendMode = BlendMode::Normal;
  FillEffect fillEffect;

  // Mask: a greyscale image whose white parts show the object. Its centre sits at the object's
  // origin plus (maskX, maskY), scaled by maskScaleX/Y.
  std::shared_ptr<const ImageMask> mask;
  float maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;

  // Unscaled size of the object's own content (0 for groups: see contentBounds()).
  virtual float width() const { return 0; }
  virtual float height() const { return 0; }

  Group* parent() const { return parent_; }
  Stage* stage();
  // Index among the parent's children, or -1 when detached.
  int index() const;

  // Detaches from the parent. Safe to call during touch dispatch, tweens and timers.
  void removeSelf();
  void toFront();
  void toBack();

  // Parent space <- local space.
  Affine localTransform() const;
  // Content (stage) space <- local space.
  Affine contentTransform() const;
  Point localToContent(Point local) const { return contentTransform().apply(local); }
  Point contentToLocal(Point content) const { return contentTransform().inverse().apply(content); }
  // The object's own box in local space (before transform), anchor applied.
  Bounds localBox() const;
  // Axis-aligned bounds in content space of the object and its children.
  virtual Bounds contentBounds() const;
  // True when the object and all its ancestors are visible.
  bool isVisibleInTree() const;
  // alpha multiplied along the ancestors.
  float effectiveAlpha() const;

  // Touch: the listener returns true when it handled the event. Groups get the touches of their
  // children that the children left unhandled.
  using TouchListener = std::function<bool(const TouchEvent&)>;
  void setTouchListener(TouchListener listener) { touchListener_ = std::move(listener); }
  bool hasTouchListener() const { return bool(touchListener_); }
  bool dispatchTouch(const TouchEvent& event) { return touchListener_ && touchListener_(event); }
  void clearTouchListener() { touchListener_ = nullptr; }

  // True when content point `p` lies on the object's own box (children not included).
  virtual bool hitsOwnBox(Point p) const;

  std::weak_ptr<DisplayObject> handle() { return weak_from_this(); }

 protected:
  friend class Group;
  Group* parent_ = nullptr;

 private:
  Type type_;
  TouchListener touchListener_;
};

}  // namespace hv
