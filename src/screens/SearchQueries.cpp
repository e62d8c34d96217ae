// The searches of the search screen: by service number, by stop code, around a postal code
// (the local table, else the geocoder) and the landmark lists. Every value typed, read from
// the database or from the geocoder reaches a statement as a bound parameter.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Application.h"
#include "com/quorvane/googleplay/AppExtension.h"
#include "core/Ads.h"
#include "core/Bookmarks.h"
#include "core/Location.h"
#include "core/SQL.h"
#include "net/API.h"
#include "platform/display/event.h"
#include "platform/runtime/runtime.h"
#include "screens/BusStopScreen.h"
#include "screens/RowFields.h"
#include "screens/ScreenTiming.h"
#include "screens/SearchBusRouteScreen.h"
#include "screens/SearchInput.h"
#include "screens/SearchScreen.h"
#include "screens/SearchStatements.h"

namespace display = platform::display;
using nlohmann::json;

namespace {

using namespace row_fields;

using screens::statements::kServicesByNumber;
using screens::statements::kStationsInBox;
using screens::statements::kStopsInBox;
// The doubled backslash reaches SQL as a single one, the escape character stopCodePatterns()
// writes. Stops whose latitude or longitude is null or 0 are left out of the result.
constexpr const char* kStopsByCode =
    "SELECT BS_CODE FROM BUS_STOPS WHERE (BS_CODE LIKE ?1 ESCAPE '\\' OR BS_CODE LIKE ?2 ESCAPE "
    "'\\') AND LATITUDE IS NOT NULL AND LONGITUDE IS NOT NULL AND LATITUDE <> 0 AND LONGITUDE <> 0";
constexpr const char* kPostcodePosition =
    "SELECT LATITUDE, LONGITUDE FROM POSTCODES WHERE POSTCODE = ?1";
constexpr const char* kRememberPostcode =
    "INSERT INTO POSTCODES (POSTCODE, LATITUDE, LONGITUDE) VALUES (?1, ?2, ?3)";
constexpr const char* kLandmarkCategories = "SELECT CAT FROM LANDMARKS GROUP BY CAT ORDER BY CAT";
// Must not select CAT: onLandmarks() takes rows that have that column for categories and the
// others for places.
constexpr const char* kLandmarkPlaces =
    "SELECT PLACE, POSTCODE FROM LANDMARKS WHERE CAT = ?1 ORDER BY PLACE COLLATE NOCASE";

constexpr std::string_view kLocationError = "LOCATION_ERROR";
constexpr std::string_view kAddressLocationFound = "ADDRESS_LOCATION_FOUND";
constexpr std::string_view kAddressNotFound = "ADDRESS_NOT_FOUND";

// Applied only when the box holds more than kMaxStations stations; up to three are kept however
// far away they are.
constexpr double kMaxStationMetres = 1000;
constexpr std::size_t kMaxStations = 3;

// A position a search can stand on: finite and on the globe.
bool placeable(double lat, double lng) {
  // The ends count as valid, so a latitude of 90 or a longitude of -180 passes.
  return std::isfinite(lat) && std::isfinite(lng) && std::abs(lat) <= 90 && std::abs(lng) <= 180;
}

// Stop codes sort by their numeric value; a code that is not all digits ("N1234") comes
// after every numeric one, and such codes sort among themselves by their text.
// A stop's or station's DISTANCE; 0 for other rows.
double distanceOf(const SearchScreen::Row& row) {
  return std::visit(
      [](const auto& record) -> double {
        // Chosen at compile time for each record type. A record whose DISTANCE is still unset also
        // gives 0 and so sorts to the front.
        if constexpr (requires { record.DISTANCE; }) return record.DISTANCE.value_or(0);
        return 0;
      },
      row);
}

// Rows of stops found by their code.
bool stopCodeBefore(const SearchScreen::Row& a, const SearchScreen::Row& b) {
  // std::get throws on any other kind of row, so this comparison is only for lists made up of
  // stops alone.
  const std::string& x = std::get<records::Stop>(a).BS_CODE;
  const std::string& y = std::get<records::Stop>(b).BS_CODE;
  const bool xNumeric = SearchInput::allDigits(x), yNumeric = SearchInput::allDigits(y);
  if (xNumeric != yNumeric) return xNumeric;
  if (!xNumeric) return x < y;
  // Without leading zeros the longer number is the larger; equal lengths compare as text.
  const auto significant = [](const std::string& s) {
    // "0123" becomes "123", and a code of nothing but zeros becomes empty and sorts as the
    // smallest. Comparing digits as text also means that a long code cannot overflow an integer.
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string_view() : std::string_view(s).substr(first);
  };
  const std::string_view sx = significant(x), sy = significant(y);
  // "0999" comes before "1234", since three significant digits are fewer than four.
  if (sx.size() != sy.size()) return sx.size() < sy.size();
  if (sx != sy) return sx < sy;
  // Equal values such as "012" and "12" still need a fixed order; as text "012" comes first.
  return x < y;
}

}  // namespace

// Lets a reply through only while the visit lasts and no newer search has begun. The count is read
// when the callback is wrapped, so a search must raise mSearchCount first: a reply wrapped at 4 is
// dropped once the count is 5.
SQL::Callback SearchScreen::current(SQL::Callback callback) {
  const std::uint64_t search = mSearchCount;
  return mVisit.guard([this, search, callback = std::move(callback)](const json& result) {
    if (search == mSearchCount) callback(result);
  });
}

// ---------------------------------------------------------------------------------------
// By service number

void SearchScreen::searchBusRoutes(const std::string& digits) {
  ++mSearchCount;
  _searchAddress.reset();
  emptyList();
  setHeaderIcon("ICON_TARGET");
  const std::optional<SearchInput::ServiceNumber> number = SearchInput::serviceNumber(digits);
  // Answered without a query: a lone zero, or text that serviceNumber() does not accept.
  if (digits == "0" || !number) {
    setHint(NO_MATCH_TEXT);
    showSearchPanel(true);
    return;
  }
  // The length goes along because the value loses leading zeros: "7" binds 7 and 1, "07" binds 7
  // and 2.
  SQL::instance().run(kServicesByNumber, json::array({number->value, number->length}),
                      current([this](const json& result) { onBusRoutes(result); }));
}

void SearchScreen::onBusRoutes(const json& result) {
  if (failed(result)) return;
  const json rows = rowsOf(result);
  if (rows.empty()) {
    setHeaderIcon("ICON_TARGET");
    setHint(NO_MATCH_TEXT);
    showSearchPanel(true);
    return;
  }
  mListData.clear();
  std::vector<records::StopService> services;
  for (const json& row : rows) services.push_back(records::StopService::fromRow(row));
  mListData.assign(services.begin(), services.end());
  API& api = API::instance();
  for (const records::StopService& service : services) {
    // A service without a first or last stop code asks with an empty string.
    api.getBusStopInfo(service.SVC_BS_CODE_ST.value_or(""));
    api.getBusStopInfo(service.SVC_BS_CODE_END.value_or(""));
  }
  setSearchText("");
  setHeaderIcon("ICON_BEARING");
  setTitle("Bus Routes");
  hideSearchPanel();
  mRedrawRequired = true;
  // A single match opens its route at once. This comes last, when this screen's own list, title
  // and icon are already set.
  if (services.size() == 1) {
    Application::instance().setScreen(
        SearchBusRouteScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
        {.DATA = services.front(), .HISTORY = SearchScreen::screenClass()});
  }
}

// ---------------------------------------------------------------------------------------
// By stop code

void SearchScreen::searchBusStops(const std::string& digits) {
  ++mSearchCount;
  _searchAddress.reset();
  emptyList();
  const std::array<std::string, 2> patterns = SearchInput::stopCodePatterns(digits);
  SQL::instance().run(kStopsByCode, json::array({patterns[0], patterns[1]}),
                      current([this](const json& result) { onBusStops(result); }));
}

void SearchScreen::onBusStops(const json& result) {
  if (failed(result)) return;
  const json rows = rowsOf(result);
  if (rows.empty()) {
    setHeaderIcon("ICON_TARGET");
    setHint(NO_MATCH_TEXT);
    showSearchPanel(true);
    return;
  }
  mListData.clear();
  for (const json& row : rows) mListData.emplace_back(records::Stop::fromRow(row));
  setSearchText("");
  setHeaderIcon("ICON_STOP");
  setTitle("Bus Stops");
  hideSearchPanel();
  for (const Row& row : mListData) {
    const std::string& code = std::get<records::Stop>(row).BS_CODE;
    if (!API::GetBusRoutesAtBusStop(code)) {
      // Guarded by the visit and not by current(): the reply only asks for a redraw, which does no
      // harm after a newer search.
      API::queryBusRoutesAtBusStop(
          code, mVisit.guard([this](const API::StopServices&) { onSQLResult(); }));
    }
  }
  std::stable_sort(mListData.begin(), mListData.end(), stopCodeBefore);
  mRedrawRequired = true;
  // The new list may be shorter than the one that was scrolled before.
  clampScroll(rowsScrollLimit(), true);
  if (mListData.size() == 1) {
    Application::instance().setScreen(
        BusStopScreen::screenClass(), TRANSIT_SLIDE_FROM_RIGHT,
        {.DATA = records::Stop{.BS_CODE = std::get<records::Stop>(mListData.front()).BS_CODE},
         .HISTORY = SearchScreen::screenClass()});
  }
}

// ---------------------------------------------------------------------------------------
// Around a postal code

void SearchScreen::searchByPostalCode(const std::string& code,
                                      const std::optional<std::string>& landmark) {
  ++mSearchCount;
  // Kept for this kind of search; the searches by service number and by stop code clear it.
  _searchAddress = code;
  if (landmark) {
    setTitle("Search By Landmark");
    setSubtitle(*landmark);
  } else {
    setTitle("Search By Postal Code");
    setSubtitle("Singapore " + code);
  }
  // Six digits or no postal code at all: nothing else is looked up or sent to the geocoder.
  const bool postalCode = code.size() == 6 && SearchInput::allDigits(code);
  // The list holds codes the geocoder has already failed to find, added by onAddressNotFound(), so
  // a repeated search for one ends here without a lookup.
  if (!postalCode || std::find(invalid_postal_codes.begin(), invalid_postal_codes.end(), code) !=
                         invalid_postal_codes.end()) {
    setHeaderIcon("ICON_TARGET");
    setHint(INVALID_POSTAL_CODE_TEXT);
    showSearchPanel(true);
    return;
  }
  SQL::instance().run(kPostcodePosition, json::array({code}),
                      current([this, code](const json& result) { onPostalCode(code, result); }));
}

void SearchScreen::onPostalCode(const std::string& code, const json& result) {
  const json rows = rowsOf(result);
  if (!rows.empty()) {
    const records::PostalCode place = records::PostalCode::fromRow(rows.front());
    const std::optional<double> lat = place.LATITUDE;
    const std::optional<double> lng = place.LONGITUDE;
    // A stored row with a missing coordinate, or a latitude such as 91, does not end the search;
    // it falls through to the geocoder.
    if (lat && lng && placeable(*lat, *lng)) {
      // Set before getNearBy(), which takes its centre from these members and not from arguments.
      _searchLatitude = *lat;
      _searchLongitude = *lng;
      getNearBy();
      return;
    }
  }
  // No row, no usable position, or the lookup failed: the geocoder is asked.
  askGeocoder(code);
}

void SearchScreen::askGeocoder(const std::string& code) {
  showBusy(true);
  setHeaderIcon("ICON_TARGET");
  // The listeners and the three fields below are in place before the request goes out, so an
  // answer finds them ready however soon it comes.
  listenToGeocoder();
  mGeocoderCode = code;
  // Lets takeGeocoderAnswer() see later whether the rider has started another search in the
  // meantime.
  mGeocoderSearch = mSearchCount;
  ++mGeocoderPending;
  AppExtension::getInstance().getLocationFromAddress("Singapore " + code);
}

void SearchScreen::listenToGeocoder() {
  // Registered once: a second set of listeners could count one answer twice against
  // mGeocoderPending.
  if (mListeningToGeocoder) return;
  mListeningToGeocoder = true;
  AppExtension& extension = AppExtension::getInstance();
  // For the screen's whole life: the answers are matched to their searches as they come.
  extension.addEventListener(kAddressLocationFound, this,
                             mVisit.guardScreen([this](display::Event& event) {
                               // An event without text is passed on as an empty string, so that it
                               // still counts as an answer and lowers the number pending.
                               const std::string* level = event.dataAs<std::string>();
                               onAddressLocation(level ? *level : std::string());
                             }));
  extension.addEventListener(kAddressNotFound, this,
                             mVisit.guardScreen([this](display::Event&) { onAddressNotFound(); }));
  extension.addEventListener(kLocationError, this,
                             mVisit.guardScreen([this](display::Event&) { onLocationError(); }));
}

// Counts an answer off and, when it was the last one pending, gives the code it belongs to and
// whether the rider still waits for it. With codes A and B asked in turn, the first answer lowers
// the count from 2 to 1 and is dropped; the second lowers it to 0 and is taken for B. The two
// outputs are set only when the result is true.
bool SearchScreen::takeGeocoderAnswer(std::string& code, bool& current) {
  if (mGeocoderPending <= 0) return false;  // nobody asked, or the answer was given up on
  --mGeocoderPending;
  // With several requests in flight an answer cannot be told apart: only the last one,
  // which belongs to the latest code asked, is taken.
  if (mGeocoderPending > 0) return false;
  code = mGeocoderCode;
  // False once the screen is left or any later search has raised the count; the answer may then
  // still be stored but must not change what is shown.
  current = mActive && mGeocoderSearch == mSearchCount;
  // After a newer search the busy sign is no longer this answer's to clear.
  if (current) showBusy(false);
  return true;
}

void SearchScreen::onAddressLocation(const std::string& levelText) {
  std::string code;
  bool current = false;
  // Comes before the text is looked at, so an unreadable answer is counted off too.
  if (!takeGeocoderAnswer(code, current)) return;
  if (current) {
    setHeaderIcon("ICON_STOP");
    setHint("");
  }
  // With exceptions turned off, malformed text gives a discarded value, which is no object and
  // ends the method on the next line.
  const json position = json::parse(levelText, nullptr, false);
  if (!position.is_object()) return;
  const std::optional<double> lat = number(position, "latitude");
  const std::optional<double> lng = number(position, "longitude");
  // A position that is incomplete or off the globe is neither stored nor searched around.
  if (!lat || !lng || !placeable(*lat, *lng)) return;
  // Remembered for every later search of the code, whether or not the rider still waits.
  SQL::instance().run(kRememberPostcode, json::array({code, *lat, *lng}));
  if (!current) return;
  _searchLatitude = *lat;
  _searchLongitude = *lng;
  getNearBy();
}

void SearchScreen::onAddressNotFound() {
  std::string code;
  bool current = false;
  if (!takeGeocoderAnswer(code, current)) return;
  // Recorded even when the rider has moved on, and only once for each code, so that
  // searchByPostalCode() can refuse it next time.
  if (std::find(invalid_postal_codes.begin(), invalid_postal_codes.end(), code) ==
      invalid_postal_codes.end()) {
    invalid_postal_codes.push_back(code);
  }
  if (!current) return;
  setHeaderIcon("ICON_TARGET");
  setHint(INVALID_POSTAL_CODE_TEXT);
  showSearchPanel(true);
}

void SearchScreen::onLocationError() {
  std::string code;
  bool current = false;
  // The answer is counted off first, whether or not it is current. The code is not added to the
  // invalid ones, since an error says nothing about it, and a later search may ask again.
  if (!takeGeocoderAnswer(code, current) || !current) return;
  setHeaderIcon("ICON_TARGET");
  setHint(OFFLINE_TEXT);
  showSearchPanel(true);
}

// ---------------------------------------------------------------------------------------
// Stations and stops around the search position

void SearchScreen::getNearBy() {
  // The first of two queries in a row: stations now, and stops once onStations() has its reply.
  // Each binds the low and high latitude, then the low and high longitude.
  const double lat = _searchLatitude, lng = _searchLongitude;
  SQL::instance().run(
      kStationsInBox,
      json::array({lat - STATION_BOX, lat + STATION_BOX, lng - STATION_BOX, lng + STATION_BOX}),
      current([this](const json& result) { onStations(result); }));
}

void SearchScreen::onStations(const json& result) {
  if (failed(result)) return;
  std::vector<records::Station> stations;
  for (const json& row : rowsOf(result)) stations.push_back(records::Station::fromRow(row));
  // Three stations or fewer skip this whole step; their distances are worked out in updateList().
  if (stations.size() > kMaxStations) {
    // Runs from the back, so that an erase shifts only rows already looked at.
    for (std::size_t i = stations.size(); i-- > 0;) {
      records::Station& row = stations[i];
      const double metres = std::trunc(Location::distanceBetweenCoordinates(
          _searchLatitude, _searchLongitude, row.LATITUDE.value_or(NAN),
          row.LONGITUDE.value_or(NAN)));
      row.DISTANCE = std::isfinite(metres) ? metres : 0;
      // Written as a negation so that NaN, from a missing coordinate, counts as too far. The size
      // test keeps one station even when all are beyond the limit. Distances of 1200, 400, 900,
      // 1500 and 700 leave 400, 900 and 700; being three, they are not sorted here. As metres are
      // truncated first, 1000.9 still passes.
      if (!(metres <= kMaxStationMetres) && stations.size() > 1) {
        stations.erase(stations.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (stations.size() > kMaxStations) {
      // The nearest come first, so cutting after the third drops the farthest.
      std::stable_sort(stations.begin(), stations.end(),
                       [](const records::Station& a, const records::Station& b) {
                         return a.DISTANCE < b.DISTANCE;
                       });
      stations.erase(stations.begin() + kMaxStations, stations.end());
    }
  }
  // Held here until the stops arrive; onBusStopsAround() puts the two together.
  _MRTStationsFound = std::move(stations);
  getBusStops(STOP_BOX);
}

void SearchScreen::getBusStops(double halfSize) {
  const double lat = _searchLatitude, lng = _searchLongitude;
  SQL::instance().run(
      kStopsInBox, json::array({lat - halfSize, lat + halfSize, lng - halfSize, lng + halfSize}),
      current([this, halfSize](const json& result) { onBusStopsAround(halfSize, result); }));
}

void SearchScreen::onBusStopsAround(double halfSize, const json& result) {
  // Comes before the failure check, so the busy sign goes out on either outcome.
  showBusy(false);
  if (failed(result)) return;
  const json stops = rowsOf(result);
  // Widens the box once. The size travels with the reply, so the answer for the wider box does not
  // match STOP_BOX and goes on below even when it is empty. The comparison is exact because the
  // constant is passed through unchanged.
  if (stops.empty() && halfSize == STOP_BOX) {
    getBusStops(WIDER_STOP_BOX);
    return;
  }
  mListData.assign(_MRTStationsFound.begin(), _MRTStationsFound.end());
  for (const json& stop : stops) mListData.emplace_back(records::Stop::fromRow(stop));
  // Reached only when there are no stations and the wider box has no stops either; stations alone
  // are enough for a list.
  if (mListData.empty()) {
    setHeaderIcon("ICON_TARGET");
    setHint(NO_BUS_STOP_TEXT);
    showSearchPanel(true);
    return;
  }
  hideSearchPanel();
  updateList();
  // A banner still waiting from an earlier result is cancelled, so the delay counts from the
  // latest one.
  if (mBannerCall != display::kNoAnimation) platform::Runtime::juggler().remove(mBannerCall);
  mBannerCall = mVisit.delayCall(
      [this] {
        // The call has run, so its id must not be removed later as if it were still waiting.
        mBannerCall = display::kNoAnimation;
        Ads::instance().showBanner();
      },
      screen_timing::kBannerSeconds);
}

void SearchScreen::updateList() {
  showBusy(false);
  // Only stops and stations are listed around a place.
  for (Row& row : mListData) {
    std::visit(
        [this](auto& record) {
          if constexpr (requires { record.DISTANCE; }) {
            const double metres = std::trunc(Location::distanceBetweenCoordinates(
                _searchLatitude, _searchLongitude, record.LATITUDE.value_or(NAN),
                record.LONGITUDE.value_or(NAN)));
            // Whole metres, so 250.8 becomes 250. A row with a missing coordinate gets 0 and is
            // listed among the nearest.
            record.DISTANCE = std::isfinite(metres) ? metres : 0;
          }
        },
        row);
  }
  std::stable_sort(mListData.begin(), mListData.end(),
                   [](const Row& a, const Row& b) { return distanceOf(a) < distanceOf(b); });
  const Bookmarks& bookmarks = Bookmarks::instance();
  // Moves bookmarked stops to the front. It has to follow the sort and be stable, so that both
  // groups stay ordered by distance: A at 50, B at 120, C at 200 and D at 300, with B and D
  // bookmarked, become B, D, A, C. Stations never count as bookmarked.
  std::stable_partition(mListData.begin(), mListData.end(), [&](const Row& row) {
    const auto* stop = std::get_if<records::Stop>(&row);
    return stop && bookmarks.hasBusStop(stop->BS_CODE);
  });
  for (const Row& row : mListData) {
    const auto* stop = std::get_if<records::Stop>(&row);
    if (!stop) continue;
    const std::string& code = stop->BS_CODE;
    API::instance().getBusStopInfo(code);
    if (!API::GetBusRoutesAtBusStop(code)) {
      API::queryBusRoutesAtBusStop(
          code, mVisit.guard([this](const API::StopServices&) { onSQLResult(); }));
    }
  }
  mRedrawRequired = true;
  scrollToTop();
}

// ---------------------------------------------------------------------------------------
// Landmarks

void SearchScreen::showLandmarks(const std::optional<std::string>& category) {
  ++mSearchCount;
  // Wrapped after the count is raised, so it belongs to this search, and shared by both queries
  // below.
  const SQL::Callback done = current([this](const json& result) { onLandmarks(result); });
  if (category) {
    SQL::instance().run(kLandmarkPlaces, json::array({*category}), done);
  } else {
    SQL::instance().run(kLandmarkCategories, done);
  }
}

void SearchScreen::onLandmarks(const json& result) {
  if (failed(result)) return;
  const json rows = rowsOf(result);
  if (rows.empty()) {
    setHeaderIcon("ICON_TARGET");
    showSearchPanel(true);
    return;
  }
  mListData.clear();
  for (const json& row : rows) {
    if (row.contains("CAT")) {
      // Wrapped in a type of its own, so that the kind of row alone tells a category from a place.
      mListData.emplace_back(LandmarkCategory{records::Landmark::fromRow(row).CAT.value_or("")});
    } else {
      mListData.emplace_back(records::Landmark::fromRow(row));
    }
  }
  _showingLandmarks = true;
  hideSearchPanel();
  mRedrawRequired = true;
  scrollToTop();
}

void SearchScreen::onSQLResult(const json& ignored) {
  (void)ignored;
  // The reply's data is not used here; the rows are only drawn again.
  mRedrawRequired = true;
}
