// The machine state both backends share: the memory map, the video BIOS,
// the ports, the interrupt vectors, the BIOS keyboard buffer and the DOS
// console's pending scan code.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/core/Backend.h"
#include "platform/core/Bios.h"
#include "platform/core/Dos.h"
#include "platform/core/KeyCodes.h"
#include "platform/core/Memory.h"
#include "platform/core/Ports.h"

namespace {

struct Region {
  uint16_t segment;
  uint32_t size;
  bool present;
  uint8_t bytes[ScreenBytes];
};

constexpr uint32_t BiosDataBytes = 256;

// The BIOS sounds the speaker briefly for a key it has no room for.
constexpr uint16_t DroppedKeyTone = 1;
constexpr int64_t RefusalBurstGapMs = 500;

struct KeyBuffer {
  uint16_t keys[BiosKeyBufferKeys];
  int first = 0, count = 0;
};

struct Machine {
  MachineConfig config;
  HostBackend* backend = nullptr;
  Region biosData{BiosDataSegment, BiosDataBytes, true, {}};
  Region mono{MonoSegment, ScreenBytes, false, {}};
  Region colour{ColourSegment, ScreenBytes, false, {}};
  Region shadow{ShadowSegment, ScreenBytes, false, {}};
  bool shadowInUse = false;
  uint8_t mode = 3;
  uint8_t cursorRow = 0, cursorCol = 0;
  bool cursorPlaced = false;  // by the program, since the start
  uint8_t retraceBit = 1;
  uint32_t retraceWaits = 0;
  uint8_t speaker = 0;
  KeyBuffer keyboard;
  bool refusedBefore = false;
  int64_t lastRefusalMs = 0;  // when the last key was refused
  uint8_t pendingScan = 0;
  bool scanPending = false;
  InterruptVector vectors[256] = {};
};

Machine machine;

Region* Regions[] = {&machine.biosData, &machine.mono, &machine.colour, &machine.shadow};

uint32_t Linear(uint16_t segment, uint16_t offset) { return uint32_t(segment) * 16 + offset; }

// The BIOS's own Ctrl-Break handler is an interrupt return.
void BiosBreakDefault(InterruptFrame&) {}

// Without a handler of the program's, a critical error fails the call.
void DosCriticalDefault(InterruptFrame& frame) { frame.ax = (frame.ax & 0xFF00) | 3; }

void FillBlank(Region& region) {
  for (uint32_t i = 0; i < region.size; i += 2) {
    region.bytes[i] = ' ';
    region.bytes[i + 1] = 0x07;
  }
}

}  // namespace

void HostStartMachine(const MachineConfig& config, HostBackend* backend) {
  // A write past the file-size limit must fail as on a full disk (EFBIG),
  // not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  machine.config = config;
  machine.backend = backend;
  std::memset(machine.biosData.bytes, 0, sizeof machine.biosData.bytes);
  machine.mono.present = config.monoAdapter;
  machine.colour.present = config.colourAdapter;
  machine.shadow.present = config.multitasker;
  for (Region* region : {&machine.mono, &machine.colour, &machine.shadow}) FillBlank(*region);
  machine.shadowInUse = false;
  machine.mode = config.startMode;
  machine.cursorRow = config.cursorRow;
  machine.cursorCol = config.cursorCol;
  machine.cursorPlaced = false;
  machine.retraceBit = 1;
  machine.retraceWaits = 0;
  machine.speaker = 0;
  machine.keyboard = KeyBuffer{};
  machine.refusedBefore = false;
  machine.scanPending = false;
  // Equipment word: bits 4-5 give the start-up video mode (10b colour, 11b monochrome).
  uint16_t equipment = config.startMode == 7 ? 0x0030 : 0x0020;
  machine.biosData.bytes[EquipmentWordOffset] = uint8_t(equipment);
  machine.biosData.bytes[EquipmentWordOffset + 1] = uint8_t(equipment >> 8);
  for (auto& vector : machine.vectors) vector = nullptr;
  machine.vectors[BreakInterrupt] = BiosBreakDefault;
  machine.vectors[CriticalErrorInterrupt] = DosCriticalDefault;
}


uint8_t* HostMemoryPointer(uint16_t segment, uint16_t offset, uint32_t count) {
  uint32_t start = Linear(segment, offset);
  for (Region* region : Regions) {
    uint32_t base = Linear(region->segment, 0);
    if (region->present && start >= base && start + count <= base + region->size)
      return region->bytes + (start - base);
  }
  return nullptr;
}

uint16_t HostSegmentOf(const void* p) {
  auto* byte = static_cast<const uint8_t*>(p);
  for (Region* region : Regions)
    if (region->present && byte >= region->bytes && byte < region->bytes + region->size)
      return region->segment;
  return 0;
}

const uint8_t* HostVisibleScreen() {
  if (machine.shadowInUse) return machine.shadow.bytes;
  Region& adapter = machine.mode == 7 ? machine.mono : machine.colour;
  return adapter.present ? adapter.bytes : nullptr;
}

void HostCursor(uint8_t* row, uint8_t* col) {
  *row = machine.cursorRow;
  *col = machine.cursorCol;
}

void HostTerminalCursor(uint8_t row, uint8_t col) {
  if (machine.cursorPlaced) return;
  machine.cursorRow = row;
  machine.cursorCol = col;
}

bool HostMonochrome() { return !machine.shadowInUse && machine.mode == 7; }

// Ports --------------------------------------------------------------------

uint8_t HostInPort(uint16_t port) {
  switch (port) {
    case RetraceStatusPort:
      // Alternate so that both halves of every retrace wait end at once.
      machine.retraceBit ^= 1;
      if (machine.retraceBit) ++machine.retraceWaits;
      return machine.retraceBit;
    case SpeakerPort:
      return machine.speaker;
    default:
      return 0xFF;
  }
}

void HostOutPort(uint16_t port, uint8_t value) {
  if (port != SpeakerPort) return;  // the timer's pitch has no host meaning
  bool wasOn = (machine.speaker & 3) == 3;
  machine.speaker = value;
  if (!wasOn && (value & 3) == 3 && machine.backend) machine.backend->ToneStart();
}

void HostToneWait(uint16_t units) {
  if (machine.backend) machine.backend->ToneLength(units);
}

uint32_t HostRetraceWaits() { return machine.retraceWaits; }

// Video BIOS ---------------------------------------------------------------

uint8_t BiosGetVideoMode() { return machine.mode; }

void BiosReadCursor(uint8_t, uint8_t* row, uint8_t* col) { HostCursor(row, col); }

void BiosSetCursor(uint8_t, uint8_t row, uint8_t col) {
  machine.cursorRow = row;
  machine.cursorCol = col;
  machine.cursorPlaced = true;
}

uint16_t BiosGetVideoBuffer(uint16_t assumedSegment) {
  if (!machine.config.multitasker) return assumedSegment;
  machine.shadowInUse = true;
  return ShadowSegment;
}


void HostKeyArrived(uint16_t key) {
  KeyBuffer& buffer = machine.keyboard;
  if (buffer.count == BiosKeyBufferKeys) {
    if (key != BiosEsc) return HostKeyRefused();
    buffer = KeyBuffer{};
  }
  buffer.keys[(buffer.first + buffer.count++) % BiosKeyBufferKeys] = key;
}

void HostKeyRefused() {
  if (!machine.backend) return;
  int64_t now = machine.backend->MonotonicMs();
  bool inBurst = machine.refusedBefore && now >= machine.lastRefusalMs &&
                 now - machine.lastRefusalMs < RefusalBurstGapMs;
  machine.refusedBefore = true;
  machine.lastRefusalMs = now;
  if (inBurst) return;
  machine.backend->ToneStart();
  machine.backend->ToneLength(DroppedKeyTone);
}

bool HostKeyWaiting() { return machine.keyboard.count > 0; }

uint16_t HostTakeKey() {
  KeyBuffer& buffer = machine.keyboard;
  if (buffer.count == 0) return 0;
  uint16_t key = buffer.keys[buffer.first];
  buffer.first = (buffer.first + 1) % BiosKeyBufferKeys;
  --buffer.count;
  return key;
}

bool BiosKeyAvailable() { return machine.backend->KeyAvailable(); }
uint16_t BiosReadKey() { return machine.backend->ReadKey(); }
uint8_t BiosShiftFlags() { return machine.backend->ShiftFlags(); }

// DOS ----------------------------------------------------------------------

uint8_t DosConsoleInput() {
  if (machine.scanPending) {
    machine.scanPending = false;
    return machine.pendingScan;
  }
  uint16_t key = machine.backend->ReadKey();
  if ((key & 0xFF) == 0) {
    machine.pendingScan = uint8_t(key >> 8);
    machine.scanPending = true;
  }
  return uint8_t(key);
}

void DosGetTime(DosTime* time) { machine.backend->GetTime(time); }

DosVersion DosGetVersion() { return machine.config.version; }

uint8_t DosSetDate(uint8_t al, uint16_t cx, uint16_t dx) {
  // The installation check of a multitasker: DOS itself rejects this date.
  bool check = al == 0x01 && cx == 0x4445 && dx == 0x5351;
  return check && machine.config.multitasker ? 0x02 : 0xFF;
}

InterruptVector DosGetVector(uint8_t number) { return machine.vectors[number]; }

void DosSetVector(uint8_t number, InterruptVector handler) { machine.vectors[number] = handler; }

void DosExit(int code) {
  machine.backend->Exit(code);
  std::abort();  // a backend's Exit never returns
}

void DosIdle(ClockWait until, uint16_t changes) { machine.backend->Idle(until, changes < 1 ? 1 : changes); }

void HostCtrlBreak() {
  // As the PC's BIOS did, Ctrl-Break empties the keyboard buffer first: what
  // was typed ahead of it is cancelled with it.
  machine.keyboard = KeyBuffer{};
  InterruptFrame frame;
  if (InterruptVector vector = machine.vectors[BreakInterrupt]) vector(frame);
}

void HostRunCriticalHandler() {
  InterruptFrame frame;
  if (InterruptVector vector = machine.vectors[CriticalErrorInterrupt]) vector(frame);
}
