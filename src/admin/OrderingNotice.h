// The ordering notice that Add, Delete and Unlock show below the menu frame.
#pragma once

// Blanks rows 4 to 23 and draws the two-line notice centred in a frame.
void ShowOrderingNotice();
