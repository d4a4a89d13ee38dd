// Which GlusterFS client caches keep the file coherent between machines, as
// measured with two mounts of one volume: a translator that is absent or has
// a cache timeout of 0 serves no stale data; with its defaults (a timeout of
// one second) it does.
#include "platform/files/GlusterCaches.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/files/ShellWord.h"

namespace {

struct CacheRule {
  std::string_view type;
  std::string_view folderSuffix;        // the translator's folder: VOLUME-quick-read
  std::string_view timeoutOption;       // seconds it serves from memory; 1 unless set
  std::string_view invalidationOption;  // off unless set
  std::string_view offOption;           // the volume option that takes it out of the graph
};

constexpr CacheRule Rules[] = {
    {"performance/quick-read", "-quick-read", "cache-timeout", "quick-read-cache-invalidation",
     "performance.quick-read off"},
    {"performance/md-cache", "-md-cache", "md-cache-timeout", "cache-invalidation", "performance.stat-prefetch off"},
};

// GlusterFS takes these for a true boolean option.
bool OptionOn(std::string_view value) {
  static constexpr std::string_view On[] = {"on", "yes", "true", "enable", "1"};
  return std::find(std::begin(On), std::end(On), value) != std::end(On);
}

// A small .meta file whole, without its line end; false when it cannot be
// read. These files report a size of 0, so the read goes on to the end.
bool ReadMetaFile(const std::string& path, std::string* text) {
  int fd;
  while ((fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0)
    if (errno != EINTR) return false;
  text->clear();
  char buffer[256];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) != 0 && text->size() < 4096) {
    if (got > 0)
      text->append(buffer, size_t(got));
    else if (errno != EINTR)
      break;
  }
  close(fd);
  while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
  return got == 0;
}

const std::string* ValueOf(const std::vector<std::pair<std::string, std::string>>& options, std::string_view name) {
  for (const auto& [option, value] : options)
    if (option == name) return &value;
  return nullptr;
}

}  // namespace

bool GlusterCaches::Coherent() const {
  return std::all_of(caches.begin(), caches.end(), [](const GlusterCache& cache) { return cache.coherent; });
}

bool DecideGlusterCache(std::string_view type, const std::vector<std::pair<std::string, std::string>>& options,
                        GlusterCache* cache) {
  for (const CacheRule& rule : Rules) {
    if (rule.type != type) continue;
    const std::string* timeout = ValueOf(options, rule.timeoutOption);
    const std::string* invalidation = ValueOf(options, rule.invalidationOption);
    cache->type = type;
    cache->offOption = rule.offOption;
    cache->setting = std::string(rule.timeoutOption) + " " + (timeout ? *timeout : "1");
    if (invalidation && OptionOn(*invalidation)) cache->setting += ", " + std::string(rule.invalidationOption) + " on";
    // Invalidation keeps the cache fresh only where the servers send their
    // upcalls (features.cache-invalidation), which no client can see: with
    // them off it measured stale all the same, so only a timeout of 0 counts.
    cache->coherent = timeout && *timeout == "0";
    return true;
  }
  return false;
}

GlusterCaches ReadGlusterCaches(const std::string& mountPoint) {
  GlusterCaches found;
  const std::string active = mountPoint + "/.meta/graphs/active/";
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(active.c_str()), closedir);
  if (!folder) return found;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder.get())) names.emplace_back(entry->d_name);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    for (const CacheRule& rule : Rules) {
      if (!name.ends_with(rule.folderSuffix)) continue;
      const std::string translator = active + name + "/";
      std::string type;
      if (!ReadMetaFile(translator + "type", &type)) return found;
      std::vector<std::pair<std::string, std::string>> options;
      for (std::string_view option : {rule.timeoutOption, rule.invalidationOption}) {
        std::string value;
        if (ReadMetaFile(translator + "options/" + std::string(option), &value)) options.emplace_back(option, value);
      }
      GlusterCache cache;
      if (DecideGlusterCache(type, options, &cache)) found.caches.push_back(cache);
    }
  }
  found.known = true;
  return found;
}

std::vector<std::string> GlusterFixCommands(const GlusterCaches& caches, std::string_view source,
                                            std::string_view mountPoint) {
  const size_t cut = source.find(":/");
  const std::string volume(cut == std::string_view::npos ? std::string_view("VOLUME") : source.substr(cut + 2));
  std::vector<std::string> commands;
  for (const GlusterCache& cache : caches.caches)
    if (!cache.coherent) commands.push_back("gluster volume set " + ShellWord(volume) + " " + cache.offOption);
  // A running client keeps showing, and may keep using, the options it was
  // mounted with.
  if (!commands.empty()) {
    commands.push_back("umount " + ShellWord(mountPoint) + " && mount -t glusterfs " + ShellWord(source) + " " +
                       ShellWord(mountPoint));
  }
  return commands;
}
