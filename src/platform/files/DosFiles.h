// DOS file services (interrupt 21h, functions 3Dh, 3Eh, 3Fh, 40h, 42h, 68h) over
// host files, with DOS sharing modes enforced between processes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files/DosCodes.h"

// Seek origins.
constexpr uint8_t SeekStart = 0;
constexpr uint8_t SeekCurrent = 1;
constexpr uint8_t SeekEnd = 2;

// Each returns DosOk or a DOS error code.
uint16_t DosOpen(const char* path, uint16_t mode, int16_t* handle);
uint16_t DosRead(int16_t handle, void* buffer, uint16_t count, uint16_t* transferred);
uint16_t DosWrite(int16_t handle, const void* buffer, uint16_t count, uint16_t* transferred);
uint16_t DosSeek(int16_t handle, int32_t offset, uint8_t origin, int32_t* position);
// Commit (function 68h): what was written through the handle reaches stable
// storage (fdatasync), so that a caller can still act on a failure before
// it closes. DosClose commits what is left.
uint16_t DosCommit(int16_t handle);
uint16_t DosClose(int16_t handle);

// An open that failed with DosAccessDenied may have been refused over
// sharing, as DOS's extended error (function 59h) tells apart: by another
// open's sharing mode (DosSharingViolation), or because the file's locking
// is unavailable, so that no sharing mode can be kept for it
// (DosSharingBufferExceeded). DosOk when the last open was not refused so.
uint16_t DosOpenRefusal();
// The host path of the open DosOpenRefusal tells of, so that a file system
// that cannot keep sharing modes can be named.
const std::string& DosOpenRefusedPath();

// Whether the file's locks still show this handle's sharing holds to another
// open of it (the host's own check, no DOS service): false when they are
// gone, as when a file server restarted and lost them, so that its sharing
// mode no longer refuses anyone.
bool HostSharingKept(int16_t handle);

// The existence test of a path: true only for a regular file.
bool HostFileExists(const char* path);
