#pragma once
// The rail network's lines as the map draws them, in drawing order: each a list of single
// codes, a loop listing its first code again at the end. Codes that no station carries are
// passed over, so a line runs on to its next code that has a box. Also the stations whose
// group shows the bus icon (an interchange with a bus terminal).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace mrt_lines {

inline constexpr std::array<std::string_view, 18> LINES = {
    "NS1,NS2,NS3,NS4,NS5,NS6,NS7,NS8,NS9,NS10,NS11,NS12,NS13,NS14,NS15,NS16,NS17,NS18,NS19,NS20,"
    "NS21,NS22,NS23,NS24,NS25,NS26,NS27,NS28",
    "EW1,EW2,EW3,EW4,EW5,EW6,EW7,EW8,EW9,EW10,EW11,EW12,EW13,EW14,EW15,EW16,EW17,EW18,EW19,EW20,"
    "EW21,EW22,EW23,EW24,EW25,EW26,EW27,EW28,EW29,EW30,EW31,EW32,EW33",
    "NE1,NE2,NE3,NE4,NE5,NE6,NE7,NE8,NE9,NE10,NE11,NE12,NE13,NE14,NE15,NE16,NE17",
    "CC1,CC2,CC3,CC4,CC5,CC6,CC7,CC8,CC9,CC10,CC11,CC12,CC13,CC14,CC15,CC16,CC17,CC18,CC19,CC20,"
    "CC21,CC22,CC23,CC24,CC25,CC26,CC27,CC28,CC29",
    "DT1,DT2,DT3,DT4,DT5,DT6,DT7,DT8,DT9,DT10,DT11,DT12,DT13,DT14,DT15,DT16,DT17,DT18,DT19,DT20,"
    "DT21,DT22,DT23,DT24,DT25,DT26,DT27,DT28,DT29,DT30,DT31,DT32,DT33,DT34,DT35",
    "TE1,TE2,TE3,TE4,TE5,TE6,TE7,TE8,TE9,TE10,TE11,TE12,TE13,TE14,TE15,TE16,TE17,TE18,TE19,TE20,"
    "TE21,TE22,TE23,TE24,TE25,TE26,TE27,TE28,TE29",
    "EW4,CG1,CG2",
    "CC4,CE1,CE2",
    "BP1,BP2,BP3,BP4,BP5,BP6,BP7,BP8,BP9,BP10,BP11,BP12,BP13,BP6",
    "BP6,BP14",
    "STC,SE1,SE2,SE3,SE4,SE5,STC",
    "STC,SW1,SW2,SW3,SW4,SW5,SW6,SW7,SW8,STC",
    "PTC,PE1,PE2,PE3,PE4,PE5,PE6,PE7,PTC",
    // The west loop in three runs: on a network without its later stations (PW1-PW4) it ends
    // at PW5 instead of closing to Punggol.
    "PTC,PW7,PW6,PW5",
    "PW5,PW4,PW3,PW2,PW1",
    "PW1,PTC",
};

inline constexpr std::string_view BUS_INTERCHANGES =
    "NS1,NS4,NS9,NS11,NS13,NS15,NS16,NS17,NS19,CG2,EW1,EW2,EW5,EW7,EW10,EW23,EW24,EW27,NE1,NE12,"
    "NE14,NE16,NE17,BP6";

// "A,B,C" -> {"A", "B", "C"}; also splits full station codes at "/".
inline std::vector<std::string> split(std::string_view text, char separator = ',') {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace mrt_lines
