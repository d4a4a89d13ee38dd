/*
 * Follows the user control file's path through the steps start-up and the commands take, from the
 * link file through the drive, the host path and opening the file, and prints a fact or a problem
 * at each. Each step depends on the one before: without a ready drive no host path is sought, and
 * without a readable file the write test is left out. LocateUserFile fills the shared
 * UserFilePath, so it has to run before anything that uses it. CheckProblems is set to zero first
 * and read last, and it alone decides the result line and the exit code.
 */
#include "admin/InstallationCheck.h"

#include <string>
#include <vector>

#include "admin/CheckReport.h"
#include "admin/FileSystemCheck.h"
#include "admin/StartupPaths.h"
#include "platform/core/ProgramPath.h"
#include "platform/files/DosPaths.h"
#include "platform/files/FileSystems.h"
#include "platform/files/HostAccess.h"
#include "platform/files/ShellWord.h"
#include "userfile/FileImage.h"

namespace {

// The group the installation guide makes for the workstations' users.
constexpr const char* UsersGroup = "kvusers";

std::string DirectoryOf(const std::string& hostPath) {
  const size_t cut = hostPath.find_last_of('/');
  // "/srv/kv/file" gives "/srv/kv", "/file" gives "/" rather than an empty string, and "file"
  // gives ".".
  return cut == std::string::npos ? "." : cut == 0 ? "/" : hostPath.substr(0, cut);
}

// How this login gains the read and write access it needs to a file and its
// directory, as a Unix administrator grants it to a group of users.
std::vector<std::string> AccessFixes(const std::string& hostFile) {
  // Only the ShellWord forms go into the printed commands; HostAccessOf below takes the plain
  // path.
  const std::string directory = ShellWord(DirectoryOf(hostFile));
  const std::string file = ShellWord(hostFile);
  const HostAccess access = HostAccessOf(hostFile);
  // Nothing else in access is consulted unless it is known, so this test stays first.
  if (!access.known) return {"ls -l " + file + " to see why it cannot be looked at"};
  // An owner may change the mode bits without root, so no group is involved.
  if (access.isOwner) return {"chmod u+rw " + file};
  // Adding the login to the group root would open far more than this one file, so the file and its
  // directory go over to UsersGroup instead.
  if (access.groupIsRoot) {
    // groupadd -f succeeds when the group already exists, and usermod needs -a, since -G alone
    // would replace the login's other supplementary groups. The s in g+rwxs makes files created
    // later in the directory take its group.
    return {std::string("as root: groupadd -f ") + UsersGroup + " && usermod -aG " + UsersGroup + " " + access.login,
            std::string("as root: chgrp ") + UsersGroup + " " + directory + " " + file + " && chmod g+rwxs " +
                directory + " && chmod g+rw " + file,
            "then log in again as " + access.login + ", so that the group takes effect"};
  }
  // One or two steps: membership comes first if the login lacks it, then the mode bits that give
  // the group its access.
  std::vector<std::string> fixes;
  if (!access.inGroup) {
    fixes.push_back("as root: usermod -aG " + access.group + " " + access.login + ", then log in again");
  }
  // Only the owner or root may chmod a file, so both are named unless they are the same.
  const std::string who = access.owner == "root" ? "as root: " : "as root or " + access.owner + ": ";
  fixes.push_back(who + "chmod g+rw " + file + " && chmod g+rwxs " + directory);
  return fixes;
}

// The cases are tried in order. The flag linkFileUnreadable is also set for a file that opens but
// yields no bytes, so mayRead is asked as well: an empty kvlink.dir that this login may read
// passes over the chmod advice and ends in the last case.
void ReportLinkFile(const UserFileDirectory& found, const std::string& programDirectory) {
  if (!HostFileExists(found.linkFilePath.c_str())) {
    Fact("link file", found.linkFilePath + " absent: the user control file is looked for in " + programDirectory);
  } else if (found.linkFileUnreadable && !HostAccessOf(found.linkFilePath).mayRead) {
    Problem("link file",
            found.linkFilePath + " cannot be read by " + HostAccessOf(found.linkFilePath).login +
                " (kvusers says \"Cannot read link file\")",
            {"chmod a+r " + ShellWord(found.linkFilePath)});
  } else if (!found.directory.empty()) {
    Fact("link file", found.linkFilePath + ", first word " + found.directory);
  } else {
    // After the C++ escapes the message shows F:\\KVDATA\n inside the quotes, which the shell's
    // printf writes as F:\KVDATA and a line end.
    Problem("link file",
            found.linkFilePath +
                " holds no word before its first blank or line end, so the root of the current drive is used",
            {"write the directory of the user control file into it, such as: printf 'F:\\\\KVDATA\\n' > " +
             ShellWord(found.linkFilePath)});
  }
}

// The drive the user control file's path names; false when it is not ready.
bool ReportDrive(const std::string& dosPath) {
  const DosPathText text = SplitDosPath(dosPath);
  // A path that names no drive is judged by the current drive; a letter of 0 means that the
  // character before the colon names none.
  const char letter = text.hasDrive ? DosDriveLetter(text.drive) : CurrentDriveLetter();
  if (letter == 0) {
    Problem("drive", std::string(1, text.drive) + ": is no drive letter", {"name a drive from A: to Z: in kvlink.dir"});
    return false;
  }
  const HostDrive drive = LookUpDrive(letter);
  const std::string name = std::string("drive ") + letter;
  const std::string variable = std::string("KV_DRIVE_") + letter;
  // Has to come before the mapped test: here an unset variable is normal, while below it is a
  // problem.
  if (drive.hostTree) {
    Fact(name, "the host's own file tree (" + variable + " is not set)");
    return true;
  }
  if (!drive.mapped) {
    Problem(name, variable + " is not set, so the drive is not ready and Status says \"User file does not exist\"",
            {"export " + variable + "=DIRECTORY, the shared directory that stands for " + name +
             ":, in the ~/.profile of every login that runs kvusers; then log in again"});
    return false;
  }
  ResolvedPath root;
  // A variable that is set proves nothing about the directory behind it, so the drive's root, such
  // as F:\, is resolved to see that it can be reached now.
  if (ResolveDosPath((std::string(1, letter) + ":\\").c_str(), DosTarget::Directory, &root) != DosOk) {
    Problem(name, variable + "=" + drive.root + ", which is not a directory here, so the drive is not ready",
            {"mount the shared directory at " + drive.root + ", or set " + variable + " to where it is mounted"});
    return false;
  }
  Fact(name, drive.root + " (" + variable + ")");
  return true;
}

// The other drives mapped, such as the one a distribution disk is read
// from: a drive without its directory is only not ready, as an empty floppy
// drive was.
void ReportOtherDrives(char userFileDrive) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const HostDrive drive = LookUpDrive(letter);
    // ReportDrive has already covered the user control file's drive, and unmapped letters are
    // passed over in silence.
    if (letter == userFileDrive || !drive.mapped) continue;
    ResolvedPath root;
    const bool ready = ResolveDosPath((std::string(1, letter) + ":\\").c_str(), DosTarget::Directory, &root) == DosOk;
    // A Fact even when the drive is not ready, because the user control file does not lie on it.
    Fact(std::string("drive ") + letter, drive.root + " (KV_DRIVE_" + letter + ")" + (ready ? "" : ", not ready now"));
  }
}

// The host path of the user control file, "" when it cannot be reached.
std::string ReportHostPath(const std::string& dosPath) {
  ResolvedPath resolved;
  const uint16_t code = ResolveDosPath(dosPath.c_str(), DosTarget::File, &resolved);
  // Resolving the path is not taken as proof that the file is there, so its existence is asked
  // separately.
  if (code == DosOk && HostFileExists(dosPath.c_str())) {
    Fact("host path", resolved.host);
    return resolved.host;
  }
  const size_t cut = dosPath.find_last_of("\\/");
  const std::string dosDirectory = cut == std::string::npos ? "." : dosPath.substr(0, cut + 1);
  ResolvedPath directory;
  if (ResolveDosPath(dosDirectory.c_str(), DosTarget::Directory, &directory) != DosOk) {
    Problem("host path", "the directory " + dosDirectory + " does not exist, or this login cannot reach it",
            {"correct the first word of kvlink.dir, or the drive's KV_DRIVE_ variable, to name the directory of the "
             "user control file"});
    return "";
  }
  // The test for a final slash keeps a file in the host's root from being named with two.
  const std::string host = directory.host + (directory.host.ends_with('/') ? "" : "/") + UserFileName;
  Problem("host path", host + " does not exist (kvusers says \"User file does not exist\")",
          {"if kvlink.dir or a KV_DRIVE_ variable names the wrong directory, correct it",
           "else create the file: kvstation init " + ShellWord(host)});
  return "";
}

// Whether the file system lines below name why no sharing mode can be kept.
bool CauseShownBelow(const FileSystemReport& fileSystem) {
  return fileSystem.locksStayLocal ||
         (fileSystem.glusterfs && fileSystem.caches.known && !fileSystem.caches.Coherent());
}

// An open refused because the file system cannot keep sharing modes.
void ReportSharingUnavailable(const char* name, const FileSystemReport& fileSystem) {
  const std::string what =
      "no: no sharing mode can be kept on this file system, so kvusers says \"Cannot read user file\"";
  // ReportFileSystem prints the cause later, so this line stays a Fact and the same cause is not
  // listed as a problem twice.
  if (CauseShownBelow(fileSystem)) {
    Fact(name, what + " (the problem below)");
  } else {
    Problem(name, what + ": its lock calls fail",
            {"put the user control file on a file system that passes locks on to its server; see FILE SYSTEMS in "
             "kvusers(1)"});
  }
}

// False when the file cannot be read at all.
bool ReportFile(const std::string& dosPath, const std::string& host, const FileSystemReport& fileSystem) {
  FileImage image;
  uint16_t openError = DosOk;
  if (ReadFileImage(dosPath.c_str(), &image, &openError) != 0) {
    // DosAccessDenied alone does not say why the open was refused; DosOpenRefusal tells a clash
    // with another open, lock calls that fail, and missing permission apart. A clash may pass by
    // itself, so it is a Fact.
    if (openError == DosAccessDenied && DosOpenRefusal() == DosSharingViolation) {
      Fact("read access", "not known now: another open denies reading the file; check again later");
    } else if (openError == DosAccessDenied && DosOpenRefusal() == DosSharingBufferExceeded) {
      ReportSharingUnavailable("read access", fileSystem);
    } else if (openError == DosAccessDenied && DosOpenRefusal() == DosOk) {
      Problem("read access", "no: this login cannot read " + host + " (kvusers says \"Cannot read user file\")",
              AccessFixes(host));
    } else {
      Problem("read access", "no: the file cannot be read (DOS error " + std::to_string(openError) + ")",
              {"see that " + host + " is a regular file on a working mount"});
    }
    return false;
  }
  Fact("read access", "yes");
  // Seats are counted only in an image without a fault. A faulty file still leads to the return of
  // true below, since it was read, and write access is then tested too.
  if (const std::string fault = FileFault(image); !fault.empty()) {
    Problem("file", host + " " + fault,
            {"kvstation check " + ShellWord(host) + " says more; restore the file from a backup"});
  } else {
    const SeatCounts seats = CountSeats(image);
    Fact("file", "valid head, " + std::to_string(CountOf(image.header)) + " records, " + std::to_string(seats.Seats()) +
                     " seats, " + std::to_string(seats.inUse) + " in use");
  }
  // Findings are printed as facts, whatever they say.
  for (const FileFinding& finding : FileFindings(image)) Fact("finding", finding.message);
  return true;
}

// Call this only after ReportFile has returned true; it tries a real open instead of judging by
// the mode bits.
void ReportWriteAccess(const std::string& dosPath, const std::string& host, const FileSystemReport& fileSystem) {
  int16_t handle = -1;
  // Add's open: read and write, denying write; nothing is written.
  const uint16_t code = DosOpen(dosPath.c_str(), OpenReadWrite | ShareDenyWrite, &handle);
  if (code == DosOk) {
    // Closed at once, because the open denies writing to everyone else while it lasts.
    DosClose(handle);
    Fact("write access", "yes");
  } else if (code == DosAccessDenied && DosOpenRefusal() == DosSharingViolation) {
    Fact("write access",
         "not known now: another open holds the file (a workstation, or kvusers elsewhere); "
         "check again later");
  } else if (code == DosAccessDenied && DosOpenRefusal() == DosSharingBufferExceeded) {
    ReportSharingUnavailable("write access", fileSystem);
  } else if (code == DosAccessDenied) {
    // With both sharing refusals handled above, permission is the cause left to report.
    Problem("write access", "no: this login cannot write " + host + " (Add says \"Cannot read user file\")",
            AccessFixes(host));
  } else {
    Problem("write access", "no (DOS error " + std::to_string(code) + "): the medium may be read-only",
            {"mount " + DirectoryOf(host) + " read and write"});
  }
}

}  // namespace

int CheckInstallation(const char* argument0) {
  // Starts the count afresh, so that the result speaks for this run only.
  CheckProblems = 0;
  const std::string programPath = ProgramPath(argument0);
  const std::string programDirectory = ProgramDirectory(programPath);
  Fact("program", programPath);
  Fact("program directory", programDirectory);
  const UserFileDirectory found = LocateUserFile(programPath);
  ReportLinkFile(found, programDirectory);
  Fact("user control file", UserFilePath);
  const bool driveReady = ReportDrive(UserFilePath);
  const DosPathText userFileText = SplitDosPath(UserFilePath);
  // Works out the letter the way ReportDrive does, so that the same drive is left out of the list.
  ReportOtherDrives(userFileText.hasDrive ? DosDriveLetter(userFileText.drive) : CurrentDriveLetter());
  if (driveReady) {
    const std::string host = ReportHostPath(UserFilePath);
    if (!host.empty()) {
      const FileSystemReport fileSystem = DescribeFileSystem(host);
      // The file system is described before the opens, because their wording depends on it, but
      // printed after them, because that wording points to "the problem below". It is printed even
      // when the file cannot be read.
      if (ReportFile(UserFilePath, host, fileSystem)) ReportWriteAccess(UserFilePath, host, fileSystem);
      ReportFileSystem(fileSystem);
    }
  }
  if (CheckProblems == 0) {
    Fact("result", "kvusers will work");
    return 0;
  }
  Fact("result",
       "kvusers will not work: " + std::to_string(CheckProblems) + (CheckProblems == 1 ? " problem" : " problems"));
  return 1;
}
