#pragma once
// Where the keyboard focus goes next among a screen's targets (its buttons and rows), given
// their boxes in one space: Tab and Shift+Tab walk them in the order given, wrapping round;
// the arrow keys go to the nearest target that lies wholly on that side of the focused one,
// and stay when there is none, so an arrow never jumps across the screen.

#include <cstddef>
#include <optional>
#include <span>

#include "platform/display/geometry.h"

enum class FocusMove { kNext, kPrevious, kUp, kDown, kLeft, kRight };

// The index of the target to focus; `current` is the focused one, if any. With nothing
// focused, forward moves (next, down, right) start at the first target and the others at the
// last. Empty when there are no targets.
std::optional<std::size_t> nextFocus(std::span<const platform::display::Rectangle> targets,
                                     std::optional<std::size_t> current, FocusMove move);
