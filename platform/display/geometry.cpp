/*
 * Works out overlaps and enclosures of rectangles from their edges, and composes, inverts and
 * applies affine matrices. Results are turned back from edges into origin and size; nothing is
 * stored between calls.
 */
#include "platform/display/geometry.h"

namespace platform::display {

Rectangle Rectangle::intersection(const Rectangle& other) const {
  double l = std::max(x, other.x), t = std::max(y, other.y);
  double r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
  // Rectangles that only touch do not overlap: x from 0 to 10 against 10 to 20 gives l = r = 10,
  // hence the empty result.
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& other) const {
  double l = std::min(x, other.x), t = std::min(y, other.y);
  double r = std::max(right(), other.right()), b = std::max(bottom(), other.bottom());
  return {l, t, r - l, b - t};
}

Matrix Matrix::then(const Matrix& o) const {
  return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
          o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

Matrix Matrix::inverted() const {
  double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return {};
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

// Needs all four corners, since a rotation or a negative scale can make any of them the extreme
// one.
Rectangle Matrix::transformBounds(const Rectangle& r) const {
  Point p[4] = {transform({r.x, r.y}), transform({r.right(), r.y}), transform({r.x, r.bottom()}),
                transform({r.right(), r.bottom()})};
  double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
  for (const Point& q : p) {
    l = std::min(l, q.x);
    t = std::min(t, q.y);
    rr = std::max(rr, q.x);
    bb = std::max(bb, q.y);
  }
  return {l, t, rr - l, bb - t};
}

}  // namespace platform::display
