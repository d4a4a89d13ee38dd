// A temporary directory for user control files, built with the admin
// fixture's record helpers, and checks of an open handle.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AdminFixture.h"
#include "support/ScratchDir.h"
#include "userfile/UserFile.h"

using admin_fixture::DeletedRecord;
using admin_fixture::FreeRecord;
using admin_fixture::FreeRecords;
using admin_fixture::InUseRecord;
using admin_fixture::ReadBytes;
using admin_fixture::UserFileBytes;
using admin_fixture::WriteBytes;

// A seat written as Add writes one: FindSerial, then WriteFoundRecord on the
// handle it left. 0 or 1.
inline int16_t FindAndWrite(const std::string& path, const uint8_t* userId, const SerialNumber& serial) {
  int16_t handle = -1;
  const int16_t found = FindSerial(path.c_str(), serial, &handle);
  return found == 1 ? 1 : WriteFoundRecord(handle, found, userId, serial);
}

class UserFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir + "/KVUSERS.DAT";
  }

  void Write(const std::vector<UserRecord>& records, int count = -1) const {
    WriteBytes(path, UserFileBytes(records, count));
  }
  std::vector<uint8_t> Bytes() const { return ReadBytes(path); }

  static int32_t Position(int16_t handle) {
    int32_t position = -1;
    EXPECT_EQ(DosSeek(handle, 0, SeekCurrent, &position), DosOk);
    return position;
  }

  ScratchDir scratch{"kvuserfile"};
  const std::string dir = scratch.Root();
  std::string path;
};
