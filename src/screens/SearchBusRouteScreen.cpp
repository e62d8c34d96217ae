/*
 * Narrows the bus route screen to a view without an origin: the base builds the layout, the
 * pull-down parts are taken out again, and a tap hands a completed record to the full route
 * screen.
 */
#include "screens/SearchBusRouteScreen.h"

#include "Application.h"
#include "net/API.h"
#include "platform/display/display_object_container.h"
#include "platform/display/sprite.h"
#include "platform/display/text_field.h"

const ScreenClass& SearchBusRouteScreen::screenClass() {
  static const ScreenClass kClass =
      ScreenClass::of<SearchBusRouteScreen>("screens::SearchBusRouteScreen");
  return kClass;
}

void SearchBusRouteScreen::createScreen() {
  BusRouteScreen::createScreen();
  // Nothing here refreshes, so a pull-down shows nothing.
  if (mPullDownText) mBackgroundLayer->removeChild(mPullDownText.get());
  // Removed from the layer while the pointer still names it; the reset comes after.
  if (mPullDownArrow) mBackgroundLayer->removeChild(mPullDownArrow.get());
  mPullDownText.reset();
  mPullDownArrow.reset();
}

bool SearchBusRouteScreen::onGesturePullDownAndRelease() {
  // Answers the gesture without calling the base class.
  return true;
}

bool SearchBusRouteScreen::onGestureTapItem(int itemIndex, double tapX, double tapY) {
  (void)tapX;
  (void)tapY;
  // Checked before the cast, which would turn a negative index into a huge one.
  if (!rowExists(itemIndex)) return false;
  const records::RouteStop& row = rows()[static_cast<std::size_t>(itemIndex)];
  if (row.SR_BS_CODE.empty()) return false;
  if (!API::instance().getBusStopInfo(row.SR_BS_CODE)) return false;

  // The service as boarded at the tapped stop.
  records::StopService record = data();
  // Filled into a copy, so this screen's own record stays without a stop.
  record.BS_CODE = row.SR_BS_CODE;
  record.SVC_SEQ = row.SR_ROUT_SEQ;
  Application::instance().setScreen(BusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
                                    {.DATA = record, .HISTORY = screenClass()});
  return true;
}
