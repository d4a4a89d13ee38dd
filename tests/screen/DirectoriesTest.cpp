// Drive and directory services over real directories mapped as drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/DosPaths.h"
#include "screen/DosServices.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/ScratchDir.h"

using namespace headless_screen;

namespace {

class Directories : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch.Path("d/one/Two"));
    std::filesystem::create_directories(scratch.Path("e/data"));
    scratch.MapDrive('D', scratch.Path("d"));
    scratch.MapDrive('E', scratch.Path("e"));
    StartMachine();
    HostResetDrives();  // drive C, every drive at its root
  }

  void TearDown() override {
    RestoreDirs();
    ScratchDir::UnmapDrive('D');
    ScratchDir::UnmapDrive('E');
    HostResetDrives();
  }

  static std::string CurrentDir() {
    char buffer[80];
    GetCurrentDir(buffer);
    return buffer;
  }

  ScratchDir scratch{"kvscreen-dirs"};
};

TEST_F(Directories, SetDriveSucceedsOnlyWhenTheDriveReadsBack) {
  EXPECT_EQ(GetDrive(), 'C');
  EXPECT_EQ(SetDrive('d'), 0);
  EXPECT_EQ(GetDrive(), 'D');
  EXPECT_EQ(CurrentDir(), "D:\\");
  EXPECT_EQ(SetDrive('['), 1);
  EXPECT_EQ(GetDrive(), 'D');
}

TEST_F(Directories, ChangeDirSelectsTheDriveAndFoldsTheDirectoryToUpperCase) {
  EXPECT_EQ(ChangeDir("d:\\ONE\\two\\", 0), 0);  // a trailing backslash is dropped
  EXPECT_EQ(GetDrive(), 'D');
  EXPECT_EQ(CurrentDir(), "D:\\ONE\\TWO");
  EXPECT_EQ(ChangeDir("\\", 0), 0);  // the root keeps its backslash
  EXPECT_EQ(CurrentDir(), "D:\\");
  EXPECT_EQ(ChangeDir("E:\\", 0), 0);
  EXPECT_EQ(CurrentDir(), "E:\\");
}

TEST_F(Directories, AFailedChangeSelectsTheOldDriveAgain) {
  ASSERT_EQ(ChangeDir("D:\\ONE", 0), 0);
  EXPECT_EQ(ChangeDir("E:\\MISSING", 0), 1);
  EXPECT_EQ(GetDrive(), 'D');
  EXPECT_EQ(ChangeDir("Q:\\", 0), 1);  // not ready
  EXPECT_EQ(GetDrive(), 'D');
  EXPECT_EQ(ChangeDir(ExitDirectory, 1), 1);  // empty: names nothing
  EXPECT_EQ(CurrentDir(), "D:\\ONE");
  // A path of 80 characters or more is longer than DOS takes, even one that
  // would name a directory once its trailing backslash is dropped.
  std::string path = "E:\\DATA";
  for (int i = 0; i < 9; ++i) path += "\\..\\DATA";
  ASSERT_EQ(path.size(), 79u);
  EXPECT_EQ(ChangeDir((path + "\\").c_str(), 0), 1);
  EXPECT_EQ(GetDrive(), 'D');
  EXPECT_EQ(ChangeDir(path.c_str(), 0), 0);
  EXPECT_EQ(CurrentDir(), "E:\\DATA");
}

TEST_F(Directories, RestoreDirsGoesBackToTheFirstDirectoryRememberedOnEachDrive) {
  ASSERT_EQ(ChangeDir("D:\\ONE", 0), 0);
  ASSERT_EQ(ChangeDir("D:\\ONE\\TWO", 1), 0);  // remembers D:\ONE
  ASSERT_EQ(ChangeDir("E:\\DATA", 1), 0);      // remembers E:\ (newest)
  ASSERT_EQ(ChangeDir("D:\\", 1), 0);          // D: is remembered already
  RestoreDirs();
  EXPECT_EQ(GetDrive(), 'D');  // the oldest comes back last
  EXPECT_EQ(CurrentDir(), "D:\\ONE");
  ASSERT_EQ(SetDrive('E'), 0);
  EXPECT_EQ(CurrentDir(), "E:\\");

  ASSERT_EQ(ChangeDir("E:\\DATA", 0), 0);
  RestoreDirs();  // the list was emptied
  EXPECT_EQ(CurrentDir(), "E:\\DATA");
}

}  // namespace
