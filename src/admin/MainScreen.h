// The menu loop.
#pragma once

// Runs the menu until Exit ends the program; never returns.
[[noreturn]] void MenuLoop();
