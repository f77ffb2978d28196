#pragma once
// Triangles for SDL_RenderGeometry: textured quads and convex shapes (filled or as an outline
// ring), transformed to the render target and with a one-pixel soft edge against jaggies.
#include <SDL.h>

#include <vector>

#include "platform/geometry.h"

namespace hv {

class SdlMesh {
 public:
  void clear() {
    vertices_.clear();
    indices_.clear();
    pieces_.clear();
  }
  bool empty() const { return indices_.empty(); }
  // Draws and clears; `texture` may be null for plain colour.
  void draw(SDL_Renderer* renderer, SDL_Texture* texture);

  // A quad over `box` (local space) showing texture coordinates (u0,v0)-(u1,v1).
  void quad(const Affine& t, Bounds box, SDL_Color color, float u0 = 0, float v0 = 0, float u1 = 1,
            float v1 = 1);
  // A convex polygon (clockwise on screen or not) filled with `color`, its edge feathered by
  // `feather` local units.
  void fill(const Affine& t, const std::vector<Point>& contour, SDL_Color color, float feather);
  // The band between the contour moved `inner` and `outer` local units outwards (inner < outer).
  void ring(const Affine& t, const std::vector<Point>& contour, float inner, float outer, SDL_Color color,
            float feather);

  static std::vector<Point> rectContour(Bounds box);
  static std::vector<Point> roundedRectContour(Bounds box, float radius, int segmentsPerCorner);
  static std::vector<Point> circleContour(Point centre, float radius, int segments);
  // Local units that make one pixel on the target under `t`.
  static float pixelSize(const Affine& t);

  // True when `box` (target units) overlaps the bounds of a quad or shape waiting to be drawn by
  // more than a sliver no pixel centre lies in.
  bool overlaps(const Bounds& box) const;

 private:
  int vertex(const Affine& t, Point p, SDL_Color c, float u = 0, float v = 0);
  void band(const Affine& t, const std::vector<Point>& contour, float from, float to, SDL_Color cFrom,
            SDL_Color cTo);

  // The bounds of what was added since vertex `first`, kept in pieces_.
  void notePiece(std::size_t first);

  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Bounds> pieces_;  // one a quad, fill or ring
};

}  // namespace hv
