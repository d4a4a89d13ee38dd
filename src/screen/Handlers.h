// The interrupt handlers the program installs: critical error and Ctrl-Break,
// and the exit hook that puts the Ctrl-Break vector back.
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
