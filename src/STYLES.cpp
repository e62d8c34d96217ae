/*
 * Turns station codes and operator names into the shared colours, by table lookup or exact
 * comparison, with a fallback for whatever does not match.
 */
#include "STYLES.h"

const std::map<std::string, std::uint32_t, std::less<>> STYLES::MRT_LINE_COLORS = {
    {"NS", 0xD82715}, {"NE", 0x980DA8}, {"CC", 0xFC9E2B}, {"CE", 0xFC9E2B}, {"DT", 0x1160C1},
    {"TE", 0x9D5B25}, {"EW", 0x0D9544}, {"CG", 0x0D9544}, {"BP", 0x6E8370}, {"ST", 0x6E8370},
    {"SW", 0x6E8370}, {"SE", 0x6E8370}, {"PT", 0x6E8370}, {"PW", 0x6E8370}, {"PE", 0x6E8370},
};

std::uint32_t STYLES::lineColor(std::string_view stationCode) {
  // "NS12" looks up "NS" and gives 0xD82715; a code shorter than two letters, even an empty one,
  // just misses.
  const auto found = MRT_LINE_COLORS.find(stationCode.substr(0, 2));
  return found == MRT_LINE_COLORS.end() ? 0x000000 : found->second;
}

std::uint32_t STYLES::operatorColor(std::string_view svcOp) {
  return svcOp == "SBST" ? kSbstColor : kSmrtColor;
}

std::uint32_t STYLES::operatorBoxColor(std::string_view svcOp) {
  if (svcOp == "SBST") return kSbstColor;
  if (svcOp == "SMRT") return kSmrtColor;
  return kOtherOperatorColor;
}
