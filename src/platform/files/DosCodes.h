// The codes of the DOS file calls: open modes, error codes, and the DOS error
// a failed host call stands for.
#pragma once
#include <cstdint>

// Open mode: access in bits 0-2, sharing mode in bits 4-6, as DOS takes them.
constexpr uint16_t OpenRead = 0x00;
constexpr uint16_t OpenWrite = 0x01;
constexpr uint16_t OpenReadWrite = 0x02;
constexpr uint16_t ShareCompat = 0x00;
constexpr uint16_t ShareDenyAll = 0x10;
constexpr uint16_t ShareDenyWrite = 0x20;
constexpr uint16_t ShareDenyRead = 0x30;
constexpr uint16_t ShareDenyNone = 0x40;
// The run time's text mode: a read stops before the first byte 0x1A.
constexpr uint16_t OpenText = 0x100;

// DOS error codes.
constexpr uint16_t DosOk = 0x00;
constexpr uint16_t DosInvalidFunction = 0x01;  // a seek origin other than 0, 1, 2
constexpr uint16_t DosFileNotFound = 0x02;
constexpr uint16_t DosPathNotFound = 0x03;
constexpr uint16_t DosTooManyOpen = 0x04;
constexpr uint16_t DosAccessDenied = 0x05;
constexpr uint16_t DosInvalidHandle = 0x06;
constexpr uint16_t DosInvalidAccess = 0x0C;
constexpr uint16_t DosInvalidDrive = 0x0F;
constexpr uint16_t DosWriteProtect = 0x13;
constexpr uint16_t DosNotReady = 0x15;
constexpr uint16_t DosGeneralFailure = 0x1F;
constexpr uint16_t DosSharingViolation = 0x20;
constexpr uint16_t DosSharingBufferExceeded = 0x24;  // sharing modes cannot be kept
constexpr uint16_t DosDiskFull = 0x27;
constexpr uint16_t DosFailOnInt24 = 0x53;
constexpr uint16_t DosNegativeSeek = 0x83;     // a seek to before the start of the file

// The DOS error for a failed host call (errno). EIO and EROFS are critical
// errors: interrupt 24h runs, and the call fails with DosFailOnInt24.
uint16_t HostCallError(int error);
// The host's errno behind the last DOS file call that failed through a host
// call (or that a host call cut short), 0 when none has since the last
// DosOpen began: DOS's error codes
// cannot tell a full disk from an exceeded quota, or a read-only medium from
// a failing device, and a companion tool's messages give the reason.
int HostLastError();
// Records error as HostLastError without failing anything (a write cut short).
void HostNoteError(int error);
// Runs interrupt 24h for a critical error and answers the code the failing
// call returns: DOS 3 and later fail it with DosFailOnInt24, whatever the
// handler answered.
uint16_t HostCriticalFailure();
