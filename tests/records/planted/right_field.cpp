// The twin of misspelt_field.cpp: the same reader with the field's right name, which compiles.
#include <string>

#include "screens/ScreenParams.h"

std::string stopCodeOf(const ScreenParams& params) {
  const records::Stop* stop = params.data<records::Stop>();
  return stop ? stop->BS_CODE : std::string();
}
