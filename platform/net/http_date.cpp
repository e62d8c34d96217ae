#include "platform/net/http_date.h"

#include <array>

#include "platform/device/clock.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cursor over the text that fails softly: after a miss every later read misses too.
class Scanner {
public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && pos_ == text_.size(); }

  void literal(std::string_view word) {
    if (ok_ && text_.substr(pos_, word.size()) == word)
      pos_ += word.size();
    else
      ok_ = false;
  }
  void spaces(std::size_t atLeast) {
    std::size_t n = 0;
    while (ok_ && pos_ < text_.size() && text_[pos_] == ' ') ++pos_, ++n;
    if (n < atLeast) ok_ = false;
  }
  // Letters up to the next separator.
  std::string_view word() {
    std::size_t start = pos_;
    while (
        ok_ && pos_ < text_.size() &&
        ((text_[pos_] >= 'A' && text_[pos_] <= 'Z') || (text_[pos_] >= 'a' && text_[pos_] <= 'z')))
      ++pos_;
    if (pos_ == start) ok_ = false;
    return text_.substr(start, pos_ - start);
  }
  // Between minDigits and maxDigits digits.
  int number(std::size_t minDigits, std::size_t maxDigits) {
    int value = 0;
    std::size_t n = 0;
    while (ok_ && pos_ < text_.size() && n < maxDigits && text_[pos_] >= '0' &&
           text_[pos_] <= '9') {
      value = value * 10 + (text_[pos_] - '0');
      ++pos_, ++n;
    }
    if (n < minDigits) ok_ = false;
    return value;
  }
  int month() {
    auto name = word();
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
      if (name == kMonths[i]) return static_cast<int>(i) + 1;
    }
    ok_ = false;
    return 0;
  }
  void timeOfDay(CalendarTime& t) {
    t.hour = number(2, 2);
    literal(":");
    t.minute = number(2, 2);
    literal(":");
    t.second = number(2, 2);
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

bool plausible(const CalendarTime& t) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1]) return false;
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.month == 2 && t.day == 29 && !leap) return false;
  return t.hour <= 23 && t.minute <= 59 && t.second <= 60;
}

std::optional<CalendarTime> scan(std::string_view text) {
  CalendarTime t;
  auto comma = text.find(',');
  Scanner in(text);
  in.word();
  if (comma != std::string_view::npos && comma == 3) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    in.literal(",");
    in.spaces(1);
    t.day = in.number(2, 2);
    in.spaces(1);
    t.month = in.month();
    in.spaces(1);
    t.year = in.number(4, 4);
    in.spaces(1);
    in.timeOfDay(t);
    in.spaces(1);
    in.literal("GMT");
  } else if (comma != std::string_view::npos) {
    // Sunday, 06-Nov-94 08:49:37 GMT
    in.literal(",");
    in.spaces(1);
    t.day = in.number(2, 2);
    in.literal("-");
    t.month = in.month();
    in.literal("-");
    int year = in.number(2, 2);
    t.year = year >= 70 ? 1900 + year : 2000 + year;
    in.spaces(1);
    in.timeOfDay(t);
    in.spaces(1);
    in.literal("GMT");
  } else {
    // Sun Nov  6 08:49:37 1994
    in.spaces(1);
    t.month = in.month();
    in.spaces(1);
    t.day = in.number(1, 2);
    in.spaces(1);
    in.timeOfDay(t);
    in.spaces(1);
    t.year = in.number(4, 4);
  }
  if (!in.atEnd() || !plausible(t)) return std::nullopt;
  return t;
}

}  // namespace

std::optional<double> parseHttpDate(std::string_view text) {
  auto fields = scan(trim(text));
  if (!fields) return std::nullopt;
  return utcCalendarToMs(*fields);
}

}  // namespace platform
