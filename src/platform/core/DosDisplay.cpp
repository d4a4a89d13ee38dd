// DOS function 09h: display a string ended by "$" on standard output.
#include <unistd.h>

#include <cerrno>

#include "platform/core/Dos.h"

namespace {

// Only printable ASCII reaches the terminal as it is, so that no byte of a
// message can act as a control sequence.
char Shown(char byte) { return byte >= 0x20 && byte < 0x7F ? byte : '?'; }

void WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // DOS reports nothing either
    }
    bytes += written;
    count -= size_t(written);
  }
}

}  // namespace

void DosDisplayString(const char* text) {
  char chunk[128];
  size_t used = 0;
  for (; *text != '\0' && *text != '$'; ++text) {
    chunk[used++] = Shown(*text);
    if (used == sizeof chunk) {
      WriteAll(chunk, used);
      used = 0;
    }
  }
  WriteAll(chunk, used);
}
