// A temporary installation of the real kvusers for end-to-end runs on a
// pseudo-terminal, laid out as an administrator sets one up:
//   <root>/prog        a copy of the built kvusers (it finds its directory
//                      from the running executable) and kvlink.dir naming
//                      F:\KVDATA
//   <root>/net         drive F:, holding KVDATA, the user file's directory
//   <root>/disk        drive A:, for a distribution disk
// The user file is not there until a test makes it (with kvstation).
// Also the checks every end-to-end test of the program needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/PtyTerminal.h"
#include "support/ScratchDir.h"

class Installation {
 public:
  Installation();  // the whole tree goes with the object
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // The user file's host path, and how the program names it.
  std::string UserFile() const { return root_ + "/net/KVDATA/KVUSERS.DAT"; }
  static constexpr const char* UserFileDosPath = "F:\\KVDATA\\KVUSERS.DAT";
  std::string Disk() const { return root_ + "/disk"; }

  // The installed program on an 80x25 xterm in a UTF-8 locale, with the
  // drives mapped.
  PtyOptions Options() const;

  // Runs kvstation with args; a failure fails the test. Its standard output.
  std::string Station(const std::vector<std::string>& args) const;
  // A user file made by kvstation: init, then a free record for each serial
  // number.
  void MakeUserFile(const std::vector<std::string>& serials) const;
  // The seat serial taken by user, as a workstation takes it.
  void Claim(const std::string& user, const std::string& serial) const;
  // `kvstation list` of the user file.
  std::string List() const;

  std::vector<uint8_t> UserFileBytes() const;
  void WriteUserFileBytes(const std::vector<uint8_t>& bytes) const;

 private:
  ScratchDir scratch_{"kve2e"};
  const std::string root_ = scratch_.Root();
};

// Checks that the end-to-end tests of the program share.
namespace e2e {

// The count serial numbers from first, as texts.
std::vector<std::string> Serials(int first, int count);

// Shown as the menu bar's highlight (reverse, or black on light grey).
bool Highlighted(const PtyCell& cell);
// The menu bar is open with item `item` highlighted, the screen is the main
// screen, and no message is shown.
testing::AssertionResult WaitForMenu(PtyTerminal& term, int item,
                                     PtyTerminal::Millis timeout = PtyTerminal::DefaultTimeout);
// At the main screen: chooses Status and waits for its first line, the free
// seat 1001 of a file made with MakeUserFile({"1001", ...}).
testing::AssertionResult ShowStatusOfSeat1001(PtyTerminal& term);

// Every cell of the screen, text and attributes, for exact comparisons.
struct ScreenImage {
  std::vector<PtyCell> cells;
  int rows = 0, columns = 0;
};
ScreenImage Image(const PtyTerminal& term);
testing::AssertionResult SameScreen(const ScreenImage& expected, const ScreenImage& actual);
// Waits until the screen is exactly `expected`.
testing::AssertionResult WaitForScreen(PtyTerminal& term, const ScreenImage& expected,
                                       PtyTerminal::Millis timeout = PtyTerminal::DefaultTimeout);

}  // namespace e2e
