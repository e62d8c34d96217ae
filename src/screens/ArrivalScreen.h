#pragma once
// The screen both arrival screens (a stop's services, a service's route) are: what they draw
// alike in a row (a bus's slot, fitted labels, names) and the listeners a visit registers.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "screens/AppScreen.h"

namespace platform::display {
class Event;
}  // namespace platform::display

class ScreenVisit;

class ArrivalScreen : public AppScreen {
protected:
  // Listens, for the visit, to the bus records' updates, the return to the foreground and the
  // Back key (onBackKey); every handler is guarded by the visit.
  void listenForArrivalEvents(ScreenVisit& visit, std::function<void()> onBusInfo,
                              std::function<void()> onActivate);

  // Back: the map overlay first, else what a swipe right does.
  void onBackKey(platform::display::Event& event);

  // One line of text shrunk to fit its box, centred on its capitals.
  double drawFitted(std::string_view text, const platform::display::Rectangle& box, double fontSize,
                    std::uint32_t color, platform::display::HAlign hAlign, double alpha = 1.0);
  // A name or road at its size, ending in "…" when too long for its box.
  double drawLine(std::string_view text, const platform::display::Rectangle& box, double fontSize,
                  std::uint32_t color, double alpha = 1.0);
  // Draws one bus into a slot of the row starting at `slotX`: its load colour over
  // `background`, its mark or minute count, and the accessible mark.
  void drawBus(const nlohmann::json& bus, double minutes, double slotX,
               const platform::display::Rectangle& rect,
               const platform::display::Rectangle& background);
  // A headway ("8-12") on the dark row of a service without prediction: its bounds above and
  // below the timer mark in the row's last slot. False, drawing nothing, when the headway says
  // the service does not run now.
  bool drawHeadway(const std::string& text, const platform::display::Rectangle& rect);

  // The one size of every minute count (two digits fit a slot).
  double mMinutesFontSize = 36;
};
