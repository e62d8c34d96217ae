#pragma once
// The real app at Dhoby Ghaut (Nearby's setup: the desktop extension, velombar-sim in this
// process, the shipped database), with what the rail station screen's tests look at: the
// screen, its map, its header button, the station rows as the database holds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Root.h"
#include "display/ImageButton.h"
#include "display/MRTMap.h"
#include "platform/display/image.h"
#include "platform/sql/sql_database.h"
#include "screens/MRTScreen.h"
#include "tests/src/screens/nearby_app.h"
#include "tests/support/paths.h"
#include "utils/AssetManager.h"

namespace rail_screen_test {

using nlohmann::json;

class RailApp : public nearby_test::NearbyApp {
public:
  explicit RailApp(const nearby_test::NearbySetup& setup = {}) : NearbyApp(setup) {}

  MRTScreen* rail() const {
    return dynamic_cast<MRTScreen*>(app().getScreen(MRTScreen::screenClass()));
  }
  bool railActive() const { return rail() != nullptr && activeScreen() == rail(); }

  // Shows the rail screen by a swipe's transition and waits for its station list.
  bool openByRing() {
    app().setScreen(MRTScreen::screenClass(), Screen::TRANSIT_SLIDE_FROM_RIGHT);
    const bool listed = runUntil([&] { return rail() && !rail()->stationList.empty(); });
    step(0.5);
    return listed;
  }

  // Whether the header's right button shows that texture.
  bool settingsShows(std::string_view textureName) const {
    if (!rail() || !rail()->settingsButton || !rail()->settingsButton->image()) return false;
    return rail()->settingsButton->image()->texture() == Root::assets->getTexture(textureName);
  }
  bool mapVisible() const { return rail() && rail()->mMRTMap && isShown(*rail()->mMRTMap); }

  // A pull-down held long enough and far enough, then released.
  void pullDown() {
    drag({160, 120}, {160, 360}, 0.8);
    step(1.0);
  }
};

struct StationRow {
  std::string code;
  std::string name;
};

// Every station with a code, as the database file holds them, unordered.
inline std::vector<StationRow> stationsInDatabase() {
  std::vector<StationRow> out;
  auto opened = platform::SqlDatabase::open(testing_support::builtDatabase());
  auto* db = std::get_if<platform::SqlDatabase>(&opened);
  if (!db) {
    ADD_FAILURE() << "cannot open " << testing_support::builtDatabase();
    return out;
  }
  auto outcome = db->execute("SELECT STN_CODE AS A, STN_NAME AS B FROM MRT_STATIONS");
  auto* result = std::get_if<platform::SqlResult>(&outcome);
  if (!result) {
    ADD_FAILURE() << "cannot read MRT_STATIONS";
    return out;
  }
  for (const json& row : result->rows) {
    if (!row["A"].is_string() || row["A"].get<std::string>().empty()) continue;
    out.push_back(
        {row["A"].get<std::string>(), row["B"].is_string() ? row["B"].get<std::string>() : ""});
  }
  return out;
}

inline std::vector<std::string> codesOf(const std::string& full) {
  std::vector<std::string> codes;
  std::string part;
  for (char c : full + "/") {
    if (c == '/') {
      if (!part.empty()) codes.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return codes;
}

}  // namespace rail_screen_test
