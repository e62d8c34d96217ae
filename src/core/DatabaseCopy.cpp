#include "core/DatabaseCopy.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/device/atomic_file.h"
#include "platform/device/whole_file.h"
#include "platform/sql/database_check.h"
#include "platform/sql/database_install.h"

namespace database_copy {

namespace {

namespace fs = std::filesystem;
using std::string_view;

// The tables and columns the screens read. Other tables, columns and indexes may be there.
constexpr std::array<string_view, 5> kBusStops = {"BS_CODE", "BS_ROAD", "BS_NAME", "LATITUDE",
                                                  "LONGITUDE"};
constexpr std::array<string_view, 10> kBusServices = {
    "SI_SVC_NUM", "SI_SVC_DIR",    "SI_BS_CODE_ST", "SI_BS_CODE_END", "SI_OP",
    "SI_SVC_CAT", "SI_FREQ_AM_PK", "SI_FREQ_AM_OF", "SI_FREQ_PM_PK",  "SI_FREQ_PM_OF"};
constexpr std::array<string_view, 5> kBusRoutes = {"SR_SVC_NUM", "SR_SVC_DIR", "SR_ROUT_SEQ",
                                                   "SR_BS_CODE", "SR_DISTANCE"};
constexpr std::array<string_view, 4> kStationColumns = {"STN_CODE", "STN_NAME", "LATITUDE",
                                                        "LONGITUDE"};
constexpr std::array<string_view, 3> kLandmarks = {"CAT", "PLACE", "POSTCODE"};
constexpr std::array<string_view, 3> kPostcodes = {"POSTCODE", "LATITUDE", "LONGITUDE"};
constexpr std::array<platform::TableShape, 6> kTables = {{
    {"BUS_STOPS", kBusStops},
    {"BUS_SERVICES", kBusServices},
    {"BUS_ROUTES", kBusRoutes},
    {"MRT_STATIONS", kStationColumns},
    {"LANDMARKS", kLandmarks},
    {"POSTCODES", kPostcodes},
}};

fs::path beside(const fs::path& target, string_view suffix) {
  fs::path file = target;
  file += suffix;
  return file;
}

bool present(const fs::path& file) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(file, ec));
}

void writeMarker(const fs::path& file, const std::string& text) {
  // A marker that cannot be written, or that a power cut takes, costs a check or a fresh
  // copy, never the rider's data: so it is not synced.
  (void)platform::writeTextAtomically(file, text, platform::Durability::kUnsynced);
}

// The stamp of the last clean quick check; none when no check was recorded.
std::optional<std::uint32_t> lastCheckedStamp(const fs::path& target) {
  auto text = platform::readFileText(checkedRecordFor(target), 64);
  if (!text) return std::nullopt;
  try {
    std::size_t used = 0;
    const unsigned long long value = std::stoull(*text, &used);
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void recordCheck(const fs::path& target, std::optional<std::uint32_t> stamp) {
  writeMarker(checkedRecordFor(target), std::to_string(stamp.value_or(0)) + "\n");
}

// Whether the copy in place can be opened as it is; runs its quick check when one is due.
bool keepCopy(const fs::path& shipped, const fs::path& target) {
  if (present(replaceMarkerFor(target))) return false;
  if (!platform::databaseLooksSound(target, {})) return false;
  if (!platform::databaseHasTables(target, kTables)) return false;
  const auto stamp = platform::databaseReleaseStamp(target);
  // With no shipped file to compare with (or to replace from), the copy in place serves.
  if (const auto shippedStamp = platform::databaseReleaseStamp(shipped);
      shippedStamp && shippedStamp != stamp)
    return false;
  if (!present(inUseMarkerFor(target)) && lastCheckedStamp(target) == stamp) return true;
  if (!platform::databasePassesQuickCheck(target)) return false;
  recordCheck(target, stamp);
  return true;
}

}  // namespace

fs::path checkedRecordFor(const fs::path& target) {
  return beside(target, ".checked");
}
fs::path inUseMarkerFor(const fs::path& target) {
  return beside(target, ".in-use");
}
fs::path replaceMarkerFor(const fs::path& target) {
  return beside(target, ".replace");
}

std::optional<platform::SqlError> putInPlace(const fs::path& shipped, const fs::path& target) {
  if (!keepCopy(shipped, target)) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(target, ec))) {
      auto aside = target;
      aside += ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
      fs::rename(target, aside, ec);
    }
    const platform::InstallOutcome installed = platform::installDatabase(shipped, target);
    if (!installed.status)
      return platform::SqlError{platform::SqlError::kCantOpen, installed.status.error};
    // A copy inflated from the shipped stream to its checksum holds exactly the bytes the
    // build checked before it shipped them (import-data runs the same quick check): checking
    // them again on every fresh storage would read every page for nothing. A plain shipped
    // file carries no checksum, so its copy is checked.
    if (!platform::databaseLooksSound(target, {}) ||
        !platform::databaseHasTables(target, kTables) ||
        (!installed.checksummed && !platform::databasePassesQuickCheck(target)))
      return platform::SqlError{platform::SqlError::kCorrupt, "the database copy is damaged"};
    recordCheck(target, platform::databaseReleaseStamp(target));
    fs::remove(replaceMarkerFor(target), ec);
  }
  writeMarker(inUseMarkerFor(target), "open\n");
  return std::nullopt;
}

bool isDamage(const platform::SqlError& error) {
  constexpr int kNotADatabase = 26;
  const int primary = error.code & 0xFF;
  return primary == platform::SqlError::kCorrupt || primary == kNotADatabase;
}

void markDamaged(const fs::path& target) {
  writeMarker(replaceMarkerFor(target), "damaged\n");
}

void closedCleanly(const fs::path& target) {
  std::error_code ec;
  fs::remove(inUseMarkerFor(target), ec);
}

}  // namespace database_copy
