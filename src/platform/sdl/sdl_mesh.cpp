/*
 * Gathers transformed, coloured triangles in three shared lists (vertices, indices and one
 * bounding box a shape) until draw hands them to SDL in one call and empties the lists. A contour
 * from one of the static builders goes to fill or ring, which lay bands along it whose alpha fades
 * to zero for the soft edge. Points are transformed as they are added, so the stored vertices and
 * boxes are in target units, while contours, offsets and feather are in local units. Quads, fills
 * and rings each remember the vertex count they start from and call notePiece last, because the
 * box covers everything from that vertex on.
 */
#include "platform/sdl/sdl_mesh.h"

#include <algorithm>
#include <cmath>

namespace hv {
namespace {
constexpr float kPi = 3.14159265358979f;

Point normalOf(Point a, Point b, float orientation) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  // Two equal points give no direction; the zero normal tells offsetContour to use the
  // neighbouring edge's instead.
  if (len <= 0) return {0, 0};
  return {orientation * dy / len, -orientation * dx / len};
}

// Twice the signed area: its sign says which way the contour turns.
float signedArea(const std::vector<Point>& c) {
  float area = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % c.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// The contour moved `d` outwards, corners mitred so straight edges stay parallel.
std::vector<Point> offsetContour(const std::vector<Point>& c, float d) {
  const std::size_t n = c.size();
  std::vector<Point> out(n);
  if (d == 0) return c;
  const float orientation = signedArea(c) >= 0 ? -1.f : 1.f;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& prev = c[(i + n - 1) % n];
    const Point& here = c[i];
    const Point& next = c[(i + 1) % n];
    Point n1 = normalOf(prev, here, orientation), n2 = normalOf(here, next, orientation);
    if (n1.x == 0 && n1.y == 0) n1 = n2;
    if (n2.x == 0 && n2.y == 0) n2 = n1;
    Point m{n1.x + n2.x, n1.y + n2.y};
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    // Opposite normals cancel out where the contour doubles back on itself, and dividing by their
    // length would blow up.
    if (len < 1e-6f) {
      m = n1;
    } else {
      m = {m.x / len, m.y / len};
    }
    // Moving a corner by d / cosHalf along the bisector shifts both its edges by d: at a right
    // angle cosHalf is about 0.707, so the corner moves about 1.41 d. The floor of 0.25 keeps a
    // very sharp corner from moving more than 4 d.
    const float cosHalf = std::max(0.25f, m.x * n1.x + m.y * n1.y);
    out[i] = {here.x + m.x * d / cosHalf, here.y + m.y * d / cosHalf};
  }
  return out;
}

// Keeps the red, green and blue, so that a blend towards it changes only the alpha and the edge
// does not shift in hue.
SDL_Color transparent(SDL_Color c) {
  c.a = 0;
  return c;
}
}  // namespace

void SdlMesh::draw(SDL_Renderer* renderer, SDL_Texture* texture) {
  // One texture serves the whole batch, so pieces that need different textures must be drawn in
  // separate batches.
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
  }
  clear();
}

int SdlMesh::vertex(const Affine& t, Point p, SDL_Color c, float u, float v) {
  const Point q = t.apply(p);
  vertices_.push_back({{q.x, q.y}, c, {u, v}});
  return int(vertices_.size()) - 1;
}

void SdlMesh::quad(const Affine& t, Bounds box, SDL_Color color, float u0, float v0, float u1, float v1) {
  const std::size_t first = vertices_.size();
  const int a = vertex(t, {box.xMin, box.yMin}, color, u0, v0);
  const int b = vertex(t, {box.xMax, box.yMin}, color, u1, v0);
  const int c = vertex(t, {box.xMax, box.yMax}, color, u1, v1);
  const int d = vertex(t, {box.xMin, box.yMax}, color, u0, v1);
  indices_.insert(indices_.end(), {a, b, c, a, c, d});
  notePiece(first);
}

// The box is aligned to the target's axes, so for a rotated quad it is larger than the quad and
// overlaps may report a hit beside it.
void SdlMesh::notePiece(std::size_t first) {
  if (first >= vertices_.size()) return;
  Bounds b{vertices_[first].position.x, vertices_[first].position.y, vertices_[first].position.x,
           vertices_[first].position.y};
  for (std::size_t i = first + 1; i < vertices_.size(); ++i) {
    const SDL_FPoint& p = vertices_[i].position;
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  }
  pieces_.push_back(b);
}

bool SdlMesh::overlaps(const Bounds& box) const {
  // Far thinner than a pixel: where two pictures only touch, rounding must not count as overlap.
  constexpr float kSliver = 1e-3f;
  return std::any_of(pieces_.begin(), pieces_.end(), [&](const Bounds& p) {
    // The shared extent on each axis, negative when the two lie apart. Boxes spanning 0 to 10 and
    // 10 to 20 share 0, which is no overlap.
    return std::min(p.xMax, box.xMax) - std::max(p.xMin, box.xMin) > kSliver &&
           std::min(p.yMax, box.yMax) - std::max(p.yMin, box.yMin) > kSliver;
  });
}

// Leaves notePiece to its callers, so that a shape made of several bands gets a single box.
void SdlMesh::band(const Affine& t, const std::vector<Point>& contour, float from, float to, SDL_Color cFrom,
                   SDL_Color cTo) {
  const auto inner = offsetContour(contour, from), outer = offsetContour(contour, to);
  const int n = int(contour.size());
  const int base = int(vertices_.size());
  for (int i = 0; i < n; ++i) {
    vertex(t, inner[std::size_t(i)], cFrom);
    vertex(t, outer[std::size_t(i)], cTo);
  }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    // Vertices were pushed in pairs, so point i has its `from` vertex at base + 2i and its `to`
    // vertex right after. With 4 points and base 8, the last step joins 14 and 15 back to 8 and 9.
    const int i0 = base + 2 * i, i1 = i0 + 1, j0 = base + 2 * j, j1 = j0 + 1;
    indices_.insert(indices_.end(), {i0, i1, j1, i0, j1, j0});
  }
}

void SdlMesh::fill(const Affine& t, const std::vector<Point>& contour, SDL_Color color, float feather) {
  if (contour.size() < 3) return;
  const float half = feather / 2;
  const auto core = offsetContour(contour, -half);
  const int base = int(vertices_.size());
  for (const Point& p : core) vertex(t, p, color);
  // A fan around the first point, which covers the shape properly only when the contour is convex.
  for (int i = 1; i + 1 < int(core.size()); ++i)
    indices_.insert(indices_.end(), {base, base + i, base + i + 1});
  // The band's `from` side is computed just as the core was, so the two meet without a gap.
  if (feather > 0) band(t, contour, -half, half, color, transparent(color));
  notePiece(std::size_t(base));
}

void SdlMesh::ring(const Affine& t, const std::vector<Point>& contour, float inner, float outer,
                   SDL_Color color, float feather) {
  if (contour.size() < 3 || outer <= inner) return;
  const std::size_t first = vertices_.size();
  const float width = outer - inner;
  // At this width or less the two soft edges would meet or cross, leaving no solid middle. Alpha
  // 200, width 0.5 and feather 1 give a peak alpha of 100; at width equal to feather the peak is
  // the full alpha, matching the three-band case below.
  if (width <= feather) {
    // Thinner than the soft edge: a faint band of the same coverage.
    color.a = Uint8(color.a * width / std::max(feather, 1e-6f));
    band(t, contour, inner - feather / 2, (inner + outer) / 2, transparent(color), color);
    band(t, contour, (inner + outer) / 2, outer + feather / 2, color, transparent(color));
    notePiece(first);
    return;
  }
  const float half = feather / 2;
  band(t, contour, inner - half, inner + half, transparent(color), color);
  band(t, contour, inner + half, outer - half, color, color);
  band(t, contour, outer - half, outer + half, color, transparent(color));
  notePiece(first);
}

std::vector<Point> SdlMesh::rectContour(Bounds b) {
  return {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
}

std::vector<Point> SdlMesh::roundedRectContour(Bounds b, float radius, int segments) {
  // A 100 x 20 box asked for radius 15 gets 10, so opposite arcs meet but never cross.
  radius = std::clamp(radius, 0.f, std::min(b.width(), b.height()) / 2);
  if (radius <= 0) return rectContour(b);
  std::vector<Point> out;
  const Point centres[4] = {{b.xMax - radius, b.yMin + radius},
                            {b.xMax - radius, b.yMax - radius},
                            {b.xMin + radius, b.yMax - radius},
                            {b.xMin + radius, b.yMin + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const float start = -kPi / 2 + corner * kPi / 2;
    for (int s = 0; s <= segments; ++s) {
      // `segments` must be at least 1, as it divides here.
      const float a = start + (kPi / 2) * float(s) / float(segments);
      const Point p{centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)};
      // Where the radius is half a side, one arc ends where the next begins; the repeated point
      // would make an edge without length.
      if (!out.empty() && std::fabs(out.back().x - p.x) + std::fabs(out.back().y - p.y) < 1e-4f) continue;
      out.push_back(p);
    }
  }
  // The same repeat can occur between the last arc's end and the first arc's start, as in a square
  // with the largest radius.
  if (out.size() > 1 && std::fabs(out.back().x - out[0].x) + std::fabs(out.back().y - out[0].y) < 1e-4f) {
    out.pop_back();
  }
  return out;
}

std::vector<Point> SdlMesh::circleContour(Point centre, float radius, int segments) {
  std::vector<Point> out;
  out.reserve(std::size_t(segments));
  // Stops short of the full turn, since the contour closes itself and the point at 2 pi would
  // repeat the first.
  for (int s = 0; s < segments; ++s) {
    const float a = 2 * kPi * float(s) / float(segments);
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return out;
}

float SdlMesh::pixelSize(const Affine& t) {
  // The determinant is the area scale, so its root is the length scale: scaling by 2 both ways
  // gives 4, and half a local unit a pixel. A transform that flattens everything gives 0, which as
  // a feather means no soft edge.
  const float det = std::fabs(t.a * t.d - t.b * t.c);
  return det > 1e-12f ? 1.f / std::sqrt(det) : 0.f;
}

}  // namespace hv
