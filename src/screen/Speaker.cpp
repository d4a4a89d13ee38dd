// The speaker tone of every error and refused key.
#include "screen/Speaker.h"

#include "platform/core/Ports.h"

namespace {

constexpr uint8_t TimerChannel2SquareWave = 0xB6;  // channel 2, low byte then high, binary
constexpr uint16_t ToneDivisor = 0x1B00;           // about 172.6 Hz from the 1,193,182 Hz clock
constexpr uint8_t SpeakerOn = 0x03;                // timer gate and speaker data

}  // namespace

void Beep(uint16_t units) {
  HostOutPort(TimerControlPort, TimerChannel2SquareWave);
  HostOutPort(TimerDataPort, uint8_t(ToneDivisor));
  HostOutPort(TimerDataPort, uint8_t(ToneDivisor >> 8));
  uint8_t kept = HostInPort(SpeakerPort);
  HostOutPort(SpeakerPort, kept | SpeakerOn);
  uint16_t passes = units & 0xFF;
  HostToneWait(passes ? passes : 256);
  HostOutPort(SpeakerPort, kept);
}
