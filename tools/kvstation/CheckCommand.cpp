// check: what in the file would surprise the program or the workstations,
// one finding a line. It only reads.
#include <cstdio>

#include "Station.h"

int RunCheck(const Arguments& args) {
  FileImage image;
  const std::string error = ReadFileImage(args[0], &image);
  if (!error.empty()) return Fail("check", error);
  const std::vector<std::string> found = FileFindings(image);
  for (const std::string& finding : found) std::puts(finding.c_str());
  return found.empty() ? ExitOk : ExitFailed;
}
