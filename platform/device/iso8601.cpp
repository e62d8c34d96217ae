/*
 * Reads ISO 8601 text with a cursor over fixed-width digit groups and writes moments back out.
 * readIsoText requires the date, then lets readTime and readZone each add their part to the
 * IsoText or put the cursor back where that part began. Text left over is no error: a caller that
 * wants nothing after the moment compares length with the size of its text. Formatting goes
 * through the UTC calendar after shifting by the offset.
 */
#include "platform/device/iso8601.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A cursor that moves only over what it read.
class Cursor {
public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::size_t at() const { return at_; }
  void moveTo(std::size_t at) { at_ = at; }

  // Exactly `count` digits.
  bool digits(std::size_t count, int& out) {
    // Neither the position nor out changes unless all the digits are there, so a failed call can
    // be followed by another attempt from the same place.
    if (at_ + count > text_.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!isDigit(text_[at_ + i])) return false;
      value = value * 10 + (text_[at_ + i] - '0');
    }
    at_ += count;
    out = value;
    return true;
  }
  // One of the characters of `set`, which is returned; 0 when none stands here.
  char oneOf(std::string_view set) {
    if (at_ >= text_.size() || set.find(text_[at_]) == std::string_view::npos) return 0;
    return text_[at_++];
  }
  bool literal(char c) { return oneOf(std::string_view(&c, 1)) != 0; }

private:
  std::string_view text_;
  std::size_t at_ = 0;
};

void readTime(Cursor& in, IsoText& iso) {
  const std::size_t start = in.at();
  const char mark = in.oneOf("Tt ");
  CalendarTime& t = iso.fields;
  if (!mark || !in.digits(2, t.hour) || !in.literal(':') || !in.digits(2, t.minute)) {
    // The hour may already be stored when the minutes fail. "2015-06-27T14" therefore gets hour 0
    // again and the cursor returns to the 'T', leaving a date alone with length 10.
    t.hour = t.minute = 0;
    in.moveTo(start);
    return;
  }
  iso.timeMark = mark;
  const std::size_t afterMinutes = in.at();
  if (!in.literal(':') || !in.digits(2, t.second)) {
    t.second = 0;
    // A colon without two digits after it is left unread, and the time ends at the minutes.
    in.moveTo(afterMinutes);
    return;
  }
  iso.hasSeconds = true;
  const std::size_t afterSeconds = in.at();
  const char fraction = in.oneOf(".,");
  if (!fraction) return;
  int digit = 0, scale = 100;
  while (in.digits(1, digit)) {
    // ".25" gives 2 * 100 + 5 * 10 = 250. After three digits scale is 0, so further ones are
    // counted and passed over but add nothing, cutting the fraction rather than rounding it.
    t.millisecond += digit * scale;
    scale /= 10;
    ++iso.fractionDigits;
  }
  if (iso.fractionDigits == 0)
    in.moveTo(afterSeconds);
  else
    iso.fractionMark = fraction;
}

// Runs after a date alone as well, so "2015-06-27Z" has a zone. Hours without minutes, as in
// "+08", are not taken as one: the cursor goes back to the sign and zoneMark stays 0.
void readZone(Cursor& in, IsoText& iso) {
  const std::size_t start = in.at();
  const char mark = in.oneOf("Zz+-");
  if (mark == 'Z' || mark == 'z' || !mark) {
    iso.zoneMark = mark;
    return;
  }
  int hours = 0, minutes = 0;
  if (!in.digits(2, hours)) return in.moveTo(start);
  const std::size_t afterHours = in.at();
  // Tries "+0800" first, then goes back to just after the hours to try "+08:00".
  if (!in.digits(2, minutes)) {
    in.moveTo(afterHours);
    if (!in.literal(':') || !in.digits(2, minutes)) return in.moveTo(start);
  }
  iso.zoneMark = mark;
  iso.offsetHours = hours;
  iso.offsetMinutes = minutes;
}

}  // namespace

double IsoText::offsetMs(double unzonedOffsetMs) const {
  switch (zoneMark) {
    case 0:
      return unzonedOffsetMs;
    case '+':
    case '-':
      // The sign comes from the mark, not the hours, so "-00:30" still gives -1,800,000.
      return (zoneMark == '-' ? -1 : 1) * (offsetHours * 3'600'000.0 + offsetMinutes * 60'000.0);
    default:
      return 0;
  }
}

std::optional<IsoText> readIsoText(std::string_view text) {
  Cursor in(text);
  IsoText iso;
  CalendarTime& t = iso.fields;
  if (!in.digits(4, t.year) || !in.literal('-') || !in.digits(2, t.month) || !in.literal('-') ||
      !in.digits(2, t.day))
    return std::nullopt;
  readTime(in, iso);
  readZone(in, iso);
  iso.length = in.at();
  return iso;
}

std::string formatIsoMoment(double ms, double offsetMs) {
  // The UTC fields of the shifted moment are the zone's wall clock: moment 0 with offset
  // 28,800,000 prints 1970-01-01T08:00:00+08:00.
  const CalendarTime c = msToUtcCalendar(ms + offsetMs);
  const long long minutes = std::llround(offsetMs / 60'000.0);
  // The sign is printed separately, so hours and minutes are split from the absolute value: -210
  // minutes becomes "-03:30".
  const long long east = std::llabs(minutes);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", c.year, c.month,
                c.day, c.hour, c.minute, c.second, minutes < 0 ? '-' : '+', east / 60, east % 60);
  return text;
}

}  // namespace platform
