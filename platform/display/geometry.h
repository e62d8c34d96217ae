#pragma once
// Points, axis-aligned rectangles and 2D affine matrices of the display, in points.

#include <algorithm>
#include <cmath>

namespace platform::display {

struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
  double length() const { return std::hypot(x, y); }
};

inline Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
inline double distance(Point a, Point b) {
  return (a - b).length();
}

struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Rectangle&, const Rectangle&) = default;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  // Left and top edges are inside, right and bottom edges are not.
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
  // The overlap; an empty rectangle when there is none.
  Rectangle intersection(const Rectangle& other) const;
  // The smallest rectangle holding both.
  Rectangle unionWith(const Rectangle& other) const;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  friend bool operator==(const Matrix&, const Matrix&) = default;
  static Matrix identity() { return {}; }
  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  Point transform(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // This matrix followed by `outer`.
  Matrix then(const Matrix& outer) const;
  // The inverse; the identity for a matrix that cannot be inverted (a scale of 0).
  Matrix inverted() const;
  // The bounds of a rectangle mapped through this matrix.
  Rectangle transformBounds(const Rectangle& r) const;
};

}  // namespace platform::display
