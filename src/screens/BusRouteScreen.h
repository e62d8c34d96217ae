#pragma once
// The stops along one direction of one bus service, in route order, seen from the stop where
// the rider boards (the origin). The origin row carries the live arrivals of that service
// there, refreshed with the same pacing as the bus stop screen and through the same arrival
// entry; the rider picks where to get off (at first the last stop) and that row shows the
// distance, the adult fare by card or cash, and a rain mark when the nowcast has rain near it.
//
// Opened with DATA = a records::StopService (SVC_NUM, SVC_DIR, SVC_SEQ, BS_CODE, SVC_OP,
// SVC_CAT, SVC_BS_CODE_ST, SVC_BS_CODE_END) and HISTORY = the screen Back returns to.
//
// Leaving cancels everything the screen scheduled: its timers and delayed calls belong to one
// owner token and go together, waiting replays are cancelled in the client, and a reply or
// database result that comes back afterwards only fills the caches.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Records.h"
#include "platform/display/juggler.h"
#include "platform/net/http_request.h"
#include "screens/ArrivalScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

class ImageButton;

namespace platform::display {
class Event;
class Image;
class TextField;
}  // namespace platform::display

class BusRouteScreen : public ArrivalScreen {
public:
  static const ScreenClass& screenClass();

  BusRouteScreen();
  ~BusRouteScreen() override;

  void createScreen() override;
  void restart() override;
  void exit() override;
  void redraw() override;
  void stageResized() override;

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
  bool onGestureTapAndHold(int itemIndex) override;
  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override;

  void onQueryBusArrival(const std::string& data, const platform::HttpHeaders& responseHeaders);
  void onQueryBusArrivalError(const std::string& error);
  // Refreshes the header from the stop records loaded so far.
  void onSQL();
  // Looks up the headway of a service for the current band of the Singapore day.
  void getBusFrequency(const std::string& service, int direction = 1);
  void getBusStopsAlongRoute(const std::string& service, int direction = 1);
  void resumeFromSleep();

  // The route rows' indexes of the origin and the chosen destination.
  std::optional<std::size_t> mOrigin;
  std::optional<std::size_t> mDestination;
  bool mShowCashFare = false;
  // {SI_SVC_NUM, SI_SVC_DIR, SVC_FREQ} of the route's service, or none.
  std::optional<nlohmann::json> bus_freq;
  platform::display::AnimationId mRedrawPending = platform::display::kNoAnimation;
  std::shared_ptr<platform::display::TextField> mSvcCategoryText;
  std::shared_ptr<ImageButton> mapsButton;

  // What the destination row showed at the last redraw: the distance text ("12.5km"), the
  // fare text ("S$1.50") and whether the rain mark was drawn; empty texts for none.
  struct DestinationShown {
    std::string distance;
    std::string fare;
    std::string payment;
    bool rain = false;
  };
  const DestinationShown& destinationShown() const { return mDestinationShown; }

  // The route rows in route order.
  const std::vector<records::RouteStop>& rows() const { return mListData; }
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  nlohmann::json dumpRow(int index) const override;

protected:
  void renderRow(int index, const platform::display::Rectangle& rect) override;

  // The service of DATA; one with no field set when there is none.
  const records::StopService& data() const;
  // The stop code of the origin in DATA; empty when there is none.
  std::string originCode() const;
  // The SVC_SEQ of DATA; none when it has none.
  std::optional<int> dataSequence() const;
  // Whether the screen is shown: between restart and exit.
  bool shown() const { return mShown; }
  // Schedules `call` after `seconds` on the frame clock under the screen's token; it does
  // nothing once the screen has been left.
  platform::display::AnimationId later(double seconds, std::function<void()> call,
                                       int repeatCount = 1);

  // Whether the variant for a service without a boarding stop draws a row's arrow.
  bool mDrawsArrows = false;
  // The colour the row being drawn was filled with (a bus's load, the operator's), if any.
  std::optional<std::uint32_t> mRowFill;

  // The arrival refresh: the origin's arrivals, asked for unless the origin is the route's
  // first stop.
  std::string arrivalStopCode() const override { return originCode(); }
  bool refreshesArrivals() const override;
  void requestArrivals(bool pulled) override;
  records::StopArrivals& arrivalEntry() override;

private:
  void onRoute(const nlohmann::json& result);
  void onMapsButton();
  void setMapsPicture(std::string_view textureName);
  void layoutHeader(bool withCategory);
  double headerTextWidth() const;
  void scrollToOrigin(bool animated);

  // Drawing parts of a row.
  // The origin's arrivals; true when the row lacks a prediction.
  bool drawOriginArrivals(const records::RouteStop& item, const platform::display::Rectangle& rect);
  // The hours text and the note ("No live times", "Last bus 23:41") of the origin row; true
  // when the hours text took the place of the headway.
  bool drawOriginHours(const records::RouteStop& item, const platform::display::Rectangle& rect,
                       bool lacksPrediction);
  // Draws one bus into a slot of the row, its colour over the row's whole height.
  void drawBus(const records::ArrivingBus& bus, double minutes, double slotX,
               const platform::display::Rectangle& rect, bool stale = false);
  void drawFrequency(const records::RouteStop& item, const platform::display::Rectangle& rect);
  void drawDestination(const records::RouteStop& item, const platform::display::Rectangle& rect);
  void drawRouteLine(int index, const platform::display::Rectangle& rect);
  void drawArrow(const platform::display::Rectangle& rect);

  bool mShown = false;
  bool mWithMap = false;
  bool mHeaderCategoryShown = false;
  std::shared_ptr<ImageButton> mToTopButton;
  bool mFrequencyLookup = false;
  DestinationShown mDestinationShown;
  std::unique_ptr<platform::display::Image> mArrowScratch;
  // The route's stops in route order.
  std::vector<records::RouteStop> mListData;
};
