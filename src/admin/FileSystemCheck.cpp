#include "admin/FileSystemCheck.h"

#include <string>
#include <string_view>

#include "admin/CheckReport.h"

namespace {

void ReportGlusterCaches(const FileSystemReport& report) {
  const std::string& mount = report.mount.mountPoint;
  if (!report.caches.known) {
    Fact("glusterfs caches", "cannot be told (" + mount +
                                 "/.meta cannot be read): run kvstation probe on two "
                                 "workstations at once");
    return;
  }
  if (report.caches.caches.empty()) Fact("glusterfs caches", "neither quick-read nor md-cache in the client's graph");
  for (const GlusterCache& cache : report.caches.caches) {
    if (cache.coherent) {
      Fact("glusterfs cache", cache.type + ", " + cache.setting + ": coherent");
    } else {
      Problem("glusterfs cache",
              cache.type + ", " + cache.setting +
                  ": serves other machines' changes late, so "
                  "every open that denies something is refused",
              {});
    }
  }
  Fixes(GlusterFixCommands(report.caches, report.mount.source, mount));
}

// What a shared file system of a mount type does with the sharing locks, as
// far as its type tells.
std::string LocksOf(const std::string& type) {
  struct Known {
    std::string_view type;
    bool prefix;
    const char* locks;
  };
  static constexpr Known Types[] = {
      {"nfs", true, "passed on to the server"},
      {"cifs", false, "passed on to the server"},
      {"smb3", false, "passed on to the server"},
      {"ceph", false, "passed on to the metadata servers"},
      {"fuse.glusterfs", false, "passed on to the bricks"},
      {"fuse.ceph-fuse", false,
       "passed on to the metadata servers, unless the client forces lazy I/O, which no mount option shows: run "
       "kvstation probe on two workstations at once"},
      {"fuse.mfs", false,
       "passed on to the master, unless mounted with mfsnoposixlocks, which the mount table does not show: run "
       "kvstation probe on two workstations at once"},
  };
  for (const Known& known : Types)
    if (known.prefix ? type.starts_with(known.type) : type == known.type) return known.locks;
  return "cannot be told for " + type + ": run kvstation probe on two workstations at once";
}

}  // namespace

void ReportFileSystem(const FileSystemReport& report) {
  if (!report.known) {
    Fact("file system", "cannot be told");
    return;
  }
  const MountEntry& mount = report.mount;
  std::string what = report.mountFound ? mount.type + " at " + mount.mountPoint + " (" + mount.source + ")" : "?";
  Fact("file system", what + (report.shared ? ", shared: other machines may open the file" : ", local"));
  if (!report.shared) {
    Fact("locks", "kept by this machine: only programs on this machine share the file");
  } else if (report.locksStayLocal) {
    Problem("locks",
            "the mount keeps them on this machine (" + mount.type + " " + mount.mountOptions + " " +
                mount.superOptions + "), so every open that denies something is refused",
            {"mount with locking: NFS without nolock or local_lock=posix/all, SMB without nobrl; sshfs cannot"});
  } else {
    Fact("locks", LocksOf(mount.type));
  }
  if (report.glusterfs) ReportGlusterCaches(report);
}
