#pragma once
// Sizes and colours every screen shares. Sizes are points of the logical stage.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class STYLES {
public:
  static constexpr std::uint32_t ITEM_BACKGROUND_COLOR = 0x252525;      // rows with an odd index
  static constexpr std::uint32_t ITEM_BACKGROUND_COLOR_ALT = 0x292929;  // rows with an even index

  static constexpr int FONTSIZE_BIG = 40;     // search field and keypad
  static constexpr int FONTSIZE_NORMAL = 36;  // titles and the main line of a row
  static constexpr int FONTSIZE_SMALL = 28;   // status messages
  static constexpr int FONTSIZE_TINY = 20;    // codes, roads, distances, labels, subtitles
  static constexpr std::string_view FONT_NAME = "font";

  static constexpr int ITEM_SIZE = 88;        // height of a list row
  static constexpr int ITEM_SIZE_SMALL = 44;  // half a row
  static constexpr int HEADER_HEIGHT = 48;
  static constexpr int FOOTER_HEIGHT = 50;  // band at the bottom that rows are not drawn into

  // Rail line colour by the first two letters of a station code.
  static const std::map<std::string, std::uint32_t, std::less<>> MRT_LINE_COLORS;

  // Colours with a fixed meaning across the screens.
  static constexpr std::uint32_t kStageColor = 0x1A1A1A;          // behind everything
  static constexpr std::uint32_t kMainTextColor = 0xEFEFEF;       // main texts and icons
  static constexpr std::uint32_t kSecondaryTextColor = 0x999999;  // secondary, busy, error
  // The lines of a stop or station row in the lists.
  static constexpr std::uint32_t kCodeTextColor = 0xCCCCCC;      // stop and line codes
  static constexpr std::uint32_t kRoadTextColor = 0x909090;      // the road under a name
  static constexpr std::uint32_t kDistanceTextColor = 0xDDDDDD;  // "499m", "1.25km"
  static constexpr std::uint32_t kSbstColor = 0x8F3EAA;
  static constexpr std::uint32_t kSmrtColor = 0xE50B21;
  static constexpr std::uint32_t kOtherOperatorColor = 0x191919;

  // The line colour of a station code (its first two letters); black for an unknown line.
  static std::uint32_t lineColor(std::string_view stationCode);
  // Small service-number boxes in stop rows and the route's destination row: SBS Transit's
  // colour, or SMRT's for any other operator.
  static std::uint32_t operatorColor(std::string_view svcOp);
  // Large number boxes and operator marks: SBS Transit, SMRT, or a dark grey for any other.
  static std::uint32_t operatorBoxColor(std::string_view svcOp);
};
