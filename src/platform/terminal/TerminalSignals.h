// Signals while the terminal backend runs. The handlers only note what
// arrived and wake the input wait; the backend acts on the notes on the
// program's thread. Crash signals are the exception: their handler puts the
// terminal back at once, then lets the signal take its course.
#pragma once
#include <termios.h>

#include <string_view>

struct SignalNotes {
  bool breakRequested = false;    // SIGINT
  bool suspendRequested = false;  // SIGTSTP
  bool resized = false;           // SIGWINCH
  bool continued = false;         // SIGCONT
};

// shellModes: the terminal's modes to restore; restoreBytes: what brings its
// screen back (at most 255 bytes are kept).
void InstallTerminalSignals(int ttyFd, const termios& shellModes, std::string_view restoreBytes);
// Readable whenever a signal has arrived since the last DrainSignalWake.
int SignalWakeFd();
// Empties the wake descriptor once a wait found it readable; take the notes
// after it, so that a signal noted later leaves it readable again.
void DrainSignalWake();
SignalNotes TakeSignalNotes();
// SIGTERM or SIGHUP if one has arrived, else 0; it stays noted.
int PendingTermination();
// Stops the whole job, as a shell's other programs stop at Ctrl-Z: SIGTSTP
// to the process group, so that a parent waiting for us (make, a script)
// stops too and the shell comes back. Returns once continued.
void StopJob();
