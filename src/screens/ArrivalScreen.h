#pragma once
// The screen both arrival screens (a stop's services, a service's route) are: their arrival
// refresh (the pull-down, the timed queries paced by net/ArrivalPacing), the spinner it shows,
// what they read and draw alike in a row (a bus's slot, fitted labels, names, the records'
// numbers, the load colours, the minute counts' size) and the listeners a visit registers.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/ArrivalRecords.h"
#include "platform/display/juggler.h"
#include "screens/AppScreen.h"
#include "screens/ScreenVisit.h"

namespace platform::display {
class Event;
class Image;
}  // namespace platform::display

class ArrivalScreen : public AppScreen {
public:
  // The rider's pull-down: the arrivals at once.
  bool onGesturePullDownAndRelease() override;
  // Asks for the arrivals `delay` seconds from now at the latest; negative: the rider pulled
  // down, query at once; NaN: only remembered.
  void flagForUpdate(double delay = 60);

  // The timed query waiting to be sent, or none.
  platform::display::AnimationId mUpdatePending = platform::display::kNoAnimation;
  // The header's spinner, turning while a query is out.
  std::shared_ptr<platform::display::Image> mBusyIndicator;

protected:
  // The width of one bus's slot in a row: its load colour, its mark and its minute count.
  static constexpr double kSlotWidth = 30;
  // Room left on each side of a minute count, so that the two slots' numbers stay apart.
  static constexpr double kMinutesMargin = 2;

  // The code of the stop whose arrivals are shown; empty when there is none.
  virtual std::string arrivalStopCode() const = 0;
  // Whether the screen asks for arrivals at all now (a route's first stop has no prediction).
  virtual bool refreshesArrivals() const { return true; }
  // Sends the arrival query; `pulled` when the rider pulled down for it.
  virtual void requestArrivals(bool pulled) = 0;
  // The stop's entry in the shared arrival cache, created when missing.
  virtual records::StopArrivals& arrivalEntry() = 0;

  // The parts both arrival screens open with, after AppScreen::createScreen: the minute
  // counts' size, the pull-down hint and arrow under the rows, the header's mark.
  void createArrivalParts(std::string_view headerIcon);

  // The header shown at once, without its slide.
  void showHeader();

  // The timed query, once the pacing allows it (else it waits that long again).
  void timedUpdate();
  void showBusy();
  void hideBusy();
  bool busyShown() const;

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
  void drawBus(const records::ArrivingBus& bus, double minutes, double slotX,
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
  static bool stale(const records::ServiceArrival& record, double deviceNowMs);
  // Whether a stop's arrival entry says plainly that service `service` has no live times: the
  // last query failed, or a reply came and did not carry the service.
  static bool noLiveTimes(const records::StopArrivals* entry, const std::string& service);

  static constexpr double STALE_MS = 120'000;

  // The integer value of a headway part: its leading digits, 0 when it has none.
  static int leadingInteger(const std::string& text);
  // The colour of a bus's load ("Load": seats, standing, limited standing).
  static std::uint32_t loadColor(const records::ArrivingBus& bus);
  // Every minute count at one size: the largest up to FONTSIZE_NORMAL at which two digits fit
  // their slot within its margins.
  static double minutesFontSize();
  // A setting of the app ("HIDE_RAIN", "NO_REFRESH", ...) as the rider left it.
  static bool setting(std::string_view name);

  // The one size of every minute count (two digits fit a slot).
  double mMinutesFontSize = 36;
  // The last delay asked of flagForUpdate: negative while a pull-down's query is out; NaN
  // for none.
  double mRefreshAsked = std::numeric_limits<double>::quiet_NaN();
  platform::display::AnimationId mBusySpin = platform::display::kNoAnimation;
  // What the current visit scheduled (delayed calls, database replies); exit() cancels it.
  ScreenVisit mVisit;
};
