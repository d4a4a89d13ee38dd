// Files as an installation and a distribution disk would leave them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Station.h"
#include "platform/files/DosPaths.h"

namespace {

UserFileHeader HeaderFor(uint16_t count) {
  return {{UserFileMarker[0], UserFileMarker[1]}, {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)}};
}

// The host file that the file layer will open for dosPath once it exists:
// the directory resolved as the layer resolves it (a backslash separates
// names there too), then the last name as written.
uint16_t HostPathToCreate(const std::string& dosPath, std::string* host) {
  const size_t cut = dosPath.find_last_of("\\/");
  const std::string directory = cut == std::string::npos ? "." : dosPath.substr(0, cut + 1);
  ResolvedPath resolved;
  if (uint16_t code = ResolveDosPath(directory.c_str(), DosTarget::Directory, &resolved)) return code;
  *host = resolved.host + (resolved.host.ends_with('/') ? "" : "/") + dosPath.substr(cut + 1);
  return DosOk;
}

// Creates hostPath (never over an existing file, whatever the case of its
// name) and writes the head with count and the records, through the file
// layer with everyone else denied. A file that cannot be written whole is
// removed again: it was this command's own.
int CreateUserFile(const std::string& command, const std::string& hostPath, uint16_t count,
                   const std::vector<UserRecord>& records) {
  const std::string dosPath = DosPathOf(hostPath);
  if (HostFileExists(dosPath.c_str())) return Fail(command, hostPath + " already exists");
  std::string host;
  if (uint16_t code = HostPathToCreate(dosPath, &host)) {
    return Fail(command, "cannot create " + hostPath + ": " + FailureText(code, hostPath));
  }
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Fail(command, hostPath + " already exists");
    HostNoteError(errno);
    return Fail(command, "cannot create " + hostPath + ": " + FailureText(DosOk, hostPath));
  }
  close(fd);

  int16_t handle = -1;
  const uint16_t opened = DosOpen(dosPath.c_str(), OpenWrite | ShareDenyAll, &handle);
  std::string failure = opened != DosOk ? "cannot open " + hostPath + ": " + FailureText(opened, hostPath) : "";
  if (opened == DosOk) {
    const UserFileHeader header = HeaderFor(count);
    const bool written = WriteExactly(handle, &header, sizeof header) == 0 &&
                         WriteExactly(handle, records.data(), records.size() * sizeof(UserRecord)) == 0;
    if (CloseAfterWrite(handle, written) != 0) {
      failure = "cannot write " + hostPath + ": " + FailureText(DosOk, hostPath);
    }
  }
  if (failure.empty()) return ExitOk;
  unlink(host.c_str());
  return Fail(command, failure + "; nothing was left behind");
}

}  // namespace

int RunInit(const Arguments& args) { return CreateUserFile("init", args[0], 0, {}); }

int RunDisk(const Arguments& args) {
  SerialNumber serial;
  if (!ParseSerial(args[1], &serial)) return UsageError("disk", "FIRST must be a signed 32-bit decimal", args[1]);
  uint32_t count = 1;
  if (args.size() > 2 && !ParseCount(args[2], UINT16_MAX, &count)) {
    return UsageError("disk", "COUNT must be a decimal from 0 to 65535", args[2]);
  }
  // A pack of count 0 still carries its first serial number, so that it can be read.
  std::vector<UserRecord> records(count > 0 ? count : 1);
  for (UserRecord& record : records) {
    record = UserRecord{{}, serial};
    IncrementSerial(&serial);
  }
  const char* name = args.size() > 2 ? PackFileName : UserFileName;
  return CreateUserFile("disk", args[0] + "/" + name, static_cast<uint16_t>(count), records);
}

int RunAdd(const Arguments& args) {
  std::vector<UserRecord> records;
  for (size_t i = 1; i < args.size(); ++i) {
    SerialNumber serial;
    if (!ParseSerial(args[i], &serial)) return UsageError("add", "SERIAL must be a signed 32-bit decimal", args[i]);
    records.push_back(UserRecord{{}, serial});
  }

  // The records after the counted ones, all or none: what the file held
  // there before is put back should a write fail.
  int16_t handle = -1;
  UserFileImage image;
  if (OpenAndReadUserFile(DosPathOf(args[0]).c_str(), OpenReadWrite, ShareDenyWrite, &handle, &image,
                          MaxRecordCount + 1) != 0) {
    return Fail("add", "cannot open " + args[0] + ": " + SeatResultText(SeatResult::Failed, args[0]));
  }
  if (RecordCount + records.size() > MaxRecordCount) {
    DosClose(handle);
    return Fail("add", "the file would hold more than 255 records; nothing was written");
  }
  const auto count = static_cast<uint16_t>(RecordCount + records.size());
  const uint8_t countBytes[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  const FileChange changes[] = {
      {UserFileHeaderBytes + UserRecordBytes * RecordCount, records.data(),
       static_cast<uint16_t>(records.size() * sizeof(UserRecord))},
      {2, countBytes, sizeof countBytes},  // last, so that it never counts a record not yet whole
  };
  const bool written = CommitChanges(handle, image, changes, 2) == 0;
  if (CloseAfterWrite(handle, written) == 0) return ExitOk;
  return Fail("add", args[0] + ": " + SeatResultText(SeatResult::Failed, args[0]));
}
