// The DOS current drive and the current directory of each drive
// (interrupt 21h, functions 19h, 0Eh, 47h, 3Bh).
#pragma once
#include <cstdint>

// Drive numbers: 0 = A for 19h/0Eh, 0 = current, 1 = A for 47h.
uint8_t DosGetDrive();                                      // 19h
void DosSetDrive(uint8_t drive);                            // 0Eh
uint16_t DosGetCurrentDir(uint8_t drive, char* buffer64);   // 47h: error code, path without drive or leading backslash
uint16_t DosChangeDir(const char* path);                    // 3Bh: error code
