// The DOS error a failed host call stands for, and the critical errors
// among them.
#include "platform/files/DosCodes.h"

#include <cerrno>

#include "platform/core/Backend.h"

namespace {

int lastError = 0;

}  // namespace

int HostLastError() { return lastError; }

void HostNoteError(int error) { lastError = error; }

uint16_t HostCallError(int error) {
  lastError = error;
  struct ErrorCode {
    int error;
    uint16_t code;
  };
  // EISDIR, ENXIO and ENODEV come only from a directory, FIFO or device,
  // which does not exist for the DOS file calls.
  static constexpr ErrorCode Codes[] = {
      {ENOENT, DosFileNotFound},   {EISDIR, DosFileNotFound},   {ENXIO, DosFileNotFound},
      {ENODEV, DosFileNotFound},   {ENOTDIR, DosPathNotFound},  {ENAMETOOLONG, DosPathNotFound},
      {ELOOP, DosPathNotFound},    {EACCES, DosAccessDenied},   {EPERM, DosAccessDenied},
      {ETXTBSY, DosAccessDenied},  {EAGAIN, DosAccessDenied},   {EBUSY, DosAccessDenied},
      {EMFILE, DosTooManyOpen},    {ENFILE, DosTooManyOpen},    {EBADF, DosInvalidHandle},
      {ENOSPC, DosDiskFull},       {EDQUOT, DosDiskFull},       {EFBIG, DosDiskFull},
  };
  if (error == EIO || error == EROFS) return HostCriticalFailure();
  for (const ErrorCode& entry : Codes)
    if (entry.error == error) return entry.code;
  return DosGeneralFailure;
}

uint16_t HostCriticalFailure() {
  HostRunCriticalHandler();
  return DosFailOnInt24;
}
