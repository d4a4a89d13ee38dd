/*
 * Looks up terminal capability strings by name through terminfo. ProbeTerminal loads a
 * description, copies what it needs and frees it again; TerminalRestoreBytes loads none and reads
 * the current one, so curses must have set that up first.
 */
#include "platform/terminal/TerminalInfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace {

// tigetstr answers null for a capability the terminal lacks and -1 for a name that is no string
// capability.
bool Present(const char* capability) { return capability != nullptr && capability != reinterpret_cast<char*>(-1); }

// tputs hands its callback only a character, so the destination travels through this pointer.
std::string* collected;
int Collect(int c) {
  collected->push_back(char(c));
  return c;
}

}  // namespace

TerminalInfo ProbeTerminal(const char* term) {
  TerminalInfo info;
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    // 1: found, but curses refuses it (a hardcopy terminal).
    info.problem = error == -1  ? "the terminal database cannot be found"
                   : error == 1 ? std::string("the terminal type \"") + term + "\" cannot show a full screen"
                                : std::string("the terminal type \"") + term + "\" is unknown";
    return info;
  }
  if (!Present(tigetstr("cup")))
    info.problem = std::string("the terminal type \"") + term + "\" cannot place the cursor";
  if (const char* query = tigetstr("u7"); Present(query)) info.cursorQuery = query;
  const char* pasteOn = tigetstr("BE");
  const char* pasteOff = tigetstr("BD");
  if (Present(pasteOn) && Present(pasteOff)) {
    info.pasteOn = pasteOn;
    info.pasteOff = pasteOff;
  }
  // Frees the description, so the capabilities had to be copied into info before this.
  del_curterm(cur_term);
  return info;
}

std::string TerminalRestoreBytes() {
  std::string bytes;
  collected = &bytes;
  for (const char* name : {"BD", "sgr0", "cnorm", "rmcup"})
    if (const char* capability = tigetstr(name); Present(capability)) tputs(capability, 1, Collect);
  return bytes;
}
