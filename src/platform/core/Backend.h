// What a host backend supplies to the host layer's core. The core owns the
// machine state both backends share (memory map, BIOS video state, interrupt
// vectors, ports, the DOS console's pending scan code); a backend supplies
// keys, shift flags, the clock, waiting, the bell and process end.
#pragma once
#include <cstdint>

#include "platform/core/Dos.h"

struct MachineConfig {
  bool monoAdapter = false;    // B000 fitted
  bool colourAdapter = true;   // B800 fitted
  uint8_t startMode = 3;       // BIOS mode at start-up (3 colour, 7 monochrome)
  bool multitasker = false;    // answers the installation check, supplies ShadowSegment
  uint8_t cursorRow = 0, cursorCol = 0;
  DosVersion version{5, 0};
};

class HostBackend {
 public:
  virtual ~HostBackend() = default;
  // Both take in what has arrived, then answer from the BIOS buffer.
  virtual bool KeyAvailable() = 0;    // never blocks
  virtual uint16_t ReadKey() = 0;     // blocks until a key is there, and takes it
  virtual uint8_t ShiftFlags() = 0;
  // Until the reading can have changed `changes` times, or a key.
  virtual void Idle(ClockWait until, uint16_t changes) = 0;
  virtual void GetTime(DosTime* time) = 0;
  // Milliseconds of a steady clock, for spacing bells.
  virtual int64_t MonotonicMs() = 0;
  virtual void ToneStart() = 0;       // the speaker was switched on
  virtual void ToneLength(uint16_t units) = 0;
  [[noreturn]] virtual void Exit(int code) = 0;
};

// Resets the machine to config and makes backend the active one.
void HostStartMachine(const MachineConfig& config, HostBackend* backend);

// The BIOS keyboard buffer holds 15 keys, as the PC's did: a key that arrives
// while it is full is dropped (HostKeyRefused), so a paste can leave no more
// than 15 keys waiting; but an Esc that finds it full empties it and is
// queued, so that one Esc always gets through. Codes are in BIOS form.
constexpr int BiosKeyBufferKeys = 15;
void HostKeyArrived(uint16_t key);
// A key the program is not given rings the bell, once for a burst of them:
// not again until half a second has passed without one.
void HostKeyRefused();
bool HostKeyWaiting();
uint16_t HostTakeKey();  // the oldest waiting key; 0 when none waits

// The 80x25 buffer the display shows now: the multitasker's when the program
// asked for it, else the adapter of the current BIOS mode. Null if none.
const uint8_t* HostVisibleScreen();
// The BIOS cursor position (row 25 or beyond: hidden).
void HostCursor(uint8_t* row, uint8_t* col);
// Where the terminal says its cursor was left when the program started: it
// becomes the BIOS cursor unless the program has placed the cursor or set
// a mode since.
void HostTerminalCursor(uint8_t row, uint8_t col);
// True when the visible adapter is monochrome (mode 7).
bool HostMonochrome();

// Empties the BIOS keyboard buffer and runs what interrupt 1Bh points at
// (the host's Ctrl-Break).
void HostCtrlBreak();
// Runs what interrupt 24h points at; the failing call then fails whatever it
// answers. The file calls use HostCriticalFailure, which also gives their code.
void HostRunCriticalHandler();
