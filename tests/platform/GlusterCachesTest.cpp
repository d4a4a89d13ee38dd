// A GlusterFS client's caches told from its .meta view of the active graph,
// on a tree of real files laid out as a client shows them.
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "platform/files/FileSystems.h"
#include "platform/files/GlusterCaches.h"
#include "platform/files/ShellWord.h"
#include "support/ScratchDir.h"

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Each row gives DecideGlusterCache a type and the options set on it, then checks both the verdict
// and the text that reports it. An option left out counts at its default: quick-read with no
// options reads as a timeout of 1 and so is not coherent.
TEST(GlusterCaches, OnlyAbsentOrZeroTimeoutCachesCountAsCoherent) {
  struct Case {
    const char* type;
    Options options;
    bool coherent;
    // The timeout in force comes first, with the default filled in; invalidation is added only
    // when it is on. A value of "true" is reported as "on", and "off" is not mentioned.
    const char* setting;
  };
  const Case cases[] = {
      {"performance/quick-read", {}, false, "cache-timeout 1"},  // the defaults
      {"performance/quick-read", {{"cache-timeout", "0"}}, true, "cache-timeout 0"},
      {"performance/quick-read", {{"cache-timeout", "5"}}, false, "cache-timeout 5"},
      // Invalidation keeps it fresh only with the servers' upcalls, which a
      // client cannot see: measured stale without them.
      {"performance/quick-read",
       {{"quick-read-cache-invalidation", "on"}},
       false,
       "cache-timeout 1, quick-read-cache-invalidation on"},
      {"performance/md-cache", {}, false, "md-cache-timeout 1"},
      {"performance/md-cache", {{"md-cache-timeout", "0"}, {"cache-invalidation", "off"}}, true, "md-cache-timeout 0"},
      {"performance/md-cache",
       {{"cache-invalidation", "true"}, {"md-cache-timeout", "600"}},
       false,
       "md-cache-timeout 600, cache-invalidation on"},
  };
  for (const Case& c : cases) {
    GlusterCache cache;
    // Fatal on failure, because the checks below read what this call fills in.
    ASSERT_TRUE(DecideGlusterCache(c.type, c.options, &cache)) << c.type;
    EXPECT_EQ(cache.coherent, c.coherent) << c.setting;
    EXPECT_EQ(cache.setting, c.setting);
  }
  // False means that the type is not one of the caches judged here, which is different from a
  // cache found incoherent.
  GlusterCache other;
  EXPECT_FALSE(DecideGlusterCache("performance/write-behind", {}, &other));
}

TEST(GlusterCaches, ReadFromTheMountsMetaDirectory) {
  ScratchDir mount("kvmeta");
  const std::string active = ".meta/graphs/active/";
  // The files end in a newline, as a client writes them; the type checked below comes back without
  // it.
  mount.Make(active + "vol-quick-read/type", "performance/quick-read\n");
  mount.Make(active + "vol-quick-read/options/cache-timeout", "0\n");
  // This one has no options directory, so its default timeout of 1 applies and makes it the
  // incoherent one.
  mount.Make(active + "vol-md-cache/type", "performance/md-cache\n");
  mount.Make(active + "vol-write-behind/type", "performance/write-behind\n");
  mount.Make(active + "vol-client-0/type", "protocol/client\n");

  const GlusterCaches found = ReadGlusterCaches(mount.Root());
  ASSERT_TRUE(found.known);
  ASSERT_EQ(found.caches.size(), 2u);
  // The md-cache is expected first although it was made second: the order agrees with the
  // directory names, not with their creation.
  EXPECT_EQ(found.caches[0].type, "performance/md-cache");
  EXPECT_FALSE(found.caches[0].coherent);
  EXPECT_EQ(found.caches[1].type, "performance/quick-read");
  EXPECT_TRUE(found.caches[1].coherent);
  // One incoherent cache is enough to make the whole mount incoherent.
  EXPECT_FALSE(found.Coherent());
  // Only md-cache gets a volume command, since quick-read already has a zero timeout. The volume
  // name kv is taken from the source "server:/kv", and the remount comes last.
  EXPECT_EQ(GlusterFixCommands(found, "server:/kv", "/mnt/kv"),
            (std::vector<std::string>{"gluster volume set kv performance.stat-prefetch off",
                                      "umount /mnt/kv && mount -t glusterfs server:/kv /mnt/kv"}));

  EXPECT_FALSE(ReadGlusterCaches(mount.Path("elsewhere")).known);  // no .meta: cannot be told
  ScratchDir bare("kvmeta");
  bare.Make(active + "vol-dht/type", "cluster/distribute\n");
  const GlusterCaches none = ReadGlusterCaches(bare.Root());
  // A graph that was read and holds neither cache is known and coherent, unlike the tree without
  // .meta above, where nothing can be concluded.
  EXPECT_TRUE(none.known && none.caches.empty() && none.Coherent());
  EXPECT_TRUE(GlusterFixCommands(none, "server:/kv", "/mnt/kv").empty());
}

TEST(ShellWord, QuotesWhatTheShellWouldSplitOrExpand) {
  EXPECT_EQ(ShellWord("/srv/kv/KVDATA/KVUSERS.DAT"), "/srv/kv/KVDATA/KVUSERS.DAT");
  EXPECT_EQ(ShellWord("server:/kv"), "server:/kv");
  EXPECT_EQ(ShellWord("/mnt/k v"), "'/mnt/k v'");
  // Nothing can be escaped inside single quotes, so a quote in the text closes the quoting, adds
  // \' and opens it again.
  EXPECT_EQ(ShellWord("/mnt/$(x)'s"), "'/mnt/$(x)'\\''s'");
  // Without the quotes an empty argument would vanish from the command line and shift those after
  // it.
  EXPECT_EQ(ShellWord(""), "''");
}

// The first line has the device sought, 0:60, but shows only its /sub directory, so FindMount must
// pass over it and take the second, whose root is "/". There \040 is the octal escape for a space.
TEST(GlusterCaches, TheMountIsFoundUnescapedAndAtItsRoot) {
  const char* mountInfo =
      "40 32 0:60 /sub /srv/bound rw,relatime - fuse.glusterfs server:/kv rw,user_id=0\n"
      "41 32 0:60 / /mnt/k\\040v rw,relatime shared:9 - fuse.glusterfs server:/kv rw,user_id=0\n"
      "42 32 0:61 / /mnt/other rw - nfs4 srv:/ rw\n";
  MountEntry entry;
  ASSERT_TRUE(FindMount(mountInfo, makedev(0, 60), &entry));
  EXPECT_EQ(entry.mountPoint, "/mnt/k v");
  EXPECT_EQ(entry.type, "fuse.glusterfs");
  EXPECT_EQ(entry.source, "server:/kv");
  EXPECT_FALSE(FindMount(mountInfo, makedev(0, 62), &entry));
}

}  // namespace
