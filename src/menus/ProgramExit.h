// The program's one way of ending itself.
#pragma once
#include <cstdint>

// Runs ExitHook and ends the process with code as its status.
[[noreturn]] void ProgramExit(int16_t code);
