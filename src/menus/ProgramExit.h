// The program's one way of ending itself, and the report of an internal error.
#pragma once
#include <cstdint>

// If set, ProgramExit puts back the video mode found at start-up first.
extern int16_t RestoreVideoAtExit;

// Restores the video mode if asked to, runs ExitHook and ends the process
// with code as its status.
[[noreturn]] void ProgramExit(int16_t code);
// Shows "Program error cccc (dddd)" on row 24 and ends the program.
[[noreturn]] void ProgramError(uint16_t code, uint16_t detail);
