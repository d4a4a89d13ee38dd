// Whether the shared directory keeps what the programs rely on, on the
// volume set up as the manual asks and with GlusterFS's own defaults, whose
// client caches serve stale data: probes on both machines, kvusers --check,
// and the refusal of every open that denies something.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gluster/GlusterVolume.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/StationProcess.h"

using gluster::FileOn;
using station::RunStation;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// kvusers --check of a program whose link file names machine 2's mount.
ProgramRun CheckFromMachineTwo(const ScratchDir& prog) { return RunProgram({prog.Path("kvusers"), "--check"}); }

class Coherence : public testing::Test {
 protected:
  // Each test a directory of its own: a file removed and made again under
  // its name would leave the other machine's client holding the old one.
  void SetUp() override {
    if (!gluster::Unavailable().empty()) GTEST_SKIP() << gluster::Unavailable();
    static int made = 0;
    directory = "COHERE" + std::to_string(++made);
    std::filesystem::copy_file(KV_BUILD_DIR "/kvusers", prog.Path("kvusers"));
    prog.Make("kvlink.dir", gluster::MountPoint(2) + "/" + directory + "\n");
    std::filesystem::create_directories(gluster::MountPoint(1) + "/" + directory);
    ASSERT_EQ(RunStation({"init", In(1, "KVUSERS.DAT")}).status, 0);
    ASSERT_EQ(RunStation({"add", In(1, "KVUSERS.DAT"), "1", "2"}).status, 0);
  }
  std::string In(int machine, const std::string& name) const { return FileOn(machine, directory + "/" + name); }
  std::string directory;
  ScratchDir prog{"kvprog"};
};

TEST_F(Coherence, TheVolumeAsDocumentedProbesCoherentAndChecksSound) {
  const ProgramRun check = CheckFromMachineTwo(prog);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(Has(check.out, "file system: fuse.glusterfs at " + gluster::MountPoint(2))) << check.out;
  EXPECT_TRUE(Has(check.out, "locks: passed on to the bricks\n")) << check.out;
  EXPECT_TRUE(Has(check.out, "glusterfs caches: neither quick-read nor md-cache in the client's graph\n")) << check.out;

  // Probes of 10 s on both machines at once.
  ProgramRun runs[2];
  std::thread other([&] {
    runs[1] = RunProgram({station::StationProgram(), "probe", In(2, "KVPROBE.DAT"), "10", "--json"});
  });
  runs[0] = RunProgram({station::StationProgram(), "probe", In(1, "KVPROBE.DAT"), "10", "--json"});
  other.join();
  for (const ProgramRun& run : runs) {
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Has(run.out, "\"stale_reads\":0,\"lost_locks\":0,\"coherent\":true")) << run.out;
    EXPECT_TRUE(Has(run.out, "\"others\":[{")) << "each saw the other: " << run.out;
  }
}

// Whether the client of machine has the translator ending in suffix in its graph.
bool InGraph(int machine, const char* suffix) {
  bool found = false;
  std::error_code error;
  const std::string active = gluster::MountPoint(machine) + "/.meta/graphs/active";
  for (const auto& entry : std::filesystem::directory_iterator(active, error))
    found = found || entry.path().filename().string().ends_with(suffix);
  return found;
}

// Waits until both machines' clients have quick-read and md-cache in their
// graphs (wanted) or neither: a changed option reaches a running client as
// a new graph.
bool CachesInGraphs(bool wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (;;) {
    bool all = true;
    for (int machine : {1, 2})
      for (const char* suffix : {"-quick-read", "-md-cache"}) all = all && InGraph(machine, suffix) == wanted;
    if (all) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// With GlusterFS's defaults, quick-read and md-cache serve stale data: every
// open that denies something is refused, naming the options to set, while
// one that denies nothing still reads.
TEST_F(Coherence, ClientCachesAtTheirDefaultsRefuseDenyingOpens) {
  ASSERT_EQ(gluster::SetOption("performance.quick-read", ""), "");
  ASSERT_EQ(gluster::SetOption("performance.stat-prefetch", ""), "");
  const bool switched = CachesInGraphs(true);
  std::vector<ProgramRun> runs;
  if (switched) {
    runs.push_back(RunProgram({station::StationProgram(), "claim", In(1, "KVUSERS.DAT"), "alice"}));
    runs.push_back(RunProgram({station::StationProgram(), "list", In(1, "KVUSERS.DAT")}));
    runs.push_back(RunProgram({station::StationProgram(), "probe", In(1, "KVPROBE.DAT"), "1"}));
    runs.push_back(CheckFromMachineTwo(prog));
  }
  // Back as documented before anything can fail, for the tests that follow.
  EXPECT_EQ(gluster::SetOption("performance.quick-read", "off"), "");
  EXPECT_EQ(gluster::SetOption("performance.stat-prefetch", "off"), "");
  EXPECT_TRUE(CachesInGraphs(false));
  ASSERT_TRUE(switched) << "the client never took the defaults";

  EXPECT_EQ(runs[0].status, 1) << runs[0].out;
  for (const char* part :
       {"the GlusterFS client's caches serve other machines' changes late", "performance/quick-read cache-timeout 1",
        "performance.quick-read off", "performance.stat-prefetch off"})
    EXPECT_TRUE(Has(runs[0].out, part)) << part << "\n" << runs[0].out;
  EXPECT_EQ(runs[1].status, 0) << "a deny-none open still reads: " << runs[1].out;
  EXPECT_EQ(runs[2].status, 3) << runs[2].out;
  EXPECT_TRUE(Has(runs[2].out, "performance.quick-read off")) << runs[2].out;
  // machine 2's client too: one volume, one set of options.
  EXPECT_EQ(runs[3].status, 1) << runs[3].out;
  for (const char* part : {"\nwrite access: no: no sharing mode can be kept on this file system",
                           "problem: glusterfs cache: performance/md-cache, md-cache-timeout 1",
                           "fix: gluster volume set ", "performance.stat-prefetch off", "fix: umount "})
    EXPECT_TRUE(Has(runs[3].out, part)) << part << "\n" << runs[3].out;
}

}  // namespace
