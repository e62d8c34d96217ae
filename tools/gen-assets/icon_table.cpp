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
    IconSpec{"ICON_ACCESSIBLE", "accessible", kBase},       // wheelchair-accessible bus
    IconSpec{"ICON_ALERT", "error_outline", kBase},         // error mark, off-service buses
    IconSpec{"ICON_BACKSPACE", "backspace", kBase},         // keypad delete key
    IconSpec{"ICON_BEARING", "navigation", kBase},          // a service's direction of travel
    IconSpec{"ICON_BOOKMARK", "bookmark", kBase},           // bookmarked stop or service
    IconSpec{"ICON_BUS", "directions_bus", kBase},          // a bus arriving now
    IconSpec{"ICON_CIRCLE", "radio_button_unchecked", 12},  // a stop on the route line
    IconSpec{"ICON_DOWN", "arrow_downward", kBase},         // pull-down hint, turned for others
    IconSpec{"ICON_GEAR", "settings", kBase},               // settings button
    IconSpec{"ICON_LOCATION", "location_on", kBase},        // stops near the device
    IconSpec{"ICON_LOOP", "loop", kBase},                   // a loop service
    IconSpec{"ICON_MAP", "map", kBase},                     // show the route on a map
    IconSpec{"ICON_MRT", "subway", kBase},                  // rail station (train in a tunnel)
    IconSpec{"ICON_NO", "close", kBase},                    // switch off, close
    IconSpec{"ICON_RAIN", "beach_access", kBase},     // open umbrella: rain at the destination
    IconSpec{"ICON_RESTORE", "restore", kBase},       // automatic refresh
    IconSpec{"ICON_SPIN", "autorenew", kBase},        // busy spinner, turns about its centre
    IconSpec{"ICON_STAR", "star", kBase},             // rate the app
    IconSpec{"ICON_STOP", "departure_board", kBase},  // a bus stop and its arrivals
    IconSpec{"ICON_SWIPE", "swipe", 48},              // swipe-to-navigate hint
    IconSpec{"ICON_TARGET", "my_location", kBase},    // search target
    IconSpec{"ICON_TIMER", "timer", kBase},           // service frequency, next bus
    IconSpec{"ICON_YES", "check", kBase},             // switch on
};

}  // namespace

std::span<const IconSpec> iconTable() {
  return kIcons;
}

}  // namespace gen_assets
