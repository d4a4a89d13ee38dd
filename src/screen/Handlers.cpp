// The critical-error and Ctrl-Break interrupt handlers and the exit hook
// that puts the Ctrl-Break vector back.
#include "screen/Handlers.h"

#include "screen/Keyboard.h"

namespace {

constexpr uint8_t FailAnswer = 3;

void SetAl(InterruptFrame& frame, uint8_t value) { frame.ax = uint16_t((frame.ax & 0xFF00) | value); }

}  // namespace

void InstallCriticalErrorHandler() {
  DosMajorVersion = DosGetVersion().major;
  DosSetVector(CriticalErrorInterrupt, CriticalErrorHandler);
}

// Makes the failing DOS call fail, so that the program reports it in its own
// message box; never retries, aborts or prompts.
void CriticalErrorHandler(InterruptFrame& frame) {
  if (DosMajorVersion >= 3) {
    SetAl(frame, FailAnswer);
    return;
  }
  // DOS 2 has no fail answer: leave DOS straight back to the program's call
  // as if it had failed with the carry flag set.
  frame.flags |= CarryFlag;
  SetAl(frame, 0xFF);
  frame.leaveDos = true;
}

void InstallBreakHandler() {
  ExitHook = RestoreBreakHandler;
  SavedBreakVector = DosGetVector(BreakInterrupt);
  DosSetVector(BreakInterrupt, BreakHandler);
}

// Runs between any two instructions: one store, nothing else.
void BreakHandler(InterruptFrame&) { ForceEsc = 1; }

void RestoreBreakHandler() { DosSetVector(BreakInterrupt, SavedBreakVector); }
