// A reader of a record with its field misspelt: a compile error (right_field.cpp is its twin).
#include <string>

#include "screens/ScreenParams.h"

std::string stopCodeOf(const ScreenParams& params) {
  const records::Stop* stop = params.data<records::Stop>();
  return stop ? stop->BS_CDOE : std::string();
}
