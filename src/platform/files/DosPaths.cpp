// DOS paths on the host: drive letters, current directories and names
// matched as DOS matches them.
#include "platform/files/DosPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/core/Glyphs.h"
#include "platform/files/DosCodes.h"

namespace {

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }
bool IsHostSeparator(char c) { return c == '/'; }

// Appends the non-empty names between separators.
void AppendNames(std::string_view text, bool (*isSeparator)(char), std::vector<std::string>* names) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isSeparator(text[i])) continue;
    if (i > start) names->emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
}

// Paths without a drive letter are on C, the host tree unless C is mapped.
constexpr char CurrentDrive = 'C';

std::string JoinHost(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + '/' + name;
}

bool IsDirectory(const std::string& host) {
  struct stat status;
  return stat(host.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The entry of dir that DOS would take for name: the exact name if it
// exists, else the first in byte order that is equal after folding.
uint16_t MatchName(const std::string& dir, const std::string& name, std::string* matched) {
  struct stat status;
  if (fstatat(AT_FDCWD, JoinHost(dir, name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    *matched = name;
    return DosOk;
  }
  if (errno != ENOENT) return HostCallError(errno);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
  if (!listing) return HostCallError(errno);
  bool found = false;
  errno = 0;
  while (dirent* entry = readdir(listing.get())) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || !DosNamesMatch(candidate, name)) continue;
    if (!found || candidate < *matched) *matched = candidate;  // char_traits<char> orders as unsigned bytes
    found = true;
  }
  if (errno != 0) return HostCallError(errno);
  return found ? DosOk : DosFileNotFound;
}

// The exact names, when the host has them: the walk below would take every
// name as given, so one stat of the whole path stands for it. Anything else
// (a name that needs matching, a missing or wrong-typed entry, an error) is
// left to the walk, which decides and reports it.
bool ResolveExactly(const std::vector<std::string>& names, bool wantsDirectory, ResolvedPath* resolved) {
  std::string host = resolved->drive.root;
  for (const std::string& name : names) host = JoinHost(host, name);
  struct stat status;
  if (names.empty() || stat(host.c_str(), &status) != 0 || (wantsDirectory && !S_ISDIR(status.st_mode))) return false;
  resolved->host = std::move(host);
  resolved->names = names;
  resolved->status = status;
  resolved->statusKnown = true;
  return true;
}

}  // namespace

DosPathText SplitDosPath(std::string_view path) {
  DosPathText text;
  if (path.size() >= 2 && path[1] == ':') {
    text.hasDrive = true;
    text.drive = path[0];
    path.remove_prefix(2);
  }
  text.absolute = !path.empty() && IsDosSeparator(path.front());
  text.endsWithSeparator = !path.empty() && IsDosSeparator(path.back());
  AppendNames(path, IsDosSeparator, &text.names);
  return text;
}

void WalkDosNames(std::vector<std::string>& at, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name == ".") continue;
    if (name != "..")
      at.push_back(name);
    else if (!at.empty())
      at.pop_back();
  }
}

bool DosNamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldUpper(uint8_t(a[i])) != FoldUpper(uint8_t(b[i]))) return false;
  return true;
}

char DosDriveLetter(char written) {
  if (written >= 'a' && written <= 'z') return char(written - 'a' + 'A');
  return written >= 'A' && written <= 'Z' ? written : 0;
}

HostDrive LookUpDrive(char letter) {
  HostDrive drive;
  drive.letter = letter;
  std::string variable = "KV_DRIVE_";
  variable += letter;
  const char* value = std::getenv(variable.c_str());
  if (value && *value) {
    drive.mapped = true;
    std::string_view root = value;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    drive.root.assign(root.begin(), root.end());
  } else if (letter == 'C') {
    drive.hostTree = true;
    drive.root.push_back('/');  // assigning a literal trips a false -Wrestrict in GCC 12 at -O3
  }
  return drive;
}

char CurrentDriveLetter() { return CurrentDrive; }

uint16_t DriveCurrentDir(const HostDrive& drive, std::vector<std::string>* names) {
  names->clear();
  if (drive.hostTree) {
    std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), std::free);
    if (!cwd) return DosPathNotFound;  // the working directory was removed
    AppendNames(cwd.get(), IsHostSeparator, names);
    return DosOk;
  }
  return DosOk;  // a mapped drive's current directory is its root
}

namespace {

// The drive of path and the names below its root that path leads to, as
// written: DosOk, or the drive's critical failure.
uint16_t DriveAndNames(const DosPathText& text, ResolvedPath* resolved, std::vector<std::string>* names) {
  char letter = text.hasDrive ? DosDriveLetter(text.drive) : CurrentDrive;
  if (!letter) return HostCriticalFailure();
  resolved->drive = LookUpDrive(letter);
  const HostDrive& drive = resolved->drive;
  if (!(drive.mapped || drive.hostTree)) return HostCriticalFailure();
  names->clear();
  if (!text.absolute)
    if (uint16_t code = DriveCurrentDir(drive, names)) return code;
  WalkDosNames(*names, text.names);
  return DosOk;
}

}  // namespace

uint16_t ExactHostPath(const char* path, ResolvedPath* resolved) {
  DosPathText text = SplitDosPath(path);
  std::vector<std::string> names;
  if (uint16_t code = DriveAndNames(text, resolved, &names)) return code;
  if (names.empty() || text.endsWithSeparator) return DosFileNotFound;
  resolved->host = resolved->drive.root;
  for (const std::string& name : names) resolved->host = JoinHost(resolved->host, name);
  resolved->names = std::move(names);
  resolved->statusKnown = false;
  return DosOk;
}

uint16_t ResolveDosPath(const char* path, DosTarget target, ResolvedPath* resolved) {
  DosPathText text = SplitDosPath(path);
  std::vector<std::string> names;
  if (uint16_t code = DriveAndNames(text, resolved, &names)) return code;
  const HostDrive& drive = resolved->drive;

  bool wantsDirectory = target == DosTarget::Directory || text.endsWithSeparator;
  resolved->statusKnown = false;
  // A path found as written has a root that is a directory, so the drive is ready.
  if (!(target == DosTarget::File && text.endsWithSeparator) && ResolveExactly(names, wantsDirectory, resolved))
    return DosOk;
  if (!IsDirectory(drive.root)) return HostCriticalFailure();

  resolved->names.clear();
  resolved->host = drive.root;
  for (size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    std::string matched;
    uint16_t code = MatchName(resolved->host, names[i], &matched);
    if (code == DosFileNotFound && !(last && !wantsDirectory)) code = DosPathNotFound;
    if (code) return code;
    resolved->host = JoinHost(resolved->host, matched);
    resolved->names.push_back(matched);
    if ((!last || wantsDirectory) && !IsDirectory(resolved->host)) return DosPathNotFound;
  }
  if (target == DosTarget::File && (names.empty() || text.endsWithSeparator)) return DosFileNotFound;
  return DosOk;
}

int ResolvedStatus(const ResolvedPath& resolved, struct stat* status) {
  if (resolved.statusKnown) {
    *status = resolved.status;
    return 0;
  }
  return stat(resolved.host.c_str(), status) == 0 ? 0 : errno;
}
