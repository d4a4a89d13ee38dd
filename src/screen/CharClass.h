// Character classes of code page 437; FoldUpper, the case folding, lives
// with the code page's glyphs in the host layer.
#pragma once
#include <array>
#include <cstdint>

constexpr uint8_t ClassUpper = 0x01;
constexpr uint8_t ClassLower = 0x02;
constexpr uint8_t ClassDigit = 0x04;
constexpr uint8_t ClassSpace = 0x08;   // white space
constexpr uint8_t ClassPunct = 0x10;
constexpr uint8_t ClassControl = 0x20;
constexpr uint8_t ClassBlank = 0x40;   // the space character
constexpr uint8_t ClassHex = 0x80;

extern const std::array<uint8_t, 256> CharClass;

