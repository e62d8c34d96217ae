// A reader of a list screen's row with its field misspelt: a compile error.
#include <string>
#include <variant>

#include "screens/BookmarksScreen.h"

std::string firstStopOf(const BookmarksScreen& screen) {
  if (screen.rows().empty()) return {};
  const auto* stop = std::get_if<BookmarksScreen::StopRow>(&screen.rows().front());
  return stop ? stop->BS_CDOE : std::string();
}
