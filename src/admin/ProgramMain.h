// The program's start: handlers, screen, the user control file's location,
// the main screen, then the menu loop.
#pragma once

// Never returns: the program ends through the Exit command.
[[noreturn]] void ProgramMain(int argc, char** argv);
