#include "icon_table.h"

#include <array>

namespace gen_assets {

namespace {

// Most icons are drawn scaled to 12..28 points, a few (busy spinner, error mark, backspace
// key) at their natural size: 32 points covers all of them. The stop circle sits between
// route-line pieces 10 points apart, so its ring is 10 points across in a 12-point box; the
// swipe hint stands alone on its band and is larger.
constexpr int kBase = 32;

constexpr std::array kIcons{
    IconEntry{"ICON_ACCESSIBLE", "accessible", kBase},  // wheelchair-accessible bus
    IconEntry{"ICON_ALERT", "error_outline", kBase},    // error mark, off-service buses
    IconEntry{"ICON_BACKSPACE", "backspace", kBase},    // keypad delete key
    IconEntry{"ICON_BEARING", "navigation", kBase},     // a service's direction of travel
    IconEntry{"ICON_BOOKMARK", "bookmark", kBase},      // bookmarked stop or service
    IconEntry{"ICON_BUS", "directions_bus", kBase},     // a bus arriving now
    IconEntry{"ICON_CIRCLE", "trip_origin", 12},        // a stop on the route line: a ring
    IconEntry{"ICON_DOWN", "arrow_downward", kBase},    // pull-down hint, turned for others
    IconEntry{"ICON_GEAR", "settings", kBase},          // settings button
    IconEntry{"ICON_LOCATION", "location_on", kBase},   // stops near the device
    IconEntry{"ICON_LOOP", "repeat", kBase},            // a loop service: a closed circuit
    IconEntry{"ICON_MAP", "map", kBase},                // show the route on a map
    IconEntry{"ICON_MRT", "tram", kBase},              // rail station: the pantograph reads as rail
    IconEntry{"ICON_NO", "close", kBase},              // switch off, close
    IconEntry{"ICON_RAIN", "beach_access", kBase},     // open umbrella: rain at the destination
    IconEntry{"ICON_RESTORE", "restore", kBase},       // automatic refresh
    IconEntry{"ICON_SPIN", "autorenew", kBase},        // busy spinner, turns about its centre
    IconEntry{"ICON_STAR", "star", kBase},             // rate the app
    IconEntry{"ICON_STOP", "departure_board", kBase},  // a bus stop and its arrivals
    IconEntry{"ICON_SWIPE", "swipe", 48},              // swipe-to-navigate hint
    IconEntry{"ICON_TARGET", "my_location", kBase},    // search target
    IconEntry{"ICON_TIMER", "timer", kBase},           // service frequency, next bus
    IconEntry{"ICON_TRIP", "directions", kBase},       // a trip from door to door
    IconEntry{"ICON_WALK", "directions_walk", kBase},  // a trip's walk
    IconEntry{"ICON_YES", "check", kBase},             // switch on
};

}  // namespace

std::span<const IconEntry> iconTable() {
  return kIcons;
}

}  // namespace gen_assets
