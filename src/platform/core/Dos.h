// MS-DOS services (interrupt 21h) other than files, and the interrupt
// vectors the program takes over.
#pragma once
#include <cstdint>

struct DosTime {
  uint8_t hour, minute, second, hundredths;  // CH, CL, DH, DL of function 2Ch
};

struct DosVersion {
  uint8_t major, minor;  // AL, AH of function 30h
};

// What an interrupt handler sees and may change: AX and the flags of the
// interrupted call. A critical-error handler answers in AL; on DOS 2 it may
// instead leave DOS altogether (leaveDos) with the carry flag set.
struct InterruptFrame {
  uint16_t ax = 0;
  uint16_t flags = 0;
  bool leaveDos = false;
};
constexpr uint16_t CarryFlag = 0x0001;

using InterruptVector = void (*)(InterruptFrame&);

constexpr uint8_t BreakInterrupt = 0x1B;
constexpr uint8_t CriticalErrorInterrupt = 0x24;

uint8_t DosConsoleInput();                 // 08h: character, or 0 then the scan code; blocks
void DosGetTime(DosTime* time);            // 2Ch
DosVersion DosGetVersion();                // 30h
uint8_t DosSetDate(uint8_t al, uint16_t cx, uint16_t dx);  // 2Bh: AL out (0xFF = refused)
InterruptVector DosGetVector(uint8_t number);               // 35h
void DosSetVector(uint8_t number, InterruptVector handler);  // 25h
[[noreturn]] void DosExit(int code);       // 4Ch: restores the terminal, ends the process

// The PC timer's tick, about 1/18.2 s: the DOS clock moves on by one at each,
// in both backends.
constexpr int64_t ClockTickNs = 65536LL * 1000000000 / 1193182;

// What a loop waiting for the clock compares: the reading changes at every
// tick, its seconds only at the next whole second.
enum class ClockWait : uint8_t { Tick, Second };
// Gives up the processor until the reading the caller waits for can have
// changed `changes` times (at least once), or until a key arrives.
void DosIdle(ClockWait until = ClockWait::Tick, uint16_t changes = 1);
