// The PC's memory map as the host provides it: the BIOS data area, the
// monochrome and colour adapters' video memory, and a multitasker's virtual
// screen. Anything else reads as 0xFF and ignores writes, as unpopulated
// address space does on the real machine.
#pragma once
#include <cstdint>

// A pointer to count bytes at segment:offset when they lie wholly inside
// mapped memory, else null.
uint8_t* HostMemoryPointer(uint16_t segment, uint16_t offset, uint32_t count);

// The segment of a mapped region that p points into, or 0 for ordinary
// program memory (callers' buffers), which lies "below segment 0xB000".
uint16_t HostSegmentOf(const void* p);

constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t EquipmentWordOffset = 0x0010;
constexpr uint16_t MonoSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;
constexpr uint16_t ShadowSegment = 0x9000;  // where a multitasker's virtual screen lives
constexpr uint32_t ScreenBytes = 4000;
