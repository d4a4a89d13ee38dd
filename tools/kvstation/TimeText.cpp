// Local times and durations for the history commands.
#include "TimeText.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr Millis Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;

std::tm LocalTm(Millis at) {
  const std::time_t seconds = std::time_t(at / Second - (at % Second < 0 ? 1 : 0));
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return tm;
}

// The local time tm names; mktime decides whether summer time is in force.
Millis FromLocal(std::tm tm) {
  tm.tm_isdst = -1;
  return Millis(std::mktime(&tm)) * Second;
}

}  // namespace

std::string LocalTimeText(Millis at, const char* format) {
  const std::tm tm = LocalTm(at);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

Millis LocalOffset(Millis at) { return Millis(LocalTm(at).tm_gmtoff) * Second; }

Millis NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string LocalTimeText(Millis at) { return LocalTimeText(at, "%Y-%m-%d %H:%M:%S"); }

std::string IsoTimeText(Millis at) {
  // The offset +0100 as +01:00.
  const std::string zone = LocalTimeText(at, "%z");
  return LocalTimeText(at, "%Y-%m-%dT%H:%M:%S") + zone.substr(0, 3) + ":" + zone.substr(3);
}

std::string DurationText(Millis millis) {
  const long long span = millis;
  char text[48];
  if (span < Minute) {
    std::snprintf(text, sizeof text, "%.1fs", double(span) / Second);
  } else if (span < Hour) {
    std::snprintf(text, sizeof text, "%lldm%02llds", span / Minute, span % Minute / Second);
  } else if (span < Day) {
    std::snprintf(text, sizeof text, "%lldh%02lldm", span / Hour, span % Hour / Minute);
  } else {
    std::snprintf(text, sizeof text, "%lldd %02lldh%02lldm", span / Day, span % Day / Hour, span % Hour / Minute);
  }
  return text;
}

bool ParseDuration(const std::string& text, Millis* span) {
  struct Unit {
    char letter;
    Millis length;
  };
  static constexpr Unit Units[] = {{'s', Second}, {'m', Minute}, {'h', Hour}, {'d', Day}, {'w', 7 * Day}};
  double total = 0;
  const char* at = text.c_str();
  if (*at == 0) return false;
  while (*at) {
    if (!(*at >= '0' && *at <= '9')) return false;
    char* end = nullptr;
    const double number = std::strtod(at, &end);
    Millis unit = 0;
    for (const Unit& candidate : Units) {
      if (*end == candidate.letter) unit = candidate.length;
    }
    if (unit == 0 && *end != 0) return false;
    total += number * double(unit ? unit : Second);
    at = unit ? end + 1 : end;
  }
  // Ten years is more than any history holds.
  if (!(total >= 1 && total <= 3650.0 * Day)) return false;
  *span = Millis(std::llround(total));
  return true;
}

bool ParseWhen(const std::string& text, Millis now, Millis* at) {
  Millis span = 0;
  if (text == "now") {
    *at = now;
    return true;
  }
  if (text.starts_with('-')) {
    if (!ParseDuration(text.substr(1), &span)) return false;
    *at = now - span;
    return true;
  }
  std::tm tm{};
  int consumed = 0;
  const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &consumed);
  if (fields != 3 || consumed != 10) return false;
  const std::string rest = text.substr(10);
  if (!rest.empty()) {
    int more = 0;
    char separator = 0;
    const int got = std::sscanf(rest.c_str(), "%c%2d:%2d%n:%2d%n", &separator, &tm.tm_hour, &tm.tm_min, &more,
                                &tm.tm_sec, &more);
    if (got < 3 || size_t(more) != rest.size() || (separator != ' ' && separator != 'T')) return false;
  }
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59) {
    return false;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  *at = FromLocal(tm);
  return true;
}

// The summer-time flag stays as read: in the hour that repeats when the
// clocks go back, mktime would otherwise take the first of the two, and the
// hours would never pass it.
Millis HourStart(Millis at) {
  std::tm tm = LocalTm(at);
  tm.tm_min = tm.tm_sec = 0;
  return Millis(std::mktime(&tm)) * Second;
}

Millis NextHour(Millis hourStart) { return HourStart(hourStart + Hour + Hour / 2); }

Millis DayStart(Millis at) {
  std::tm tm = LocalTm(at);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return FromLocal(tm);
}

Millis NextDay(Millis dayStart) { return DayStart(dayStart + Day + Day / 2); }
