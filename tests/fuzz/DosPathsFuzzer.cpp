// Arbitrary DOS paths resolved against a small tree of real directories
// mapped as drives, with the host's own tree as the unmapped C:. A mapped
// drive's path never resolves outside the drive's directory; only C:
// unmapped reaches the host tree, by design.
//
// Input: a flags byte (bit 0: C: mapped; bit 1: F: on its second
// directory), then steps separated by NUL bytes, each an operation byte
// (modulo 4: resolve a file, resolve a directory, test existence, remap) and
// its argument (a path, or for a remap which drive in the next byte).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/Dos.h"
#include "platform/core/Glyphs.h"
#include "platform/files/DosFiles.h"
#include "platform/files/DosPaths.h"

namespace {

using fuzz_support::WriteFile;
using Names = std::vector<std::string>;

struct Tree {
  std::string c, d, e, f1, f2, missing, cwd;
};

void MakeDirectory(const std::string& path) { std::filesystem::create_directories(path); }

// Names that fold alike ("ABC" < "Abc" < "abc" in byte order, one of them a
// directory), a code page 437 lower-case letter (0x81 folds to 0x9A), a long
// name, a FIFO, and a deeper directory.
const Tree& TheTree() {
  static const Tree tree = [] {
    const std::string& base = fuzz_support::Scratch().Root();
    Tree made{base + "/c", base + "/d", base + "/e", base + "/f1", base + "/f2", base + "/missing", base + "/cwd"};
    MakeDirectory(made.c + "/Dos");
    WriteFile(made.c + "/AUTOEXEC.BAT", "@echo off\r\n");
    MakeDirectory(made.d + "/Sub/Deep");
    WriteFile(made.d + "/Sub/Deep/x.dat", "x");
    WriteFile(made.d + "/FILE.TXT", "file");
    WriteFile(made.d + "/ABC", "upper");
    MakeDirectory(made.d + "/Abc");
    WriteFile(made.d + "/Abc/in.txt", "in");
    WriteFile(made.d + "/abc", "lower");
    WriteFile(made.d + "/\x81"
                       "ber.txt",
              "u");
    WriteFile(made.d + "/" + std::string(200, 'L'), "long");
    if (mkfifo((made.d + "/pipe").c_str(), 0600) != 0) fuzz_support::Fail(__FILE__, __LINE__, "mkfifo");
    MakeDirectory(made.e + "/Dir");
    WriteFile(made.e + "/Dir/file", "e");
    MakeDirectory(made.f1 + "/One");
    MakeDirectory(made.f2 + "/Two");
    MakeDirectory(made.cwd + "/Here");
    WriteFile(made.cwd + "/Here/there.txt", "here");
    return made;
  }();
  return tree;
}

// What the test set up for a drive letter: ready or not, and its root.
struct Drive {
  bool ready = false;
  bool hostTree = false;
  std::string root;
};

struct State {
  bool cMapped = false, fSecond = false;
  int criticalErrors = 0;
};
State state;

void CountCriticalError(InterruptFrame& frame) {
  ++state.criticalErrors;
  frame.ax = 3;  // fail
}

Drive DriveOf(char letter) {
  const Tree& tree = TheTree();
  switch (letter) {
    case 'C':
      return state.cMapped ? Drive{true, false, tree.c} : Drive{true, true, "/"};
    case 'D':
      return {true, false, tree.d};
    case 'E':
      return {true, false, tree.e};  // mapped with trailing slashes
    case 'F':
      return {true, false, state.fSecond ? tree.f2 : tree.f1};
    default:
      return {};  // M is mapped to a missing directory, G to an empty text
  }
}

void MapDrives() {
  const Tree& tree = TheTree();
  ScratchDir& scratch = fuzz_support::Scratch();
  ScratchDir::UnmapAllDrives();
  scratch.MapDrive('D', tree.d);
  scratch.MapDrive('E', tree.e + "///");
  scratch.MapDrive('F', state.fSecond ? tree.f2 : tree.f1);
  scratch.MapDrive('M', tree.missing);
  scratch.MapDrive('G', "");
  if (state.cMapped) scratch.MapDrive('C', tree.c);
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The names a path steps through from its drive's root, worked out here
// from the text alone.
struct Expected {
  char letter = 0;  // 0: no drive letter
  bool absolute = false, endsWithSeparator = false;
  Names names;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

Expected Expect(std::string_view path) {
  Expected expected;
  if (path.size() >= 2 && path[1] == ':') {
    const char written = path[0];
    if (written >= 'a' && written <= 'z') expected.letter = char(written - 'a' + 'A');
    if (written >= 'A' && written <= 'Z') expected.letter = written;
    if (!expected.letter) expected.letter = '?';  // a character that names no drive
    path.remove_prefix(2);
  } else {
    expected.letter = 'C';  // paths without a letter are on C
  }
  expected.absolute = !path.empty() && IsSeparator(path.front());
  expected.endsWithSeparator = !path.empty() && IsSeparator(path.back());
  if (!expected.absolute) {
    const Drive drive = DriveOf(expected.letter);
    if (drive.hostTree) {
      const std::string cwd = CurrentDirectory();
      std::string name;
      for (char c : cwd + "/") {
        if (c != '/') {
          name += c;
        } else if (!name.empty()) {
          expected.names.push_back(name);
          name.clear();
        }
      }
    }  // a mapped drive's relative paths start at its root
  }
  std::string name;
  const auto step = [&] {
    if (name == "..") {
      if (!expected.names.empty()) expected.names.pop_back();
    } else if (!name.empty() && name != ".") {
      expected.names.push_back(name);
    }
    name.clear();
  };
  for (char c : path) {
    if (IsSeparator(c)) {
      step();
    } else {
      name += c;
    }
  }
  step();
  return expected;
}

bool Folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldUpper(uint8_t(a[i])) != FoldUpper(uint8_t(b[i]))) return false;
  return true;
}

// The entry of dir that DOS takes for name: the exact one, else the first in
// byte order of those equal after folding.
std::string DosChoice(const std::string& dir, const std::string& name) {
  std::string choice;
  DIR* listing = opendir(dir.c_str());
  FUZZ_CHECK(listing != nullptr);
  while (dirent* entry = readdir(listing)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || !Folded(candidate, name)) continue;
    if (candidate == name) {
      choice = candidate;
      break;
    }
    if (choice.empty() || candidate < choice) choice = candidate;
  }
  closedir(listing);
  return choice;
}

bool IsDirectory(const std::string& host) {
  struct stat status;
  return stat(host.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string RealPath(const std::string& host) {
  char buffer[PATH_MAX];
  FUZZ_CHECK(realpath(host.c_str(), buffer) != nullptr);
  return buffer;
}

// Resolves and checks everything the resolution promises. Answers the code.
uint16_t Resolve(const std::string& path, DosTarget target, ResolvedPath* resolved) {
  const Expected expected = Expect(path);
  const Drive drive = DriveOf(expected.letter);
  const int errorsBefore = state.criticalErrors;
  const uint16_t code = ResolveDosPath(path.c_str(), target, resolved);

  // A drive is not ready exactly when it is unmapped (but for C:), mapped
  // to a missing directory, or no letter at all: a critical error.
  FUZZ_CHECK((code == DosFailOnInt24) == !drive.ready);
  FUZZ_CHECK(state.criticalErrors == errorsBefore + (code == DosFailOnInt24 ? 1 : 0));
  FUZZ_CHECK(code == DosOk || code == DosFailOnInt24 || code == DosPathNotFound || code == DosFileNotFound ||
             (drive.hostTree && code == DosAccessDenied));
  if (code != DosOk) return code;

  FUZZ_CHECK(resolved->drive.letter == expected.letter);
  FUZZ_CHECK(resolved->drive.hostTree == drive.hostTree);
  FUZZ_CHECK(resolved->names.size() == expected.names.size());
  if (target == DosTarget::File) FUZZ_CHECK(!expected.names.empty() && !expected.endsWithSeparator);
  // The host tree changes under the run (/proc): what it resolved to may be
  // gone already, so only the test's own tree is looked at again.
  if (drive.hostTree) {
    FUZZ_CHECK(!resolved->host.empty() && resolved->host.front() == '/');
    return code;
  }
  if (target == DosTarget::Directory || expected.endsWithSeparator) FUZZ_CHECK(IsDirectory(resolved->host));

  // Inside the mapped directory, step by step as DOS matches names.
  std::string host = drive.root;
  for (size_t i = 0; i < expected.names.size(); ++i) {
    const std::string& name = resolved->names[i];
    FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
    FUZZ_CHECK(name == DosChoice(host, expected.names[i]));
    host += "/" + name;
  }
  FUZZ_CHECK(resolved->host == host);
  const std::string real = RealPath(resolved->host), realRoot = RealPath(drive.root);
  FUZZ_CHECK(real == realRoot || real.rfind(realRoot + "/", 0) == 0);
  return code;
}

void CheckExists(const std::string& path) {
  ResolvedPath resolved;
  const uint16_t code = Resolve(path, DosTarget::File, &resolved);
  if (code == DosOk && resolved.drive.hostTree) {
    HostFileExists(path.c_str());  // the host tree may have changed since
    return;
  }
  struct stat status;
  const bool regular = code == DosOk && stat(resolved.host.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  FUZZ_CHECK(HostFileExists(path.c_str()) == regular);
}

void Remap(uint8_t which) {
  if (which & 1) {
    state.cMapped = !state.cMapped;
  } else {
    state.fSecond = !state.fSecond;
  }
  MapDrives();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Tree& tree = TheTree();
  if (chdir(tree.cwd.c_str()) != 0) fuzz_support::Fail(__FILE__, __LINE__, "chdir");
  state = State{};
  state.cMapped = data[0] & 1;
  state.fSecond = data[0] & 2;
  MapDrives();
  DosSetVector(CriticalErrorInterrupt, CountCriticalError);

  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  for (int steps = 0; !rest.empty() && steps < 16; ++steps) {
    const size_t end = rest.find('\0');
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (piece.empty()) continue;
    const std::string argument(piece.substr(1));
    const uint8_t number = argument.empty() ? 0 : uint8_t(argument[0]);
    ResolvedPath resolved;
    switch (uint8_t(piece[0]) % 4) {
      case 0:
        Resolve(argument, DosTarget::File, &resolved);
        break;
      case 1:
        Resolve(argument, DosTarget::Directory, &resolved);
        break;
      case 2:
        CheckExists(argument);
        break;
      case 3:
        Remap(number);
        break;
    }
  }
  return 0;
}
