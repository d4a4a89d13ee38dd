// Times and durations as the history commands take and show them. Times
// are shown and read in local time.
#pragma once
#include <string>

#include "History.h"

Millis NowMillis();
// "2026-12-31 14:05:09", or as a strftime format gives it.
std::string LocalTimeText(Millis at);
std::string LocalTimeText(Millis at, const char* format);
// How far local time is ahead of UTC at at.
Millis LocalOffset(Millis at);
// "2026-12-31T14:05:09+01:00"
std::string IsoTimeText(Millis at);
// "3d 04h05m", "1h05m", "37m50s", "12.5s".
std::string DurationText(Millis span);

// One or more groups of a decimal number and a unit (s, m, h, d, w), such
// as "12h", "1h30m" or "0.5s"; a number alone is seconds. False for
// anything else or a span of 0.
bool ParseDuration(const std::string& text, Millis* span);
// "now", "-DURATION" (that long before now), "YYYY-MM-DD", "YYYY-MM-DD HH:MM"
// or "YYYY-MM-DD HH:MM:SS" (a T may stand for the blank), in local time.
bool ParseWhen(const std::string& text, Millis now, Millis* at);

// The start of the local hour or day that holds at, and the start of the next.
Millis HourStart(Millis at);
Millis NextHour(Millis hourStart);
Millis DayStart(Millis at);
Millis NextDay(Millis dayStart);
