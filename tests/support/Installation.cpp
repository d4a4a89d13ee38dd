#include "support/Installation.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/StationProcess.h"

namespace fs = std::filesystem;

Installation::Installation() {
  fs::create_directories(root_ + "/prog");
  fs::create_directories(root_ + "/net/KVDATA");
  fs::create_directories(root_ + "/disk");
  fs::copy_file(KV_BUILD_DIR "/kvusers", root_ + "/prog/kvusers");
  std::ofstream(root_ + "/prog/kvlink.dir", std::ios::binary) << "f:\\kvdata\r\n";
}

PtyOptions Installation::Options() const {
  PtyOptions options;
  options.args = {root_ + "/prog/kvusers"};
  options.env["KV_DRIVE_F"] = root_ + "/net";
  options.env["KV_DRIVE_A"] = Disk();
  options.directory = root_;
  return options;
}

std::string Installation::Station(const std::vector<std::string>& args) const {
  station::StationRun run = station::RunStation(args);
  std::string command;
  for (const std::string& arg : args) command += " " + arg;
  EXPECT_EQ(run.status, 0) << "kvstation" << command << ": " << run.err;
  return run.out;
}

void Installation::MakeUserFile(const std::vector<std::string>& serials) const {
  Station({"init", UserFile()});
  if (serials.empty()) return;
  std::vector<std::string> args = {"add", UserFile()};
  args.insert(args.end(), serials.begin(), serials.end());
  Station(args);
}

std::string Installation::List() const { return Station({"list", UserFile()}); }

std::vector<uint8_t> Installation::UserFileBytes() const {
  std::ifstream file(UserFile(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Installation::WriteUserFileBytes(const std::vector<uint8_t>& bytes) const {
  std::ofstream file(UserFile(), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace e2e {

namespace {

// A screen row of 80 cells, each holding one character in UTF-8.
class RowCells {
 public:
  RowCells() : cells_(80, " ") {}
  RowCells& Put(int column, std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
      size_t length = 1;
      while (i + length < utf8.size() && (uint8_t(utf8[i + length]) & 0xC0) == 0x80) ++length;
      cells_.at(size_t(column++)) = std::string(utf8.substr(i, length));
      i += length;
    }
    return *this;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& cell : cells_) text += cell;
    return text;
  }

 private:
  std::vector<std::string> cells_;
};

std::string Line(const char* left, const char* right) {
  RowCells row;
  row.Put(0, left);
  for (int column = 1; column < 79; ++column) row.Put(column, "─");
  return row.Put(79, right).Text();
}

RowCells Sides() { return RowCells().Put(0, "│").Put(79, "│"); }

}  // namespace

const char* const MenuDescriptions[5] = {"Add K&V user", "Remove K&V user", "Free locked K&V user",
                                         "Display K&V user status", "Terminate K&V User Management"};
const int MenuColumns[5] = {2, 7, 15, 23, 31};

std::vector<std::string> MainScreenRows(const std::string& description) {
  std::vector<std::string> rows(25);
  rows[0] = Line("┌", "┐");
  rows[1] = Sides().Put(2, "Add  Delete  Unlock  Status  Exit").Text();
  rows[2] = Sides().Put(2, description).Text();
  rows[3] = Line("└", "┘");
  rows[4] = Line("┌", "┐");
  for (int row = 5; row <= 22; ++row) rows[size_t(row)] = Sides().Text();
  rows[23] = Line("└", "┘");
  const struct {
    int row, column;
    const char* text;
  } texts[] = {
      {5, 26, "K&V User Management Program"},
      {6, 30, "K&V Software Works"},
      {7, 30, "Copyright (c) 2026"},
      {8, 30, "All rights reserved"},
      {9, 34, "Version 4.0"},
      {11, 4, "The User Management Program enables you to maintain a file of users who"},
      {12, 4, "can run K&V.  Choose from the menu at the top of this screen to add or"},
      {13, 4, "delete an K&V user, to unlock a user, or to check the status of all the"},
      {14, 4, "K&V users in the user file."},
      // The byte 9 shows as a ring, 0x11 0xC4 0xD9 as the Enter key's arrow.
      {16, 6, "○  Use the right or left cursor keys to highlight the menu option"},
      {17, 9, "you want to select, or type the first letter of the option."},
      {19, 6, "○  Press ◄─┘ [Enter] to perform the selected operation."},
      {22, 4, "Press F1 for HELP."},
  };
  for (const auto& text : texts) rows[size_t(text.row)] = Sides().Put(text.column, text.text).Text();
  rows[24] = "";
  return rows;
}

bool Highlighted(const PtyCell& cell) { return cell.reverse || (cell.foreground == 0 && cell.background == 7); }

testing::AssertionResult WaitForMenu(PtyTerminal& term, int item, PtyTerminal::Millis timeout) {
  std::vector<std::string> rows = MainScreenRows(MenuDescriptions[item]);
  return term.WaitFor("the main screen with the menu bar on item " + std::to_string(item), [&] {
    for (int row = 0; row < 25; ++row)
      if (term.RowText(row) != rows[size_t(row)]) return false;
    for (int i = 0; i < 5; ++i)
      if (Highlighted(term.Cell(1, MenuColumns[i])) != (i == item)) return false;
    return true;
  }, timeout);
}

testing::AssertionResult ShowStatusOfSeat1001(PtyTerminal& term) {
  term.Send("s");
  return term.WaitForText(5, 2, "       1001   Inactive");
}

ScreenImage Image(const PtyTerminal& term) {
  ScreenImage image;
  image.rows = term.Rows();
  image.columns = term.Columns();
  for (int row = 0; row < image.rows; ++row)
    for (int column = 0; column < image.columns; ++column) image.cells.push_back(term.Cell(row, column));
  return image;
}

namespace {

bool SameCell(const PtyCell& a, const PtyCell& b) {
  return a.text == b.text && a.bold == b.bold && a.underline == b.underline && a.blink == b.blink &&
         a.reverse == b.reverse && a.foreground == b.foreground && a.background == b.background;
}

std::string Describe(const PtyCell& cell) {
  return "\"" + cell.text + "\" fg " + std::to_string(cell.foreground) + " bg " + std::to_string(cell.background) +
         (cell.bold ? " bold" : "") + (cell.underline ? " underline" : "") + (cell.blink ? " blink" : "") +
         (cell.reverse ? " reverse" : "");
}

}  // namespace

testing::AssertionResult SameScreen(const ScreenImage& expected, const ScreenImage& actual) {
  if (expected.rows != actual.rows || expected.columns != actual.columns)
    return testing::AssertionFailure() << "the screen is " << actual.columns << "x" << actual.rows << ", expected "
                                       << expected.columns << "x" << expected.rows;
  for (size_t i = 0; i < expected.cells.size(); ++i)
    if (!SameCell(expected.cells[i], actual.cells[i]))
      return testing::AssertionFailure() << "cell (" << i / size_t(expected.columns) << ","
                                         << i % size_t(expected.columns) << ") is " << Describe(actual.cells[i])
                                         << ", expected " << Describe(expected.cells[i]);
  return testing::AssertionSuccess();
}

testing::AssertionResult WaitForScreen(PtyTerminal& term, const ScreenImage& expected, PtyTerminal::Millis timeout) {
  testing::AssertionResult result =
      term.WaitFor("the screen as it was", [&] { return SameScreen(expected, Image(term)); }, timeout);
  if (!result) return result << "\n" << SameScreen(expected, Image(term)).message();
  return result;
}

}  // namespace e2e
