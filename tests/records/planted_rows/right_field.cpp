// The twin of misspelt_field.cpp: a reader of a list screen's row by its right name.
#include <string>
#include <variant>

#include "screens/BookmarksScreen.h"

std::string firstStopOf(const BookmarksScreen& screen) {
  if (screen.rows().empty()) return {};
  const auto* stop = std::get_if<BookmarksScreen::StopRow>(&screen.rows().front());
  return stop ? stop->BS_CODE : std::string();
}
