// The user control file read as the status listing reads it, but never more
// of it than the format can hold, however large the file.
#include "Station.h"

std::string ReadFileImage(const std::string& hostPath, FileImage* image) {
  uint16_t openError = DosOk;
  if (ReadFileImage(DosPathOf(hostPath).c_str(), image, &openError) == 0) return "";
  if (openError != DosOk) return "cannot open " + hostPath + ": " + FailureText(openError, hostPath);
  return "cannot read " + hostPath + ": " + FailureText(DosOk, hostPath);
}
