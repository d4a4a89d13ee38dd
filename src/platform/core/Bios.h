// PC BIOS services: video (interrupt 10h) and keyboard (interrupt 16h).
#pragma once
#include <cstdint>

// Video, interrupt 10h.
uint8_t BiosGetVideoMode();                                    // 0Fh: AL
void BiosReadCursor(uint8_t page, uint8_t* row, uint8_t* col);  // 03h: DH, DL
void BiosSetCursor(uint8_t page, uint8_t row, uint8_t col);    // 02h; row 25 hides it
uint16_t BiosGetVideoBuffer(uint16_t assumedSegment);          // FEh: ES in, ES out

// Keyboard, interrupt 16h. Codes are (scan code << 8) | character.
bool BiosKeyAvailable();    // 01h: zero flag clear when a key waits; never blocks
uint16_t BiosReadKey();     // 00h: waits for a key
uint8_t BiosShiftFlags();   // 02h: 0x10 Scroll, 0x20 Num, 0x40 Caps Lock
