#include "screens/FocusOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace display = platform::display;

namespace {

// Boxes that share an edge (a row and the one under it) count as lying on either side.
constexpr double kEdgeSlack = 0.5;

bool forward(FocusMove move) {
  return move == FocusMove::kNext || move == FocusMove::kDown || move == FocusMove::kRight;
}

// The gap between two intervals; 0 when they overlap.
double gap(double a0, double a1, double b0, double b1) {
  return std::max({0.0, b0 - a1, a0 - b1});
}

// How far `to` lies from `from` in the direction of the move, or nothing when it does not
// lie wholly on that side. The distance across the move weighs double, so that a target
// straight ahead wins over a nearer one off to the side.
std::optional<double> distance(const display::Rectangle& from, const display::Rectangle& to,
                               FocusMove move) {
  double along = 0, across = 0;
  switch (move) {
    case FocusMove::kDown:
      if (to.y < from.bottom() - kEdgeSlack) return std::nullopt;
      along = to.y - from.bottom();
      across = gap(from.x, from.right(), to.x, to.right());
      break;
    case FocusMove::kUp:
      if (to.bottom() > from.y + kEdgeSlack) return std::nullopt;
      along = from.y - to.bottom();
      across = gap(from.x, from.right(), to.x, to.right());
      break;
    case FocusMove::kRight:
      if (to.x < from.right() - kEdgeSlack) return std::nullopt;
      along = to.x - from.right();
      across = gap(from.y, from.bottom(), to.y, to.bottom());
      break;
    case FocusMove::kLeft:
      if (to.right() > from.x + kEdgeSlack) return std::nullopt;
      along = from.x - to.right();
      across = gap(from.y, from.bottom(), to.y, to.bottom());
      break;
    case FocusMove::kNext:
    case FocusMove::kPrevious:
      return std::nullopt;
  }
  return std::max(0.0, along) + 2 * across;
}

double centreOffset(const display::Rectangle& a, const display::Rectangle& b) {
  return std::hypot((a.x + a.width / 2) - (b.x + b.width / 2),
                    (a.y + a.height / 2) - (b.y + b.height / 2));
}

}  // namespace

std::optional<std::size_t> nextFocus(std::span<const display::Rectangle> targets,
                                     std::optional<std::size_t> current, FocusMove move) {
  if (targets.empty()) return std::nullopt;
  const std::size_t count = targets.size();
  if (!current || *current >= count) return forward(move) ? 0 : count - 1;
  const std::size_t at = *current;
  if (move == FocusMove::kNext) return (at + 1) % count;
  if (move == FocusMove::kPrevious) return (at + count - 1) % count;

  const display::Rectangle& from = targets[at];
  std::optional<std::size_t> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  double bestOffset = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    if (i == at) continue;
    const std::optional<double> d = distance(from, targets[i], move);
    if (!d) continue;
    // Equal distances go to the target whose centre lies nearest, then to the first.
    const double offset = centreOffset(from, targets[i]);
    if (*d < bestDistance || (*d == bestDistance && offset < bestOffset)) {
      best = i;
      bestDistance = *d;
      bestOffset = offset;
    }
  }
  return best ? best : current;
}
