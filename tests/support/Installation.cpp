/*
 * Lays out a directory tree in which a copy of the program can run, makes and edits the user file
 * there, and checks what a terminal shows. The constructor builds the tree and Options turns it
 * into the settings a PtyTerminal starts with. The user file changes either through Station, which
 * runs the kvstation commands, or as raw bytes. The e2e functions take a running PtyTerminal:
 * WaitForMenu compares it with the picture from main_screen, and WaitForScreen with an image that
 * Image took earlier.
 */
#include "support/Installation.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/MainScreen.h"
#include "support/StationProcess.h"

namespace fs = std::filesystem;

Installation::Installation() {
  fs::create_directories(root_ + "/prog");
  fs::create_directories(root_ + "/net/KVDATA");
  fs::create_directories(root_ + "/disk");
  // Throws when the built program is absent, so a test stops here rather than at a terminal that
  // shows nothing.
  fs::copy_file(KV_BUILD_DIR "/kvusers", root_ + "/prog/kvusers");
  // Binary mode keeps the CR LF as written. The temporary stream closes at the end of the
  // statement, so the file is complete before any program starts.
  std::ofstream(root_ + "/prog/kvlink.dir", std::ios::binary) << "f:\\kvdata\r\n";
}

PtyOptions Installation::Options() const {
  PtyOptions options;
  options.args = {root_ + "/prog/kvusers"};
  // The drive is the parent of KVDATA, not KVDATA itself, so that F:\KVDATA resolves below it.
  options.env["KV_DRIVE_F"] = root_ + "/net";
  options.env["KV_DRIVE_A"] = Disk();
  options.directory = root_;
  return options;
}

std::string Installation::Station(const std::vector<std::string>& args) const {
  station::StationRun run = station::RunStation(args);
  std::string command;
  for (const std::string& arg : args) command += " " + arg;
  // EXPECT_EQ records the failure and lets the test go on, so callers still get whatever output
  // there was.
  EXPECT_EQ(run.status, 0) << "kvstation" << command << ": " << run.err;
  return run.out;
}

void Installation::MakeUserFile(const std::vector<std::string>& serials) const {
  Station({"init", UserFile()});
  // Without serials the file stays as init left it; otherwise one add command takes them all.
  if (serials.empty()) return;
  std::vector<std::string> args = {"add", UserFile()};
  args.insert(args.end(), serials.begin(), serials.end());
  Station(args);
}

void Installation::Claim(const std::string& user, const std::string& serial) const {
  Station({"claim", UserFile(), user, serial});
}

std::string Installation::List() const { return Station({"list", UserFile()}); }

std::vector<uint8_t> Installation::UserFileBytes() const {
  std::ifstream file(UserFile(), std::ios::binary);
  // Stream buffer iterators skip no white space, so every byte arrives. A file that cannot be
  // opened gives an empty vector.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Installation::WriteUserFileBytes(const std::vector<uint8_t>& bytes) const {
  // Truncating means that shorter contents leave no tail of the old file behind.
  std::ofstream file(UserFile(), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace e2e {

std::vector<std::string> Serials(int first, int count) {
  std::vector<std::string> serials;
  // Serials(1001, 3) gives "1001", "1002" and "1003"; a count of 0 gives none.
  for (int serial = first; serial < first + count; ++serial) serials.push_back(std::to_string(serial));
  return serials;
}

// Default colours are reported as -1, so plain text on a default background does not match the
// second form.
bool Highlighted(const PtyCell& cell) { return cell.reverse || (cell.foreground == 0 && cell.background == 7); }

testing::AssertionResult WaitForMenu(PtyTerminal& term, int item, PtyTerminal::Millis timeout) {
  // item must be 0 to 4, since it indexes the menu tables.
  const main_screen::Cells screen = main_screen::WithMenu(item);
  return term.WaitFor("the main screen with the menu bar on item " + std::to_string(item), [&] {
    // Rows are compared as text alone, so a message on any row keeps the wait going, but the
    // highlight needs its own check below.
    for (int row = 0; row < 25; ++row)
      if (term.RowText(row) != main_screen::Utf8Row(screen, row)) return false;
    // The first cell of each item stands for the whole item: the chosen one must be highlighted
    // and the other four must not.
    for (int i = 0; i < 5; ++i)
      if (Highlighted(term.Cell(1, main_screen::MenuColumns[i])) != (i == item)) return false;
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
  // Row after row, so the cell at (row, column) is at row * columns + column, the index SameScreen
  // uses.
  for (int row = 0; row < image.rows; ++row)
    for (int column = 0; column < image.columns; ++column) image.cells.push_back(term.Cell(row, column));
  return image;
}

namespace {

// Stricter than Highlighted: reverse video and black on light grey count as different here.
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

// Where the screens differ, each differing row of both, and how the
// differing cells differ (their attributes may be all that differs).
testing::AssertionResult SameScreen(const ScreenImage& expected, const ScreenImage& actual) {
  // Must come first, since the loop below indexes both images with the expected size.
  if (expected.rows != actual.rows || expected.columns != actual.columns)
    return testing::AssertionFailure() << "the screen is " << actual.columns << "x" << actual.rows << ", expected "
                                       << expected.columns << "x" << expected.rows;
  constexpr int MaxCellsNamed = 20;
  std::string rows, cells;
  int differing = 0;
  for (int row = 0; row < expected.rows; ++row) {
    std::string expectedText, actualText;
    bool rowDiffers = false;
    for (int column = 0; column < expected.columns; ++column) {
      const size_t i = size_t(row * expected.columns + column);
      // An empty text prints as one blank, which keeps the two printed rows aligned.
      expectedText += expected.cells[i].text.empty() ? " " : expected.cells[i].text;
      actualText += actual.cells[i].text.empty() ? " " : actual.cells[i].text;
      if (SameCell(expected.cells[i], actual.cells[i])) continue;
      rowDiffers = true;
      // The count goes on past the limit while the naming stops: 25 differing cells give "25 cells
      // differ", 20 descriptions and "...".
      if (differing++ < MaxCellsNamed)
        cells += "  (" + std::to_string(row) + "," + std::to_string(column) + ") is " + Describe(actual.cells[i]) +
                 ", expected " + Describe(expected.cells[i]) + "\n";
    }
    if (rowDiffers)
      rows += "row " + std::to_string(row) + "\n  expected |" + expectedText + "|\n  actual   |" + actualText + "|\n";
  }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differing << " cells differ\n" << rows << cells
                                     << (differing > MaxCellsNamed ? "  ...\n" : "");
}

testing::AssertionResult WaitForScreen(PtyTerminal& term, const ScreenImage& expected, PtyTerminal::Millis timeout) {
  testing::AssertionResult result =
      term.WaitFor("the screen as it was", [&] { return SameScreen(expected, Image(term)); }, timeout);
  // The failure from WaitFor shows only text, so the comparison is made once more to name the
  // cells and attributes. No output is absorbed in between, so it describes the same screen.
  if (!result) return result << "\n" << SameScreen(expected, Image(term)).message();
  return result;
}

}  // namespace e2e
