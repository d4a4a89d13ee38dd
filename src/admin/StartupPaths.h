// Locating the user control file at start-up: the program's directory, the
// link file "kvlink.dir" beside the program, and UserFilePath.
#pragma once
#include <string>

// The full path of the user control file, fixed once start-up has built it.
// A host directory may be long: nothing limits or cuts it.
extern std::string UserFilePath;

constexpr char LinkFileName[] = "kvlink.dir";

// The program's path cut after its last separator ('\' or '/'), which is
// kept. A path with no separator after its first character keeps only a
// leading one (the root); with none at all, the program was started from
// the current directory, "./".
std::string ProgramDirectory(const std::string& programPath);

// directory + a separator unless it already ends with one + name. The
// separator is '/' after a host directory (one holding a '/'), else '\'; an
// empty directory gives "\name", the root of the current drive.
std::string PathInDirectory(const std::string& directory, const char* name);

struct UserFileDirectory {
  std::string directory;         // where the user control file is looked for
  std::string linkFilePath;      // the link file's path, whether or not it exists
  bool linkFileUnreadable = false;  // the caller reports linkFilePath as unreadable
};

// Reads the link file in programDirectory: its first word (at most 79 bytes,
// up to the first byte of 0x20 or below), upper-cased with FoldUpper. No link
// file: the program directory. A link file that cannot be opened or yields
// nothing: the empty directory, with linkFileUnreadable set.
UserFileDirectory ReadLinkFile(const std::string& programDirectory);

// From the program's path to UserFilePath, through the link file. Returns
// what ReadLinkFile found so that the entry point can report an unreadable
// link file.
UserFileDirectory LocateUserFile(const std::string& programPath);
