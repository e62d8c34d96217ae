#pragma once
// The parameters of a screen, under the system's names: `DATA`, the record the screen is
// opened for, and `HISTORY`, the screen class Back returns to (or `SystemBack`: Back is left
// to the system).
//
//   app.setScreen(BusStopScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT,
//                 {.DATA = records::Stop{code}, .HISTORY = NearByListScreen::screenClass()});

#include <optional>
#include <variant>

#include "core/Records.h"
#include "screens/ScreenClass.h"

// A HISTORY that hands Back to the system instead of to a screen.
struct SystemBack {
  bool operator==(const SystemBack&) const = default;
};

using ScreenHistory = std::variant<ScreenClass, SystemBack>;

struct ScreenParams {
  std::optional<ScreenRecord> DATA{};
  std::optional<ScreenHistory> HISTORY{};

  // The record under DATA when it is of kind T; null otherwise.
  template <typename T>
  const T* data() const {
    return DATA ? std::get_if<T>(&*DATA) : nullptr;
  }
  // The screen class under HISTORY; null when there is none.
  const ScreenClass* history() const {
    return HISTORY ? std::get_if<ScreenClass>(&*HISTORY) : nullptr;
  }

  // Copies every parameter other holds onto these; those other lacks keep their values.
  void copyFrom(const ScreenParams& other);
};
