// The caches of a GlusterFS client that can serve one machine what another
// has already changed: quick-read (small files' bytes) and md-cache (their
// size and times). Each is told from the client's own view of its active
// graph, the mount's hidden .meta directory, which any user may read.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A caching translator of the client's graph as it stands there.
struct GlusterCache {
  std::string type;     // "performance/quick-read", "performance/md-cache"
  std::string setting;  // what makes it serve stale data: "cache-timeout 1"
  bool coherent = false;
  // The volume options that turn it off: "performance.quick-read off".
  std::string offOption;
};

struct GlusterCaches {
  bool known = false;                // the graph could be read
  std::vector<GlusterCache> caches;  // the caching translators in force
  bool Coherent() const;             // none of them serves stale data
};

// Reads mountPoint/.meta/graphs/active: of each translator, only the type and
// the options that decide whether it caches, and only of the two caching
// translators (the client's other folders hold the volume's credentials).
GlusterCaches ReadGlusterCaches(const std::string& mountPoint);

// The commands that make the caches of a mount of "server:/volume" coherent,
// one a line: a `gluster volume set` for each translator that serves stale
// data, then the remount that a running client needs to take them.
std::vector<std::string> GlusterFixCommands(const GlusterCaches& caches, std::string_view source,
                                            std::string_view mountPoint);

// Decides one translator from its type and the options its graph sets
// (name, value); an option not set keeps its default. False when the type
// is not a caching translator.
bool DecideGlusterCache(std::string_view type, const std::vector<std::pair<std::string, std::string>>& options,
                        GlusterCache* cache);
