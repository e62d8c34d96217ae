#pragma once
// What the active screen shows, as data rather than pixels, for scripted runs ("dump NAME")
// and reviews. The format is stable (docs/scripted-runs.md documents it):
//
//   {
//     "screen":   "BusStopScreen",        class name of the active screen, null before one
//     "title":    "...", "subtitle": "...",  header texts; null when the screen has none
//     "status":   ["No bus stop found"],  shown status and hint texts of the screen (text
//                                          fields outside the header), back to front
//     "mapOpen":  false,                   whether the map overlay lies over the screen
//     "rows":     [{...}, ...],            the rows in order: the records the rows are
//                                          drawn from (null rows stay null)
//     "texts":    ["...", ...]             every text shown on the stage, back to front,
//                                          including those drawn into list rows
//     "route":    {"origin", "destination", only on the bus route screens: the row indexes
//                  "distance", "fare",       of the origin and destination (null for none)
//                  "payment", "rain"}        and what the destination row last showed
//     "trip":     {"options": [...],       on the trip screen only: every option with its
//                  "shown": 0 | null}        legs, and the option whose legs are listed
//     "alerts":   [{"stop", "service",      the armed arrival alerts; only when any are armed
//                   "lead"}, ...]
//     "notifications": [{"summary", "body"}]  notifications shown in this run; only when any
//     "textBoxes": {"scale": 1.5,          only when asked for (--text-boxes): the pixels a
//                   "boxes": [{"text",      point is drawn with, and for each of `texts`, in
//                     "x", "y", "width",   the same order, where its glyphs lie on the stage
//                     "height", "size",    (points), its font size there (points), and
//                     "covered"}]}          whether something drawn later lies over it
//   }

#include <nlohmann/json.hpp>

namespace platform::display {
class Stage;
}

class ScreenDump {
public:
  ScreenDump() = delete;

  static nlohmann::json capture(platform::display::Stage& stage, bool withTextBoxes = false);
  // The value of "textBoxes" for what the stage shows now.
  static nlohmann::json textBoxes(platform::display::Stage& stage);
};
