// Interrupt handlers, the speaker, the delay and the clock.
#pragma once
#include <cstdint>

#include "platform/core/Dos.h"

extern InterruptVector SavedBreakVector;
extern void (*ExitHook)();
extern uint16_t DosMajorVersion;

void InstallCriticalErrorHandler();
void CriticalErrorHandler(InterruptFrame& frame);
void InstallBreakHandler();
void BreakHandler(InterruptFrame& frame);
void RestoreBreakHandler();

void Beep(uint16_t units);
// Waits until the DOS clock has turned ticks / 18 whole seconds, or until a
// key is waiting or Ctrl-Break has been pressed; the caller has found no key
// waiting before it.
void DelayUntilKey(uint16_t ticks);
// The DOS clock as seconds of the hour (0 to 3599), and the seconds that
// have turned since such a reading, modulo the hour.
int16_t SecondOfHour();
int16_t SecondsSince(int16_t reading);
