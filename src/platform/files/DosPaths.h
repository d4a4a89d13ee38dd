// DOS paths on the host: drive letters mapped to host directories
// (KV_DRIVE_A ... KV_DRIVE_Z), per-drive current directories, and names
// matched without regard to case, as DOS matches them.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a DOS path text says, before anything is looked up.
struct DosPathText {
  bool hasDrive = false;           // the path starts with a character and a colon
  char drive = 0;                  // that character, as written
  bool absolute = false;           // the names start at the drive's root
  std::vector<std::string> names;  // separated by '\' or '/', empty names dropped
  bool endsWithSeparator = false;  // so the path names a directory
};
DosPathText SplitDosPath(std::string_view path);

// Steps from the directory `at` (names below a root) through names: "."
// stays, ".." goes up but never above the root.
void WalkDosNames(std::vector<std::string>& at, const std::vector<std::string>& names);

// Whether two names are equal once both are folded to upper case.
bool DosNamesMatch(std::string_view a, std::string_view b);

// The drive letter a path character names ('a' means 'A'); 0 if none does.
char DosDriveLetter(char written);

// A drive letter as the host provides it, looked up without touching the disk.
struct HostDrive {
  char letter = 0;                   // 'A' to 'Z'
  bool mapped = false;               // KV_DRIVE_<letter> is set (its directory may be missing)
  bool hostTree = false;             // the unmapped C: drive, the host's own tree
  std::string root;                  // host directory of the drive's root
};
HostDrive LookUpDrive(char letter);

// The drive that paths without a letter use (C) and the current directory
// of a drive, the start of its relative paths: names below its root, the
// matched host names (the host tree's is the working directory, a mapped
// drive's its root).
char CurrentDriveLetter();
uint16_t DriveCurrentDir(const HostDrive& drive, std::vector<std::string>* names);

// A path resolved to the host entry it names.
struct ResolvedPath {
  HostDrive drive;
  std::vector<std::string> names;  // the matched host names below the drive's root
  std::string host;                // the host path of the entry
  bool statusKnown = false;        // status holds the entry's stat (links followed)
  struct stat status {};
};
enum class DosTarget { File, Directory };

// DosOk, or the error of a DOS file call on the path: DosFailOnInt24 for a
// drive that is not ready (interrupt 24h has run), DosPathNotFound for a
// missing or non-directory step, DosFileNotFound for a missing last name or a
// File target that names a directory. A File target is not checked to be a
// regular file here: the caller does that, with the status where the
// resolution made one (the exact host path is tried first, in one stat).
uint16_t ResolveDosPath(const char* path, DosTarget target, ResolvedPath* resolved);

// The host path of a file with every name as written, found without looking
// at the disk: what an open tries first, since the open itself tells whether
// the file is there (and ResolveDosPath's matching of names follows only
// when it is not). DosOk, or DosFileNotFound for a path that names no file,
// or a drive's critical failure, as ResolveDosPath gives them.
uint16_t ExactHostPath(const char* path, ResolvedPath* resolved);

// The stat (links followed) of a resolved entry: the resolution's, else one
// of its own. 0 or the errno.
int ResolvedStatus(const ResolvedPath& resolved, struct stat* status);
