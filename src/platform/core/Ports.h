// I/O ports the program touches: the colour adapter's status port (0x3DA) and
// the timer and speaker ports (0x42, 0x43, 0x61).
#pragma once
#include <cstdint>

constexpr uint16_t RetraceStatusPort = 0x3DA;
constexpr uint16_t TimerDataPort = 0x42;
constexpr uint16_t TimerControlPort = 0x43;
constexpr uint16_t SpeakerPort = 0x61;

uint8_t HostInPort(uint16_t port);
void HostOutPort(uint16_t port, uint8_t value);

// Stands for the tone's counting loop: the speaker stays on for this many
// units. The terminal does not wait; the headless host records the length.
void HostToneWait(uint16_t units);

// Number of retrace waits seen on port 0x3DA (each wait ends at once on the host).
uint32_t HostRetraceWaits();
