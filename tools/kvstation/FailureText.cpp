// Why a file call failed, as an administrator needs to hear it: the DOS
// error codes cannot tell a full disk from an exceeded quota, a read-only
// mount from a failing device, or a file server that cannot be reached.
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "Station.h"
#include "platform/files/FileSystems.h"

namespace {

struct ErrnoText {
  int error;
  const char* text;
};

constexpr ErrnoText Reasons[] = {
    {ENOSPC, "disk full"},          {EDQUOT, "disk quota exceeded"},
    {EFBIG, "file too large"},      {EROFS, "read-only file system"},
    {EACCES, "permission denied"},  {EPERM, "permission denied (operation not permitted)"},
    {EIO, "input/output error"},
};

// Errors that only a file server that is gone or cut off gives.
constexpr int Unreachable[] = {ENOTCONN, ETIMEDOUT, EHOSTUNREACH, EHOSTDOWN, ENETUNREACH,
                               ECONNREFUSED, ECONNRESET, ECONNABORTED, ESHUTDOWN};

bool ServerUnreachable(int error, const std::string& hostPath) {
  for (int gone : Unreachable) {
    if (error == gone) return true;
  }
  if (error != EIO) return false;
  // On a network or FUSE file system an I/O error is the server's.
  struct statfs status;
  if (statfs(hostPath.c_str(), &status) != 0) return errno != ENOENT;
  return SharedFileSystemType(long(status.f_type));
}

// What lies at the path instead of a file, or "".
std::string NotARegularFile(const std::string& hostPath) {
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return "";
  if (S_ISDIR(status.st_mode)) return "a directory";
  if (S_ISFIFO(status.st_mode)) return "a FIFO";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "a device";
  return "a socket";
}

std::string ErrorText(int error) {
  for (const ErrnoText& reason : Reasons) {
    if (reason.error == error) return reason.text;
  }
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::string FailureText(uint16_t code, const std::string& hostPath) {
  // A refusal over sharing says what refused it.
  if (code == DosAccessDenied && DosOpenRefusal() != DosOk) return DosErrorText(code);
  const int error = HostLastError();
  if (error != 0 && ServerUnreachable(error, hostPath)) {
    return "the file server cannot be reached (" + ErrorText(error) + ")";
  }
  if (code == DosFileNotFound) {
    if (const std::string instead = NotARegularFile(hostPath); !instead.empty()) {
      return "not a regular file: " + instead;
    }
  }
  if (error != 0 && error != ENOENT) return ErrorText(error);
  return code != DosOk ? DosErrorText(code) : "a read or write failed";
}
