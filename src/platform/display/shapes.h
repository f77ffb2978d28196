/*
 * Holds the sizes and paint of the vector shapes, each passing its own type tag down to
 * DisplayObject. Sizes are read through width() and height(), so a change shows at the next call.
 */
#pragma once
// Plain vector shapes: rectangles, rounded rectangles and circles, filled and optionally stroked.
#include "platform/display/display_object.h"

namespace hv {

class Shape : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  Color fill{1, 1, 1, 1};
  // Alpha 0 and a width of 0 leave a new shape without an outline.
  Color stroke{0, 0, 0, 0};
  float strokeWidth = 0;
};

class Rect : public Shape {
 public:
  Rect(float w, float h) : Shape(Type::Rect), w_(w), h_(h) {}
  float width() const override { return w_; }
  float height() const override { return h_; }
  void setSize(float w, float h) {
    w_ = w;
    h_ = h;
  }

 protected:
  // Lets a derived shape reuse the rectangle's size under its own type tag.
  Rect(Type type, float w, float h) : Shape(type), w_(w), h_(h) {}

 private:
  float w_, h_;
};

class RoundedRect : public Rect {
 public:
  RoundedRect(float w, float h, float radius) : Rect(Type::RoundedRect, w, h), cornerRadius(radius) {}
  float cornerRadius;
};

class Circle : public Shape {
 public:
  explicit Circle(float radius) : Shape(Type::Circle), radius(radius) {}
  // Derived from `radius`, so changing that field resizes the box too.
  float width() const override { return 2 * radius; }
  float height() const override { return 2 * radius; }
  bool hitsOwnBox(Point p) const override;
  float radius;
};

}  // namespace hv
