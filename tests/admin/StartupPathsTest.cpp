/*
 * Checks how the program settles where its user file lies. Two table tests cover the plain string
 * steps, cutting a program path to its directory and joining a directory with the file name. The
 * fixture tests then run LocateUserFile against real files in a scratch directory: it leaves its
 * answer in the global UserFilePath and returns the link file's path and whether that file was
 * unreadable. A link file's first word takes the place of the program's own directory, which
 * serves only when there is no link file.
 */
#include "admin/StartupPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/Dos.h"
#include "platform/files/DosFiles.h"
#include "platform/files/DosPaths.h"
#include "platform/core/ProgramPath.h"
#include "support/ScratchDir.h"
#include "userfile/UserFile.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramDirectory, CutAfterTheLastSeparator) {
  const struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"F:\\KV\\KVUSERS.EXE", "F:\\KV\\"},
      {"F:\\KVUSERS.EXE", "F:\\"},
      {"/opt/kv/bin/kvusers", "/opt/kv/bin/"},
      {"C:/KV\\BIN\\KVUSERS.EXE", "C:/KV\\BIN\\"},
      {"/kvusers", "/"},  // a separator at the very start is the root
      {"\\KVUSERS.EXE", "\\"},
      {"kvusers", "./"},  // started from the current directory
      {"", "./"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramDirectory(c.path), c.directory) << c.path;
}

// A directory that already ends in either separator gets none added; otherwise one that starts
// with a slash gets a slash and the rest, even an empty one, a backslash.
TEST(PathInDirectory, AddsTheSeparatorOfTheDirectorysKind) {
  const std::string longHost = "/" + std::string(300, 'd');
  const struct {
    std::string directory;
    std::string path;
  } cases[] = {
      {"F:\\KV\\", "F:\\KV\\KVUSERS.DAT"},
      {"F:\\KVDATA", "F:\\KVDATA\\KVUSERS.DAT"},
      {"G:", "G:\\KVUSERS.DAT"},
      {"KVDATA", "KVDATA\\KVUSERS.DAT"},
      {"", "\\KVUSERS.DAT"},
      {"/srv/kv", "/srv/kv/KVUSERS.DAT"},
      {"/srv/kv/", "/srv/kv/KVUSERS.DAT"},
      {"F:\\KV/", "F:\\KV/KVUSERS.DAT"},
      {longHost, longHost + "/KVUSERS.DAT"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathInDirectory(c.directory, UserFileName), c.path) << c.directory;
}

class StartupPathsTest : public ::testing::Test {
 protected:
  // Answers the critical error with "fail", so that the DOS call returns an error to its caller
  // instead of running the handler installed before.
  static void FailCriticalError(InterruptFrame& frame) { frame.ax = 3; }

  void SetUp() override {
    // No such file is created: only the directory part of this path matters to the tests.
    program = dir + "/kvusers";
    savedVector = DosGetVector(CriticalErrorInterrupt);
    DosSetVector(CriticalErrorInterrupt, FailCriticalError);
  }
  void TearDown() override {
    ScratchDir::UnmapDrive('F');
    DosSetVector(CriticalErrorInterrupt, savedVector);
  }

  // Binary mode keeps CR, LF and 0x1A as given, and the temporary stream closes the file before
  // the caller goes on.
  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }

  ScratchDir scratch{"kvstartup"};
  // Must stay declared after scratch, since members are initialised in that order.
  const std::string dir = scratch.Root();
  std::string program;
  InterruptVector savedVector = nullptr;
};

// The word ends at a blank, tab, line end, NUL or 0x1A, is cut to 79 characters and folded to
// upper case. A file that starts with a blank gives an empty word yet counts as read; one that
// yields no bytes counts as unreadable.
TEST_F(StartupPathsTest, LinkFileFirstWordNamesTheDirectory) {
  const struct {
    std::string content;
    std::string userFilePath;
    bool unreadable;
  } cases[] = {
      {"f:\\kvdata\r\n", "F:\\KVDATA\\KVUSERS.DAT", false},
      {"F:\\KVDATA\\", "F:\\KVDATA\\KVUSERS.DAT", false},
      {"G:", "G:\\KVUSERS.DAT", false},
      {"F:\\KVDATA OLD\r\n", "F:\\KVDATA\\KVUSERS.DAT", false},
      {"F:\\KVDATA\tOLD", "F:\\KVDATA\\KVUSERS.DAT", false},
      {"kvdata\\sub\n", "KVDATA\\SUB\\KVUSERS.DAT", false},
      {"/srv/kvdata\n", "/SRV/KVDATA/KVUSERS.DAT", false},
      {std::string(100, 'a'), std::string(79, 'A') + "\\KVUSERS.DAT", false},
      // Bytes from 0x80 up belong to the word and fold as code page 437 does.
      {"f:\\k\x81\x84\xE1\r\n", "F:\\K\x9A\x8E\xE1\\KVUSERS.DAT", false},
      {"F:\\KVDATA\x1A" "DISCARDED", "F:\\KVDATA\\KVUSERS.DAT", false},
      {" F:\\KVDATA", "\\KVUSERS.DAT", false},
      {"\r\nF:\\KVDATA", "\\KVUSERS.DAT", false},
      {std::string("\0F:\\KVDATA", 10), "\\KVUSERS.DAT", false},
      {"", "\\KVUSERS.DAT", true},
      {"\x1A" "F:\\KVDATA", "\\KVUSERS.DAT", true},  // a text read stops at once
  };
  for (const auto& c : cases) {
    WriteFile(dir + "/kvlink.dir", c.content);
    // Neighbouring cases expect the same path, so a result left over from the last one could pass
    // for a new one.
    UserFilePath.clear();
    const UserFileDirectory found = LocateUserFile(program);
    EXPECT_EQ(UserFilePath, c.userFilePath) << c.content;
    EXPECT_EQ(found.linkFileUnreadable, c.unreadable) << c.content;
    EXPECT_EQ(found.linkFilePath, dir + "/kvlink.dir");
  }
}

TEST_F(StartupPathsTest, WithoutALinkFileTheProgramsDirectory) {
  EXPECT_FALSE(LocateUserFile(program).linkFileUnreadable);
  EXPECT_EQ(UserFilePath, dir + "/KVUSERS.DAT");

  // A directory of that name is no link file.
  fs::create_directory(dir + "/kvlink.dir");
  EXPECT_FALSE(LocateUserFile(program).linkFileUnreadable);
  EXPECT_EQ(UserFilePath, dir + "/KVUSERS.DAT");
}

// Unreadable is not the same as absent: the path falls to the root, not to the program's
// directory.
TEST_F(StartupPathsTest, LinkFileHeldByAnotherOpenIsUnreadable) {
  const std::string link = dir + "/kvlink.dir";
  WriteFile(link, "G:\r\n");
  int16_t handle = -1;
  ASSERT_EQ(DosOpen(link.c_str(), OpenReadWrite | ShareDenyAll, &handle), DosOk);
  const UserFileDirectory found = LocateUserFile(program);
  // Closed only after the lookup, which has to meet the file while it is held.
  DosClose(handle);
  EXPECT_TRUE(found.linkFileUnreadable);
  EXPECT_EQ(UserFilePath, "\\KVUSERS.DAT");
}

TEST_F(StartupPathsTest, ProgramOnAMappedDrive) {
  scratch.MapDrive('F', dir);
  fs::create_directory(dir + "/kv");

  LocateUserFile("F:\\KV\\KVUSERS.EXE");
  EXPECT_EQ(UserFilePath, "F:\\KV\\KVUSERS.DAT");

  // The link file is found as DOS finds names, whatever their case.
  WriteFile(dir + "/kv/KVLINK.DIR", "f:\\kvdata\r\n");
  const UserFileDirectory found = LocateUserFile("F:\\KV\\KVUSERS.EXE");
  // The path is reported as it was built, not in the case the name has on disk.
  EXPECT_EQ(found.linkFilePath, "F:\\KV\\kvlink.dir");
  EXPECT_FALSE(found.linkFileUnreadable);
  EXPECT_EQ(UserFilePath, "F:\\KVDATA\\KVUSERS.DAT");
}

TEST_F(StartupPathsTest, LongHostDirectoryIsKeptWhole) {
  std::string deep = dir;
  // Three names of 200 characters add 603 to the path, far beyond the 79 allowed to a link file's
  // word.
  for (char name : {'d', 'e', 'f'}) deep += "/" + std::string(200, name);
  fs::create_directories(deep);
  LocateUserFile(deep + "/kvusers");
  EXPECT_EQ(UserFilePath, deep + "/KVUSERS.DAT");

  WriteFile(deep + "/kvlink.dir", "G:");
  LocateUserFile(deep + "/kvusers");
  EXPECT_EQ(UserFilePath, "G:\\KVUSERS.DAT");
}

TEST(ProgramPath, IsTheRunningExecutable) {
  // The argument is deliberately no real path, so the answer cannot have come from it.
  EXPECT_EQ(fs::path(ProgramPath("argument zero")), fs::canonical(KV_BUILD_DIR "/admin_tests"));
}

}  // namespace
