// Interrupt handlers, speaker, delay and directory services.
#pragma once
#include <cstdint>

#include "platform/core/Dos.h"

extern InterruptVector SavedBreakVector;
extern void (*ExitHook)();
extern uint16_t DosMajorVersion;
extern char ExitDirectory[80];

void InstallCriticalErrorHandler();
void CriticalErrorHandler(InterruptFrame& frame);
void InstallBreakHandler();
void BreakHandler(InterruptFrame& frame);
void RestoreBreakHandler();

void Beep(uint16_t units);
void Delay(uint16_t ticks);
// As Delay, but over as soon as a key is waiting or Ctrl-Break has been
// pressed; the caller has found no key waiting before it.
void DelayUntilKey(uint16_t ticks);
// The DOS clock as seconds of the hour (0 to 3599), and the seconds that
// have turned since such a reading, modulo the hour.
int16_t SecondOfHour();
int16_t SecondsSince(int16_t reading);

int16_t GetDrive();                                // current drive letter
void GetCurrentDir(char* buffer);                  // "X:\PATH", upper case; buffer of 80
int16_t SetDrive(int16_t drive);                   // drive letter; 0 ok, 1 failure
void SaveCurrentDir();
int16_t ChangeDir(const char* path, int16_t remember);  // 0 ok, 1 failure
void RestoreDirs();
void MultitaskerPause();
