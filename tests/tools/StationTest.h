// The scripting commands of kvstation, run as the real program on user
// control files in a temporary directory.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/StationProcess.h"
#include "userfile/UserFileFixture.h"

using station::RunStation;
using station::StationRun;
using StationTest = UserFileTest;

// A failure is the status and one line on standard error.
inline void ExpectFailure(const StationRun& run, int status, const std::string& what = "") {
  EXPECT_EQ(run.status, status) << what << ": " << run.err;
  EXPECT_TRUE(!run.err.empty() && run.err.find('\n') == run.err.size() - 1) << what << ": " << run.err;
}

