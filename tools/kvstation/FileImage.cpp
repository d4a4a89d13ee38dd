// The whole user control file read at once, as the status listing reads it.
#include "Station.h"

std::string ReadFileImage(const std::string& hostPath, FileImage* image) {
  uint16_t openError = DosOk;
  if (ReadFileImage(DosPathOf(hostPath).c_str(), image, &openError) == 0) return "";
  return openError != DosOk ? "cannot open " + hostPath + ": " + DosErrorText(openError) : "cannot read " + hostPath;
}
