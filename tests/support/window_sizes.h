#pragma once
// The windows the screens' layout checks run at: portrait at 1.5x and 4x, and a landscape
// window. Parameterised suites take them with testing::ValuesIn(kWindows) and name each case
// by WindowCaseName.

#include <string>

namespace testing_support {

struct WindowCase {
  const char* name;
  int width;
  int height;
};

inline constexpr WindowCase kWindows[] = {{"Portrait480x800", 480, 800},
                                          {"Portrait1440x2560", 1440, 2560},
                                          {"Landscape1280x720", 1280, 720}};

struct WindowCaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace testing_support
