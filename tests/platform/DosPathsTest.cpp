// DOS path resolution: drive letters, current directories and names matched
// without regard to case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/DosFilesFixture.h"

namespace {

// Splitting works on the text alone: "." and ".." stay in the names, a doubled separator adds no
// empty name, and the drive keeps the case it was typed in. Whatever single character stands
// before the colon counts as a drive here, even '1'; refusing it is left to a later step.
TEST(SplitDosPath, ReadsDriveRootAndNames) {
  struct Case {
    const char* path;
    bool hasDrive;
    char drive;
    bool absolute, endsWithSeparator;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"A:KVUSERS.DAT", true, 'A', false, false, {"KVUSERS.DAT"}},
      {"f:\\kvdata\\", true, 'f', true, true, {"kvdata"}},
      {"\\KVUSERS.DAT", false, 0, true, false, {"KVUSERS.DAT"}},
      {"/tmp//x/./y", false, 0, true, false, {"tmp", "x", ".", "y"}},
      {"G:", true, 'G', false, false, {}},
      {"1:X", true, '1', false, false, {"X"}},
      {"sub/..\\FILE", false, 0, false, false, {"sub", "..", "FILE"}},
      {"", false, 0, false, false, {}},
      {"\\", false, 0, true, true, {}},
      {"x", false, 0, false, false, {"x"}},
  };
  for (const Case& c : cases) {
    DosPathText text = SplitDosPath(c.path);
    EXPECT_EQ(text.hasDrive, c.hasDrive) << c.path;
    // Without a drive prefix the drive field is not compared, so its value in that case is no part
    // of the contract.
    if (c.hasDrive) {
      EXPECT_EQ(text.drive, c.drive) << c.path;
    }
    EXPECT_EQ(text.absolute, c.absolute) << c.path;
    EXPECT_EQ(text.endsWithSeparator, c.endsWithSeparator) << c.path;
    EXPECT_EQ(text.names, c.names) << c.path;
  }
}

// The names are applied in place to the directory in at. From {"A"}, the first ".." empties the
// list, the next two find nothing to remove, and "X" is then added, giving {"X"}.
TEST(WalkDosNames, ParentStopsAtTheRoot) {
  struct Case {
    std::vector<std::string> at, names, expected;
  };
  const Case cases[] = {
      {{"A", "B"}, {".."}, {"A"}},
      {{"A"}, {"..", "..", "..", "X"}, {"X"}},
      {{}, {"..", "."}, {}},
      {{"A"}, {".", "B", "..", "C"}, {"A", "C"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> at = c.at;
    WalkDosNames(at, c.names);
    EXPECT_EQ(at, c.expected);
  }
}

// Bytes \x82 and \x90 are é and É in code page 437. Names must match over their full length, so a
// prefix is no match, and DosDriveLetter answers 0 for what cannot name a drive.
TEST(DosNames, MatchAfterFoldingCodePage437) {
  EXPECT_TRUE(DosNamesMatch("kvusers.dat", "KVUSERS.DAT"));
  EXPECT_TRUE(DosNamesMatch("\x82t\x82", "\x90T\x90"));  // é folds to É
  EXPECT_FALSE(DosNamesMatch("KVUSERS.DAT", "KVUSERS.DA"));
  EXPECT_FALSE(DosNamesMatch("A", "B"));
  EXPECT_EQ(DosDriveLetter('a'), 'A');
  EXPECT_EQ(DosDriveLetter('Z'), 'Z');
  EXPECT_EQ(DosDriveLetter('1'), 0);
  EXPECT_EQ(DosDriveLetter('\x84'), 0);  // a letter, but no drive letter
}

using DosPaths = DosFilesFixture;

TEST_F(DosPaths, MappedDriveNamesItsDirectoryInEitherCase) {
  Make("Sub/Data.Bin", "x");
  // The trailing slash must not be doubled in the resolved host path, which is compared as text
  // below.
  MapDrive('A', dir + "/");
  for (const char* path : {"A:\\SUB\\DATA.BIN", "a:sub/data.bin", "A:\\Sub\\..\\SUB\\.\\Data.Bin"}) {
    ResolvedPath resolved;
    ASSERT_EQ(ResolveDosPath(path, DosTarget::File, &resolved), DosOk) << path;
    // The result carries the spelling found on disk, not the one asked for, with "." and ".."
    // already worked out.
    EXPECT_EQ(resolved.host, dir + "/Sub/Data.Bin") << path;
    EXPECT_EQ(resolved.names, (std::vector<std::string>{"Sub", "Data.Bin"}));
  }
  EXPECT_EQ(criticalErrors, 0);
}

// inside.txt lies just above the mapped directory, so a ".." that climbed out would find it.
// Instead the parents stop at the drive's root, where the name is missing.
TEST_F(DosPaths, ParentNeverLeavesAMappedDrive) {
  Make("inside.txt");
  Make("drive/keep");
  MapDrive('B', Path("drive"));
  ResolvedPath resolved;
  EXPECT_EQ(ResolveDosPath("B:\\..\\..\\inside.txt", DosTarget::File, &resolved), DosFileNotFound);
  EXPECT_EQ(ResolveDosPath("B:..\\KEEP", DosTarget::File, &resolved), DosOk);
  EXPECT_EQ(resolved.host, Path("drive/keep"));
}

// The three spellings of one name need a scratch directory on a case-sensitive file system;
// otherwise they would be a single file.
TEST_F(DosPaths, ExactNameWinsElseFirstFoldedMatchInByteOrder) {
  Make("kvUsers.dat");
  Make("Kvusers.dat");
  Make("KVUSERS.dat");
  Make("\x82t\x82");
  MapDrive('A', dir);
  struct Case {
    const char* path;
    const char* host;
  };
  const Case cases[] = {
      {"A:kvUsers.dat", "kvUsers.dat"},   // exact
      {"A:KVUSERS.DAT", "KVUSERS.dat"},   // 'K' 'V' before 'K' 'v' before 'k'
      {"A:kvusers.dat", "KVUSERS.dat"},
      {"A:\x90T\x90", "\x82t\x82"},
  };
  for (const Case& c : cases) {
    ResolvedPath resolved;
    ASSERT_EQ(ResolveDosPath(c.path, DosTarget::File, &resolved), DosOk) << c.path;
    EXPECT_EQ(resolved.host, Path(c.host)) << c.path;
  }
}

// Whatever order a directory lists its entries in (the order they were made
// in, or of a hash with a seed of the file system's), DOS takes the first of
// the folded matches in byte order.
TEST_F(DosPaths, FoldedMatchIsTheFirstInByteOrderWhateverTheDirectoryOrder) {
  // The fixed seed gives the same spellings on every run, so a failure can be repeated.
  std::mt19937 random(1231);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c == '\x82' ? '\x90' : c; };
  const char* const bases[] = {"kvusers.dat", "data", "a1b2c", "\x82t\x82", "readme.txt", "kvlink.dir", "disk1", "xyz"};
  int listedOutOfOrder = 0;
  for (size_t set = 0; set < std::size(bases); ++set) {
    // Up to six spellings of the name, never the lower-case one asked for.
    std::string asked = bases[set];
    std::vector<std::string> spellings;
    // The limit on tries ends the loop even when a name has few spellings: "xyz" has eight, seven
    // of them usable.
    for (int tries = 0; tries < 50 && spellings.size() < 6; ++tries) {
      std::string spelling = asked;
      for (char& c : spelling)
        if (random() & 1) c = upper(c);
      // A file spelled exactly as asked would win at once and bypass the choice between folded
      // matches.
      if (spelling != asked && std::find(spellings.begin(), spellings.end(), spelling) == spellings.end())
        spellings.push_back(spelling);
    }
    std::string sub = "set" + std::to_string(set);
    for (const std::string& spelling : spellings) Make(sub + "/" + spelling);
    // std::string compares chars as unsigned bytes, so \x82 and \x90 sort after the ASCII letters,
    // and capitals before small letters.
    std::string first = *std::min_element(spellings.begin(), spellings.end());
    std::string listedFirst = std::filesystem::directory_iterator(Path(sub))->path().filename();
    // Counts the directories where simply taking the first listed entry would give the wrong file.
    // At least one is needed for the test to prove anything.
    listedOutOfOrder += listedFirst != first;

    MapDrive('A', Path(sub));
    ResolvedPath resolved;
    ASSERT_EQ(ResolveDosPath(("A:" + asked).c_str(), DosTarget::File, &resolved), DosOk) << asked;
    EXPECT_EQ(resolved.host, Path(sub + "/" + first)) << "listed first: " << listedFirst;
  }
  ASSERT_GT(listedOutOfOrder, 0) << "every directory listed its names in byte order: nothing was shown";
}

// For a file, a missing last name gives DosFileNotFound, while a missing or non-directory name
// before it gives DosPathNotFound. For a directory target, both failures give DosPathNotFound. A
// trailing separator makes the last name a directory to pass through: "A:\dir\" gets that far but
// names no file, whereas "A:\file\" fails on the way.
TEST_F(DosPaths, MissingNamesAndDirectoriesAsDosReportsThem) {
  Make("file");
  Make("dir/x");
  MapDrive('A', dir);
  struct Case {
    const char* path;
    DosTarget target;
    uint16_t code;
  };
  const Case cases[] = {
      {"A:\\nothing", DosTarget::File, DosFileNotFound},
      {"A:\\nodir\\file", DosTarget::File, DosPathNotFound},
      {"A:\\file\\x", DosTarget::File, DosPathNotFound},   // a file is no directory
      {"A:\\dir", DosTarget::File, DosOk},                 // the caller refuses what is not a file
      {"A:\\dir\\", DosTarget::File, DosFileNotFound},     // names a directory
      {"A:\\file\\", DosTarget::File, DosPathNotFound},
      {"A:\\", DosTarget::File, DosFileNotFound},
      {"A:\\file", DosTarget::Directory, DosPathNotFound},
      {"A:\\nothing", DosTarget::Directory, DosPathNotFound},
      {"A:\\DIR\\", DosTarget::Directory, DosOk},
  };
  for (const Case& c : cases) {
    ResolvedPath resolved;
    EXPECT_EQ(ResolveDosPath(c.path, c.target, &resolved), c.code) << c.path;
  }
  EXPECT_EQ(criticalErrors, 0);
}

TEST_F(DosPaths, DriveWithoutDirectoryIsNotReady) {
  Make("file");
  MapDrive('D', Path("gone"));
  MapDrive('E', Path("file"));  // not a directory
  // A has no mapping, D points at nothing and E at a plain file, while '1' and \x84 are no drive
  // letters. All five end the same way, as a drive that is not ready.
  for (const char* path : {"A:\\FILE", "D:FILE", "E:X", "1:FILE", "\x84:FILE"}) {
    // Reset for each path, so the count below covers just this path's DosOpen and HostFileExists.
    criticalErrors = 0;
    int16_t handle;
    EXPECT_EQ(DosOpen(path, OpenRead | ShareDenyNone, &handle), DosFailOnInt24) << path;
    EXPECT_FALSE(HostFileExists(path)) << path;
    EXPECT_EQ(criticalErrors, 2) << path;  // each call ran interrupt 24h once
  }
  // TearDown puts the saved vector back, so the null handler does not reach other tests.
  DosSetVector(CriticalErrorInterrupt, nullptr);  // no handler: the call fails all the same
  int16_t handle;
  EXPECT_EQ(DosOpen("A:FILE", OpenRead, &handle), DosFailOnInt24);
}

TEST_F(DosPaths, UnmappedDriveCIsTheHostTree) {
  Make("Sub/File");
  // Changes the directory of the whole process, which TearDown restores. The paths without a root,
  // "C:SUB/FILE" among them, are resolved from here.
  std::filesystem::current_path(dir);
  // Turns the host path into DOS form: a directory /tmp/x would be asked for as C:\tmp\x\SUB\FILE.
  std::string dosDir = dir;
  std::replace(dosDir.begin(), dosDir.end(), '/', '\\');
  for (const std::string& path : {Path("Sub/File"), "C:" + dosDir + "\\SUB\\FILE", std::string("sub\\file"),
                                  std::string("C:SUB/FILE"), std::string("Sub/../Sub/File")}) {
    ResolvedPath resolved;
    ASSERT_EQ(ResolveDosPath(path.c_str(), DosTarget::File, &resolved), DosOk) << path;
    EXPECT_EQ(resolved.host, Path("Sub/File")) << path;
  }
}

// With C mapped, a leading separator means the root of its directory rather than of the host tree,
// so "\file" finds own/FILE.
TEST_F(DosPaths, MappedDriveCTakesPathsWithoutALetter) {
  Make("own/FILE");
  MapDrive('C', Path("own"));
  ResolvedPath resolved;
  ASSERT_EQ(ResolveDosPath("\\file", DosTarget::File, &resolved), DosOk);
  EXPECT_EQ(resolved.host, Path("own/FILE"));
}

}  // namespace
