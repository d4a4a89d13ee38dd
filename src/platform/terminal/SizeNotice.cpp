/*
 * Words the size notice and fits it to the terminal's width, and looks along PATH for a program
 * named resize. Each sentence is wrapped separately and so starts on its own line. Joined holds
 * the resize command together as one word during wrapping and becomes a space afterwards.
 */
#include "platform/terminal/SizeNotice.h"

#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int NeededColumns = 80, NeededRows = 25;
constexpr char Joined = '\x1f';  // a space where no line may break

// Greedy word wrap; a word longer than the width is cut where the width ends.
void Wrap(const std::string& text, size_t width, std::vector<std::string>& lines) {
  // The list may already hold earlier sentences; only lines from here on are searched for Joined.
  size_t first = lines.size();
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    // The 1 counts the space before the word: at width 20, "Enlarge the window" has 18 characters,
    // and "by" would make 21, so it starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    while (line.size() > width) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty()) lines.push_back(line);
  for (size_t i = first; i < lines.size(); ++i)
    for (char& c : lines[i])
      if (c == Joined) c = ' ';
}

// Only the missing lines are named when the width suffices: 80x24 asks for one line, 100x20 for 5.
// A narrower terminal is told the full size.
std::string HowToGetThere(int columns, int rows) {
  int short_ = NeededRows - rows;
  if (columns >= NeededColumns && short_ == 1) return "Enlarge the window by one line.";
  if (columns >= NeededColumns) return "Enlarge the window by " + std::to_string(short_) + " lines.";
  return "Enlarge the window to " + std::to_string(NeededColumns) + "x" + std::to_string(NeededRows) + ".";
}

}  // namespace

std::vector<std::string> SizeNoticeLines(int columns, int rows, bool resizeTool) {
  std::vector<std::string> lines;
  // At least 1, since with a width of 0 the cutting loop in Wrap would remove nothing and never
  // end.
  size_t width = size_t(columns > 0 ? columns : 1);
  Wrap("The screen needs a terminal of " + std::to_string(NeededColumns) + "x" + std::to_string(NeededRows) +
           "; this one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
       width, lines);
  Wrap(HowToGetThere(columns, rows), width, lines);
  if (resizeTool)
    Wrap(std::string("Or run resize") + Joined + "-s" + Joined + std::to_string(NeededRows) + Joined +
             std::to_string(NeededColumns) + " at the shell (Ctrl-Z, then fg to come back).",
         width, lines);
  return lines;
}

bool ResizeToolOnPath() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string list = path;
  // The <= lets an empty entry after a final colon be tried too; an empty entry stands for the
  // current directory.
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    std::string directory = end > at ? list.substr(at, end - at) : ".";
    if (access((directory + "/resize").c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}
