// DOS file services (interrupt 21h, functions 3Dh, 3Eh, 3Fh, 40h, 42h) over
// host files, with DOS sharing modes enforced between processes.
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

// Seek origins.
constexpr uint8_t SeekStart = 0;
constexpr uint8_t SeekCurrent = 1;
constexpr uint8_t SeekEnd = 2;

// Each returns DosOk or a DOS error code.
uint16_t DosOpen(const char* path, uint16_t mode, int16_t* handle);
uint16_t DosRead(int16_t handle, void* buffer, uint16_t count, uint16_t* transferred);
uint16_t DosWrite(int16_t handle, const void* buffer, uint16_t count, uint16_t* transferred);
uint16_t DosSeek(int16_t handle, int32_t offset, uint8_t origin, int32_t* position);
uint16_t DosClose(int16_t handle);

// An open that failed with DosAccessDenied may have been refused over
// sharing, as DOS's extended error (function 59h) tells apart: by another
// open's sharing mode (DosSharingViolation), or because the file's locking
// is unavailable, so that no sharing mode can be kept for it
// (DosSharingBufferExceeded). DosOk when the last open was not refused so.
uint16_t DosOpenRefusal();

// The existence test of a path: true only for a regular file.
bool HostFileExists(const char* path);
