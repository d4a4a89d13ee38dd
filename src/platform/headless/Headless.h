// The headless backend for tests: video memory in process, scripted keys
// typed into the BIOS keyboard buffer (at once when the program looks for a
// key, or all together while it waits for the clock), shift flags set by the
// test, a virtual DOS clock that advances a tick each time the program waits,
// recorded beeps, and process end turned into a HostExitException carrying
// the exit code.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Backend.h"

struct HostExitException {
  int code;
};

// Thrown when the program would block with nothing left in the script.
struct HeadlessStuck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct HeadlessEvent {
  enum Kind { Key, Break, Ticks, Action } kind;
  uint16_t key = 0;              // Key: BIOS form (scan << 8 | character)
  uint32_t ticks = 0;            // Ticks: waits that pass with no key
  std::function<void()> action;  // Action: run when the program next looks for a key
};

namespace headless {
HeadlessEvent Key(uint16_t biosCode);
HeadlessEvent Break();
HeadlessEvent Ticks(uint32_t count);
HeadlessEvent Do(std::function<void()> action);
}  // namespace headless

// Starts the headless machine (resetting every earlier state of it).
void HeadlessStart(const MachineConfig& config = MachineConfig{});
void HeadlessScript(std::vector<HeadlessEvent> events);  // appended to the script
void HeadlessSetShiftFlags(uint8_t flags);
void HeadlessSetClock(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths = 0);
DosTime HeadlessClock();
uint32_t HeadlessWaits();                // how many times the program waited
const std::vector<uint16_t>& HeadlessBeeps();  // the length of each tone, in units
void HeadlessFailAllocations(int after);  // allocations after the next `after` fail; -1 never
std::string HeadlessScreenText();         // 25 lines of 80 characters, for failure messages
