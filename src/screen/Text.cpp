// Plain text at a position, and the prompt line under the menu bar.
#include "screen/Text.h"

#include "screen/Video.h"

// The text goes into the cells as it is: it is never taken as a format.
void PutText(int16_t row, int16_t column, const char* text) {
  SetCursor(row, column);
  PutString(text);
}

void ShowPrompt(const char* text) {
  SetTextAttr(NormalAttr);
  PutText(2, 2, text);
}
