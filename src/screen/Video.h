// Screen output: adapter detection and direct writes into video memory.
#pragma once
#include <cstdint>

// The screen: ScreenRows rows of ScreenColumns cells, row 0 at the top and
// column 0 at the left. Text centred on the whole width is centred on
// CentreColumn.
constexpr int16_t ScreenRows = 25;
constexpr int16_t ScreenColumns = 80;
constexpr int16_t LastRow = ScreenRows - 1;
constexpr int16_t LastColumn = ScreenColumns - 1;
constexpr int16_t CentreColumn = 39;

// The program's screens: a heading frame on rows 0 to HeadingBottom, the work
// area below it on rows WorkTop to WorkBottom, and the message line on LastRow.
constexpr int16_t HeadingBottom = 3;
constexpr int16_t WorkTop = 4;
constexpr int16_t WorkBottom = 23;

// Attribute words (cell values with character 0).
extern uint16_t NormalAttr;
extern uint16_t BrightAttr;
extern uint16_t ReverseAttr;
extern uint16_t UnderlineAttr;
extern uint16_t BlinkReverseAttr;

// A space in attributeWord: the cell that blanks a part of the screen.
inline uint16_t BlankCell(uint16_t attributeWord = NormalAttr) { return uint16_t(attributeWord | 0x20); }

extern uint16_t TextAttr;   // current attribute word
extern int16_t CursorRow;   // output position
extern int16_t CursorCol;

extern uint16_t VideoSegment;
extern int16_t SnowCheck;
extern int16_t ShadowBuffer;

extern char PrintBuffer[100];

// Finds the screen in use, once: a multitasker's virtual screen, else the
// adapter of the mode the BIOS reports, with the output position at its cursor.
void InitVideo();

void FillCells(uint16_t offset, uint16_t count, uint16_t cellValue);
void CopyCells(const void* source, void* destination, uint16_t count);
// Byte offset of the cell at (row, column) from the start of the screen.
uint16_t CellOffset(int16_t row, int16_t column);

void SetTextAttr(uint16_t attributeWord);
void SetCursor(int16_t row, int16_t column);
void HideCursor();
int16_t PutChar(int16_t character);
// PutChar for every byte of text up to its terminating zero.
void PutString(const char* text);
void ScreenPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PutCentered(int16_t row, int16_t centreColumn, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The clear, the one control code the programs send: the whole screen blank
// in NormalAttr, NormalAttr current, the output position at (0, 0).
constexpr uint16_t ControlClearScreen = 0x000C;
// Performs a control code and returns it.
uint16_t ScreenControl(uint16_t code);

void DrawBox(int16_t top, int16_t left, int16_t bottom, int16_t right);
void FillRows(int16_t top, int16_t bottom, uint16_t cellValue);
void FillArea(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t cellValue);
void SaveRows(int16_t top, int16_t bottom, void* buffer);
void RestoreRows(int16_t top, int16_t bottom, const void* buffer);
void SaveArea(int16_t top, int16_t left, int16_t bottom, int16_t right, void* buffer);
void RestoreArea(int16_t top, int16_t left, int16_t bottom, int16_t right, const void* buffer);

