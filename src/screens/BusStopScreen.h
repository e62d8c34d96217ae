#pragma once
// The screen of one bus stop: a row per service boarding there with where it goes and the
// minutes to its next two buses, coloured by how full they are, or the scheduled headway when
// the service gives no prediction. It refreshes itself on a timer paced by the arrival times,
// on pull-down and on return to the foreground, always through the rate-limited client.
//
// Opened with "DATA" = {"BS_CODE": code} and "HISTORY" = the screen Back returns to.

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/ArrivalReply.h"
#include "platform/display/juggler.h"
#include "platform/net/http_request.h"
#include "screens/ArrivalScreen.h"
#include "screens/ScreenClass.h"
#include "screens/ScreenVisit.h"

namespace platform::display {
class Event;
class Image;
}  // namespace platform::display

class ImageButton;

class BusStopScreen : public ArrivalScreen {
public:
  static const ScreenClass& screenClass();

  void createScreen() override;
  void stageResized() override;
  void restart() override;
  void exit() override;
  void redraw() override;

  bool onGestureTapItem(int itemIndex, double tapX, double tapY) override;
  bool onGestureTapAndHold(int itemIndex) override;
  bool onGestureSwipeRight() override;
  bool onGestureSwipeLeft() override;

  void onQueryBusArrival(const std::string& data, const platform::HttpHeaders& responseHeaders);
  void onQueryBusArrivalError(const std::string& error);
  // Looks up the headway of a service for the current band of the Singapore day.
  void getBusFrequency(const std::string& service, int direction = 1);
  void onSQLResult();
  void sortList();
  void resumeFromSleep();

  // The headway column for a Singapore time of day written hours × 100 + minutes.
  static const char* frequencyColumn(int singaporeTimeOfDay);
  // Singapore time of day (hours × 100 + minutes) of a device clock reading.
  static int singaporeTimeOfDay(double epochMs);

  // Service number "-" direction -> headway text.
  std::map<std::string, std::string> bus_freq;
  platform::display::AnimationId mRedrawPending = platform::display::kNoAnimation;
  std::shared_ptr<ImageButton> mToTopButton;

protected:
  // The rows: the services calling at the stop, bookmarked ones first.
  int rowCount() const override { return static_cast<int>(mListData.size()); }
  nlohmann::json dumpRow(int index) const override;
  void renderRow(int index, const platform::display::Rectangle& rect) override;

  // The arrival refresh: the stop's arrivals; a pull-down on a stop opened for one service
  // asks for that service.
  std::string arrivalStopCode() const override { return stopCode(); }
  void requestArrivals(bool pulled) override;
  records::StopArrivals& arrivalEntry() override;

private:
  // The code of the stop in DATA; empty when there is none.
  std::string stopCode() const;
  void fillHeader();
  void queryArrivals(const std::optional<std::string>& service);
  // Takes an arrival reply into the shared cache with its receipt stamp.
  static ArrivalReply::Intake takeIntoCache(const std::string& data,
                                            const platform::HttpHeaders& responseHeaders);
  bool isBookmarked(const records::StopService& row) const;

  // Draws one bus into a slot of the row, its colour inset by a point at top and bottom.
  void drawBus(const records::ArrivingBus& bus, double minutes, double slotX,
               const platform::display::Rectangle& rect, bool stale = false);
  // The headway part of a row without prediction; true when the headway says the service
  // does not run now (the row is dimmed).
  bool drawFrequency(const records::StopService& item, const platform::display::Rectangle& rect);

  // Headway lookups waiting for their statement, so one row does not queue one per redraw.
  std::set<std::string> mFrequencyLookups;
  std::vector<records::StopService> mListData;
};
