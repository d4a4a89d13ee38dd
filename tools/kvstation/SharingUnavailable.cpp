// What an administrator is told when the file system cannot keep sharing
// modes for a file.
#include "Station.h"
#include "platform/files/FileSystems.h"

std::string SharingUnavailableText(const std::string& hostPath) {
  const FileSystemReport report = DescribeFileSystem(hostPath);
  if (report.glusterfs && report.caches.known && !report.caches.Coherent()) {
    std::string text = "the GlusterFS client's caches serve other machines' changes late:";
    for (const GlusterCache& cache : report.caches.caches)
      if (!cache.coherent) text += " " + cache.type + " " + cache.setting + ";";
    text += " to share the file, run";
    const char* separator = ": ";
    for (const std::string& command : GlusterFixCommands(report.caches, report.mount.source, report.mount.mountPoint)) {
      text += separator + command;
      separator = "; ";
    }
    return text;
  }
  if (report.locksStayLocal) {
    return "the " + report.mount.type + " mount keeps its locks on this machine, so no sharing mode can be kept";
  }
  return "locking unavailable for the file, so no sharing mode can be kept";
}
