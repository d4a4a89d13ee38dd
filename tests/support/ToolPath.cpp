/*
 * Tries the directories of PATH in order, skipping empty entries, and falls back to /usr/bin and
 * /bin when PATH is unset.
 */
#include "support/ToolPath.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

std::string ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');)
    if (!directory.empty() && access((directory + "/" + name).c_str(), X_OK) == 0) return directory + "/" + name;
  return "";
}
