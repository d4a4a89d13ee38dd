// DOS sharing modes enforced between processes. Each open keeps what it has
// and what it denies as one-byte open-file-description read locks on the
// file itself, far beyond any data, where every process and a network
// filesystem's lock manager sees them; a write lock on a gate byte
// serialises the deciding of opens.
#pragma once
#include <sys/types.h>

#include <cstdint>

// Lock offsets: above every 32-bit record-lock offset. Bytes 0 and 1 are
// not taken: they would only tell compatibility-mode opens from the others,
// which no rule asks, and the other bytes keep their places for every peer.
constexpr off_t ShareBase = off_t(1) << 32;
constexpr uint8_t ShareDeniesRead = 2;
constexpr uint8_t ShareDeniesWrite = 3;
constexpr uint8_t ShareHasRead = 4;
constexpr uint8_t ShareHasWrite = 5;
constexpr uint8_t ShareGateByte = 8;        // held as a write lock while an open is decided
constexpr uint8_t ShareHoldBytes = 6;       // the holds lie below this byte

// The bytes (bit n = ShareBase + n) an open in a DOS mode (access bits 0-2,
// sharing bits 4-6) holds for the life of its handle, and the bytes it must
// find free of other opens' holds. Compatibility mode counts as deny write
// for a read-only open and as deny all otherwise.
uint8_t ShareHolds(uint16_t mode);
uint8_t ShareMustFindFree(uint8_t holds);

// Decides an open of the file of descriptor fd (open for reading, and for
// writing when mode asks for write access) against every other open, and on
// success sets its holds, which last until the descriptor is closed.
// gateFd is a descriptor of the same file open for writing, used to take the
// gate (fd itself when it is writable); -1 when none could be had, in which
// case the holds are set first and the gate must then be found free.
// device is the file's (st_dev), for the facts of its file system.
// Answers DosOk; DosSharingViolation when the open conflicts or the gate
// stays busy; DosSharingBufferExceeded when locking is unavailable for the
// file (a lock call fails, the mount keeps locks on the client, or its
// client caches serve stale data).
uint16_t TakeSharing(int fd, int gateFd, uint16_t mode, dev_t device);

// Whether every run of the holds of an open in mode, set on fd, is seen
// from another open file description of the same file. A run that another
// open also holds hides a loss of ours there, so only a loss of every
// holder is certain to show.
bool SharingHoldsSeen(int fd, uint16_t mode);
