// The main screen that the menu runs over and every command returns to.
#pragma once

// Draws the main screen: the menu frame, the title, the maker's notice and
// the instructions. Leaves TextAttr at NormalAttr.
void ShowTitleScreen();
