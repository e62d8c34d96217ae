// The fare tables of API and their band lookup.

#include <cstddef>

#include "net/API.h"
#include "platform/device/clock.h"
#include "platform/device/directories.h"
#include "platform/runtime/runtime.h"

namespace {

// The entry of the first bound the distance reaches; the last entry when it reaches none
// (below the smallest bound, or not a number: every comparison with NaN is false).
template <std::size_t N>
int bandFare(double distance, const std::array<double, N>& bounds,
             const std::array<int, N + 1>& fares) {
  // The bounds descend, so the first one reached is the largest, and an ascending table would stop
  // at the wrong band. By trunk card, 5.0 km misses 5.3, reaches 4.3 at index 36 and costs 101.
  for (std::size_t i = 0; i < N; ++i) {
    // A bound belongs to its own band: exactly 3.3 km costs 90 by trunk card, 3.2 km costs 79.
    if (distance >= bounds[i]) return fares[i];
  }
  return fares[N];
}

}  // namespace

// clang-format off
const std::array<double, 38> API::FARES_BANDS = {
    40.2, 39.3, 38.3, 37.3, 36.3, 35.3, 34.3, 33.3, 32.3, 31.3, 30.3, 29.3, 28.3,
    27.3, 26.3, 25.3, 24.3, 23.3, 22.3, 21.3, 20.3, 19.3, 18.3, 17.3, 16.3, 15.3,
    14.3, 13.3, 12.3, 11.3, 10.3, 9.3,  8.3,  7.3,  6.3,  5.3,  4.3,  3.3};

// Entries pair with FARES_BANDS by index, so a new bound needs a new entry in all four bus tables.
// Too few values would still compile and leave zeros at the end, where the flat feeder fare is
// read.
const std::array<int, 39> API::FARES_TRUNK_ADULT = {
    207, 206, 205, 204, 203, 202, 201, 200, 199, 198, 197, 196, 195, 194, 193, 192, 190, 188, 186,
    183, 180, 177, 174, 170, 166, 162, 158, 154, 150, 146, 142, 138, 133, 127, 120, 112, 101, 90,
    79};

// Cash fares repeat over neighbouring bands so that one index serves both card and cash: 5.0 km
// gives 160 here.
const std::array<int, 39> API::FARES_TRUNK_ADULT_CASH = {
    250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 240,
    240, 240, 240, 230, 230, 230, 230, 220, 220, 220, 220, 200, 200, 200, 180, 180, 160, 160, 160,
    140};

const std::array<int, 39> API::FARES_EXPRESS_ADULT = {
    267, 266, 265, 264, 263, 262, 261, 260, 259, 258, 257, 256, 255, 254, 253, 252, 250, 248, 246,
    243, 240, 237, 234, 230, 226, 222, 218, 214, 210, 206, 202, 198, 193, 187, 180, 172, 161, 150,
    139};

const std::array<int, 39> API::FARES_EXPRESS_ADULT_CASH = {
    300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 300, 280,
    280, 280, 280, 265, 265, 265, 265, 250, 250, 250, 250, 235, 235, 235, 220, 220, 220, 220, 220,
    220};

const std::array<double, 40> API::SBS_MRT_FARES_BANDS = {
    40.2, 39.3, 38.3, 37.3, 36.3, 35.3, 34.3, 33.3, 32.3, 31.3, 30.3, 29.3, 28.3, 27.3,
    26.3, 25.3, 24.3, 23.3, 22.3, 21.3, 20.3, 19.3, 18.3, 17.3, 16.3, 15.3, 14.3, 13.3,
    12.3, 11.3, 10.3, 9.3,  8.3,  7.3,  6.3,  5.3,  4.3,  3.3,  2.1,  1.1};

const std::array<int, 41> API::SBS_MRT_FARES_ADULT = {
    232, 231, 230, 229, 228, 227, 226, 225, 224, 223, 222, 221, 220, 219, 218, 217, 215, 213, 211,
    208, 205, 202, 199, 195, 191, 187, 183, 179, 175, 171, 167, 163, 158, 152, 135, 127, 116, 105,
    94,  89,  84};

const std::array<int, 41> API::SBS_MRT_FARES_CASH = {
    270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 270, 260,
    260, 260, 260, 250, 250, 250, 250, 240, 240, 240, 240, 220, 220, 220, 200, 200, 180, 180, 180,
    150, 150, 150};
// clang-format on

int API::getAdultFares(double distance, std::string_view cat, bool cash) {
  // Categories compare exactly, letter case included.
  if (cat == "FEEDER" || cat == "TOWNLINK" || cat == "INTRA-TOWN")
    return cash ? FARES_TRUNK_ADULT_CASH.back() : FARES_TRUNK_ADULT.back();
  if (cat == "EXPRESS")
    return bandFare(distance, FARES_BANDS, cash ? FARES_EXPRESS_ADULT_CASH : FARES_EXPRESS_ADULT);
  if (cat == "TRUNK" || cat == "INDUSTRIAL")
    return bandFare(distance, FARES_BANDS, cash ? FARES_TRUNK_ADULT_CASH : FARES_TRUNK_ADULT);
  // No fare table holds a zero, so this result cannot be mistaken for a real fare.
  return 0;
}

int API::getHigherSBSMRTAdultFares(double distance, bool cash) {
  return bandFare(distance, SBS_MRT_FARES_BANDS, cash ? SBS_MRT_FARES_CASH : SBS_MRT_FARES_ADULT);
}

const DayFares& API::dayFares() {
  // The first call settles the answer for the life of this object: if it comes before a runtime
  // with directories is installed, the empty DayFares stays even when one is installed later.
  if (!dayFares_) {
    if (platform::Runtime::installed() && platform::Runtime::current().directories) {
      const std::filesystem::path& install = platform::Runtime::directories().installDir();
      dayFares_ = DayFares::load(install / "fares", install / "holidays.csv");
    } else {
      dayFares_.emplace();
    }
  }
  return *dayFares_;
}

// Goes through dayFares(), so the first call may load the fare files.
TravelDay API::travelDay() {
  return dayFares().dayAt(platform::Runtime::clock().nowMs());
}
