// The headless backend: a scripted keyboard, a virtual clock that moves only
// when the program waits, and process end as an exception.
#include "platform/headless/Headless.h"

#include <deque>

#include "platform/core/Dos.h"
#include "platform/core/HeapControl.h"
#include "platform/core/ProgramPath.h"
#include "platform/files/DosPaths.h"

namespace {

constexpr int64_t MicrosPerDay = 24LL * 3600 * 1000000;
constexpr int64_t MicrosPerTick = ClockTickNs / 1000;

class HeadlessBackend final : public HostBackend {
 public:
  std::deque<HeadlessEvent> script;
  uint8_t shiftFlags = 0;
  int64_t clock = 12LL * 3600 * 1000000;  // noon
  uint32_t waits = 0;
  std::vector<uint16_t> beeps;

  // A scripted key is typed the moment the program looks for one, unless
  // the program waits for the clock first: then every key up to the next
  // other event is typed during that wait, into the BIOS buffer, which drops
  // what it has no room for. The rest of the script waits until the program
  // has read the keys typed before it.
  bool KeyAvailable() override {
    if (!HostKeyWaiting()) {
      RunPending();
      if (FrontIsKey()) TypeFront();
    }
    return HostKeyWaiting();
  }

  uint16_t ReadKey() override {
    for (;;) {
      if (HostKeyWaiting()) return HostTakeKey();
      RunPending();
      if (script.empty()) Stuck("a key read");
      if (FrontIsKey()) {
        TypeFront();
        return HostTakeKey();
      }
      // Ticks before a key: the time passes while the read blocks.
      HeadlessEvent& event = script.front();
      Advance(int64_t(event.ticks) * MicrosPerTick);
      waits += event.ticks;
      script.pop_front();
    }
  }

  uint8_t ShiftFlags() override { return shiftFlags; }

  // Whatever the caller waits for, the virtual clock moves on by one tick.
  void Idle(ClockWait, uint16_t) override {
    bool keysWait = HostKeyWaiting();
    if (!keysWait) {
      RunPending();
      if (script.empty()) Stuck("a wait for the clock");
    }
    ++waits;
    Advance(MicrosPerTick);
    if (keysWait) return;
    if (FrontIsKey()) {
      while (FrontIsKey()) TypeFront();
    } else if (--script.front().ticks == 0) {
      script.pop_front();
    }
  }

  void GetTime(DosTime* time) override {
    int64_t seconds = clock / 1000000;
    time->hour = uint8_t(seconds / 3600);
    time->minute = uint8_t(seconds / 60 % 60);
    time->second = uint8_t(seconds % 60);
    time->hundredths = uint8_t(clock / 10000 % 100);
  }

  // The virtual clock, which wraps at midnight: a bell spacing that meets
  // the wrap rings early, never late.
  int64_t MonotonicMs() override { return clock / 1000; }

  void ToneStart() override {}
  void ToneLength(uint16_t units) override { beeps.push_back(units); }

  [[noreturn]] void Exit(int code) override { throw HostExitException{code}; }

  void Advance(int64_t micros) { clock = (clock + micros) % MicrosPerDay; }

 private:
  // Actions and Ctrl-Breaks run as soon as the program looks at the keyboard
  // or the clock; an exhausted Ticks event is dropped.
  void RunPending() {
    while (!script.empty()) {
      HeadlessEvent& event = script.front();
      if (event.kind == HeadlessEvent::Ticks && event.ticks == 0) {
        script.pop_front();
      } else if (event.kind == HeadlessEvent::Break) {
        script.pop_front();
        HostCtrlBreak();
      } else if (event.kind == HeadlessEvent::Action) {
        auto action = std::move(event.action);
        script.pop_front();
        action();
      } else {
        return;
      }
    }
  }

  bool FrontIsKey() const { return !script.empty() && script.front().kind == HeadlessEvent::Key; }

  void TypeFront() {
    HostKeyArrived(script.front().key);
    script.pop_front();
  }

  [[noreturn]] void Stuck(const char* where) {
    throw HeadlessStuck(std::string("the script is empty at ") + where + "; screen:\n" +
                        HeadlessScreenText());
  }
};

HeadlessBackend backend;

}  // namespace

namespace headless {
HeadlessEvent Key(uint16_t biosCode) { return {HeadlessEvent::Key, biosCode, 0, {}}; }
HeadlessEvent Break() { return {HeadlessEvent::Break, 0, 0, {}}; }
HeadlessEvent Ticks(uint32_t count) { return {HeadlessEvent::Ticks, 0, count, {}}; }
HeadlessEvent Do(std::function<void()> action) {
  return {HeadlessEvent::Action, 0, 0, std::move(action)};
}
}  // namespace headless

void HeadlessStart(const MachineConfig& config) {
  backend.script.clear();
  backend.shiftFlags = 0;
  backend.clock = 12LL * 3600 * 1000000;
  backend.waits = 0;
  backend.beeps.clear();
  HostSetAllocationFailure(-1);
  HostReportProgramPath("");
  HostStartMachine(config, &backend);
}

void HeadlessScript(std::vector<HeadlessEvent> events) {
  for (auto& event : events) backend.script.push_back(std::move(event));
}

void HeadlessSetShiftFlags(uint8_t flags) { backend.shiftFlags = flags; }

void HeadlessSetClock(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
  backend.clock = ((int64_t(hour) * 60 + minute) * 60 + second) * 1000000 + int64_t(hundredths) * 10000;
}

DosTime HeadlessClock() {
  DosTime time{};
  backend.GetTime(&time);
  return time;
}

uint32_t HeadlessWaits() { return backend.waits; }

const std::vector<uint16_t>& HeadlessBeeps() { return backend.beeps; }

void HeadlessFailAllocations(int after) { HostSetAllocationFailure(after); }

std::string HeadlessScreenText() {
  const uint8_t* screen = HostVisibleScreen();
  std::string text;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      uint8_t c = screen ? screen[(row * 80 + col) * 2] : ' ';
      text += c >= 0x20 && c < 0x7F ? char(c) : c == 0 ? ' ' : '.';
    }
    text += '\n';
  }
  return text;
}
