// Recolouring a run of screen cells, the way highlight bars move.
#pragma once
#include <cstdint>

// Sets the attribute (the high byte of attributeWord) of count cells from
// (row, column) in screen order, leaving their characters; a count of 0 or
// less paints nothing.
void PaintAttr(int16_t row, int16_t column, int16_t count, uint16_t attributeWord);
