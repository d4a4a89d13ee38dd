// The status display: a paged listing of every serial number with its user,
// re-read from the user control file every few seconds.
#pragma once
#include <cstdint>

// One listed record: the serial number in the machine's own byte order and a
// copy of the 16-byte user ID (not NUL-terminated when all 16 are used).
struct StatusEntry {
  int32_t serial;
  uint8_t userId[16];
};

// Entries per page (two columns of 18) and the table's capacity: at most 255
// entries, then an end marker whose serial number is 0.
constexpr int16_t StatusPageEntries = 36;
constexpr int16_t StatusColumnEntries = 18;
constexpr int16_t MaxStatusEntries = 255;

// Shows the listing until Esc (or Ctrl-Break), or until the file cannot be
// read; then returns with the listing still on the screen.
void ShowStatus();

// Draws up to 36 entries from `entries` (the page start) on rows 5 to 22,
// stopping at the end marker; count is the whole table's entry count.
void DrawStatusPage(const StatusEntry* entries, int16_t count);
