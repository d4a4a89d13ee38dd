// probe's scratch file through the same DOS file layer and sharing modes as
// the user control file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Probe.h"
#include "Station.h"

std::string SlotHost(const ProbeSlot& slot) {
  return ShownText({slot.host, strnlen(slot.host, sizeof slot.host)});
}

ProbeOpen OpenProbe(const std::string& hostPath, bool denyWrite, int16_t* handle, std::string* why) {
  const uint16_t mode = denyWrite ? OpenReadWrite | ShareDenyWrite : OpenRead | ShareDenyNone;
  const uint16_t code = DosOpen(DosPathOf(hostPath).c_str(), mode, handle);
  if (code == DosOk) return ProbeOpen::Done;
  if (code == DosAccessDenied && DosOpenRefusal() == DosSharingViolation) return ProbeOpen::Refused;
  *why = "cannot open " + hostPath + ": " + DosErrorText(code);
  return ProbeOpen::Failed;
}

bool ReadProbe(int16_t handle, const std::string& hostPath, ProbeImage* image, bool* empty, std::string* why) {
  int32_t position = 0;
  uint16_t got = 0;
  if (DosSeek(handle, 0, SeekStart, &position) != DosOk || DosRead(handle, image, sizeof *image, &got) != DosOk) {
    *why = "cannot read " + hostPath;
    return false;
  }
  *empty = got == 0;
  if (*empty || (got == sizeof *image && std::memcmp(image->magic, ProbeMagic, sizeof ProbeMagic) == 0)) return true;
  const auto* bytes = reinterpret_cast<const uint8_t*>(image);
  const bool userFile = got >= UserFileHeaderBytes && bytes[0] == UserFileMarker[0] && bytes[1] == UserFileMarker[1] &&
                        (bytes[2] | bytes[3] << 8) <= MaxRecordCount;
  *why = hostPath + (userFile ? " is a user control file: give probe a scratch file beside it, such as KVPROBE.DAT"
                              : " is not a probe file: give probe a new file, which it creates");
  return false;
}

bool WriteProbeAndClose(int16_t handle, const ProbeImage& image) {
  int32_t position = 0;
  const bool written =
      DosSeek(handle, 0, SeekStart, &position) == DosOk && WriteExactly(handle, &image, sizeof image) == 0;
  return CloseAfterWrite(handle, written) == 0;
}

bool CreateProbe(const std::string& hostPath, std::string* why) {
  if (HostFileExists(DosPathOf(hostPath).c_str())) return true;
  const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno == EEXIST) return true;
  *why = "cannot create " + hostPath + ": " + std::strerror(errno);
  return false;
}
