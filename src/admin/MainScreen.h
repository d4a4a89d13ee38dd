// The main screen and the menu loop.
#pragma once

// Draws the main screen: the menu frame, the title, the maker's notice and
// the instructions. Leaves TextAttr at NormalAttr.
void ShowTitleScreen();

// Runs the menu until Exit ends the program; never returns.
[[noreturn]] void MenuLoop();
