// kvstation probe, the real program: probes at the same time on one scratch
// file find a sound file system coherent, and find the stale reads and lost
// locks of one that is not (the tests' own FUSE disk made to lose its locks
// or to serve one process an old copy).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"
#include "support/ScratchDir.h"
#include "tools/StationTest.h"

namespace {

struct ProbeRun {
  int status = -1;
  std::string out;
  long Number(const std::string& key) const {
    const size_t at = out.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + key.size() + 3);
  }
};

// One `probe FILE SECONDS --json` for each file, all at once; started(pids)
// runs once they are all started.
std::vector<ProbeRun> ProbesAtOnce(const std::vector<std::string>& files, int seconds, const std::string& outDir,
                                   const std::function<void(const std::vector<pid_t>&)>& started = nullptr) {
  std::vector<pid_t> pids;
  std::vector<std::string> outputs;
  for (size_t i = 0; i < files.size(); ++i) {
    outputs.push_back(outDir + "/probe" + std::to_string(i) + ".out");
    const int out = open(outputs.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pids.push_back(station::SpawnStation({"probe", files[i], std::to_string(seconds), "--json"}, in, out, out));
    close(out);
    close(in);
  }
  if (started) started(pids);
  std::vector<ProbeRun> runs;
  for (size_t i = 0; i < pids.size(); ++i) {
    ProbeRun run;
    int status = 0;
    if (pids[i] > 0 && waitpid(pids[i], &status, 0) == pids[i] && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::FILE* in = std::fopen(outputs[i].c_str(), "r");
    char buffer[4096];
    for (size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) run.out.append(buffer, n);
    if (in) std::fclose(in);
    runs.push_back(run);
  }
  return runs;
}

TEST_F(StationTest, ProbesOnASoundFileSystemFindItCoherent) {
  const std::string file = dir + "/KVPROBE.DAT";
  const std::vector<ProbeRun> runs = ProbesAtOnce({file, file}, 2, dir);
  for (const ProbeRun& run : runs) {
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\"others\":[{\"host\":"), std::string::npos) << "each saw the other: " << run.out;
    EXPECT_GT(run.Number("deny_write_opens"), 5) << run.out;
    EXPECT_GT(run.Number("refused"), 0) << "each hold kept the other out: " << run.out;
    EXPECT_EQ(run.Number("stale_reads"), 0) << run.out;
    EXPECT_EQ(run.Number("lost_locks"), 0) << run.out;
    EXPECT_NE(run.out.find("\"coherent\":true"), std::string::npos) << run.out;
  }
  // A probe alone finds nothing, and says it saw no other.
  const StationRun alone = RunStation({"probe", file, "1"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_NE(alone.out.find("no other probe was seen"), std::string::npos) << alone.out;
}

TEST_F(StationTest, ProbeRefusesWhatIsNoScratchFile) {
  Write({FreeRecord(5)});
  const std::string other = dir + "/NOTES.TXT";
  std::FILE* notes = std::fopen(other.c_str(), "w");
  std::fputs("not a probe file\n", notes);
  std::fclose(notes);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"probe", path, "1"}, 3, "is a user control file"},
      {{"probe", other, "1"}, 3, "is not a probe file"},
      {{"probe", dir + "/NOWHERE/KVPROBE.DAT", "1"}, 3, "cannot create"},
      {{"probe", dir + "/KVPROBE.DAT", "0"}, 2, "SECONDS"},
      {{"probe", dir + "/KVPROBE.DAT"}, 2, "usage"},
  };
  const std::vector<uint8_t> before = Bytes();
  for (const Case& c : cases) {
    const StationRun run = RunStation(c.args);
    ExpectFailure(run, c.status, c.args[1]);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(Bytes(), before) << "the user control file is left as it was";
}

// What the file says of other probes is shown, never sent to the terminal
// as it is: a name with control bytes comes out escaped.
TEST_F(StationTest, ProbeShowsOtherProbesNamesEscaped) {
  std::vector<uint8_t> bytes(16 + 32 * 32, 0);
  std::memcpy(bytes.data(), "KVPROBE1", 8);
  uint8_t* slot = bytes.data() + 16;
  slot[0] = 7;  // a token: a probe running elsewhere
  const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  std::memcpy(slot + 16, &now, sizeof now);
  std::memcpy(slot + 20, "ws\x1b[2J", 7);
  const std::string file = dir + "/KVPROBE.DAT";
  WriteBytes(file, bytes);
  const StationRun run = RunStation({"probe", file, "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  ws\\x1B[2J, process 0: 0 opens denying write\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// Two probes on the tests' FUSE disk, in a child with a mount of its own:
// at least one must fail, having counted what `found` names. "" or why it
// cannot be done here.
std::string ProbesFindOnFaultyDisk(const std::string& dir, faulty_disk::Faults faults, bool oneStale,
                                   const std::string& found) {
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directories(mountPoint);
  const child_process::ChildOutcome outcome = child_process::RunInChild(
      [&] {
        faulty_disk::FaultyDisk disk;
        std::string why = host_faults::EnterPrivateMountNamespace();
        if (why.empty()) why = disk.Mount(mountPoint, "KVPROBE.DAT", {}, faults);
        if (!why.empty()) return why;
        const std::string file = mountPoint + "/KVPROBE.DAT";
        const std::vector<ProbeRun> runs = ProbesAtOnce({file, file}, 3, dir, [&](const std::vector<pid_t>& pids) {
          if (oneStale) disk.ServeStaleTo(pids[1]);
        });
        bool caught = false;
        for (const ProbeRun& run : runs) {
          EXPECT_TRUE(run.status == 0 || run.status == 1) << "the file was usable: " << run.out;
          EXPECT_EQ(run.status == 1, run.out.find("\"coherent\":false") != std::string::npos) << run.out;
          caught = caught || (run.status == 1 && run.Number(found) > 0);
        }
        EXPECT_TRUE(caught) << found << " not found by either probe:\n" << runs[0].out << runs[1].out;
        return std::string();
      },
      30);
  EXPECT_TRUE(outcome.passed || !outcome.skipReason.empty()) << outcome.trouble;
  return outcome.skipReason;
}

TEST_F(StationTest, ProbeFindsLostLocksAndStaleReads) {
  faulty_disk::Faults locksLost;
  locksLost.locksLost = true;
  if (const std::string skip = ProbesFindOnFaultyDisk(dir, locksLost, false, "lost_locks"); !skip.empty()) {
    GTEST_SKIP() << skip;
  }
  ProbesFindOnFaultyDisk(dir, {}, true, "stale_reads");
}

}  // namespace
