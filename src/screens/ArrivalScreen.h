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
  // A stale bus (stale()) keeps its mark and colour with its minutes dimmed.
  void drawBus(const nlohmann::json& bus, double minutes, double slotX,
               const platform::display::Rectangle& rect,
               const platform::display::Rectangle& background, bool stale = false);
  // A headway ("8-12") on the dark row of a service without prediction: its bounds above and
  // below the timer mark in the row's last slot. False, drawing nothing, when the headway says
  // the service does not run now.
  bool drawHeadway(const std::string& text, const platform::display::Rectangle& rect);

  // The first and last bus text of a service without estimate ("First bus 05:32", "Last bus
  // left 23:41", "No service today") on the dark row, in the two slots: its words above, the
  // time (or "today") below.
  void drawHours(const std::string& text, const platform::display::Rectangle& rect);
  // A short note ("No live times", "Last bus 23:41") at the right end of `box`, small.
  void drawRowNote(std::string_view text, const platform::display::Rectangle& box);

  // Whether a stored service record came in a reply older than STALE_MS by the device clock.
  static bool stale(const nlohmann::json& record, double deviceNowMs);
  // Whether a stop's arrival entry says plainly that service `service` has no live times: the
  // last query failed, or a reply came and did not carry the service.
  static bool noLiveTimes(const nlohmann::json* entry, const std::string& service);

  static constexpr double STALE_MS = 120'000;

  // The one size of every minute count (two digits fit a slot).
  double mMinutesFontSize = 36;
};
