// The FUSE protocol, as much of it as one file in one directory needs: the
// kernel's requests read from /dev/fuse and answered on a thread of ours.
#include "support/FaultyDisk.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace faulty_disk {

namespace {

constexpr uint64_t RootNode = FUSE_ROOT_ID;
constexpr uint64_t FileNode = 2;
constexpr uint32_t MaxWrite = 65536;

// Copies a request's argument, however much of it the kernel sent.
template <class T>
T Argument(const uint8_t* argument, size_t length) {
  T value{};
  std::memcpy(&value, argument, std::min(length, sizeof value));
  return value;
}

}  // namespace

FaultyDisk::~FaultyDisk() {
  if (device < 0) return;
  // Once unmounted the connection ends, and the server's read fails. A mount
  // still busy (a file left open) is only detached: its server serves on
  // until the process ends.
  if (umount2(mountPoint.c_str(), 0) != 0) {
    umount2(mountPoint.c_str(), MNT_DETACH);
    server.detach();
    return;
  }
  server.join();
  close(device);
}

std::string FaultyDisk::Mount(const std::string& at, const std::string& fileName, std::vector<uint8_t> content,
                              Faults wanted) {
  mountPoint = at;
  name = fileName;
  bytes = std::move(content);
  faults = wanted;
  device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) return std::string("no FUSE here (/dev/fuse: ") + std::strerror(errno) + ")";
  const std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=" + std::to_string(getuid()) +
                              ",group_id=" + std::to_string(getgid());
  if (mount("kvfaulty", mountPoint.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    std::string why = std::string("cannot mount FUSE here: ") + std::strerror(errno);
    close(device);
    device = -1;
    return why;
  }
  server = std::thread([this] { Serve(); });
  return "";
}

std::vector<uint8_t> FaultyDisk::Bytes() {
  std::lock_guard<std::mutex> lock(mutex);
  return bytes;
}

void FaultyDisk::ServeStaleTo(pid_t pid) {
  std::lock_guard<std::mutex> lock(mutex);
  stalePid = pid;
  staleBytes = bytes;
}

void FaultyDisk::Serve() {
  std::vector<uint8_t> buffer(MaxWrite + 4096);
  for (;;) {
    ssize_t n = read(device, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;  // ENOENT: a request withdrawn
    if (n <= 0) return;                                                             // ENODEV: unmounted
    Answer(buffer.data(), size_t(n));
  }
}

void FaultyDisk::Reply(uint64_t unique, int error, const void* payload, size_t size) {
  std::vector<uint8_t> reply(sizeof(fuse_out_header) + (error ? 0 : size));
  fuse_out_header header{uint32_t(reply.size()), -error, unique};
  std::memcpy(reply.data(), &header, sizeof header);
  if (!error && size) std::memcpy(reply.data() + sizeof header, payload, size);
  while (write(device, reply.data(), reply.size()) < 0 && errno == EINTR) {
  }
}

void FaultyDisk::Answer(const uint8_t* request, size_t length) {
  const auto in = Argument<fuse_in_header>(request, length);
  const uint8_t* argument = request + sizeof in;
  const size_t argumentLength = length - sizeof in;
  auto fillAttr = [this](uint64_t node, fuse_attr& attr) {
    attr.ino = node;
    attr.mode = node == RootNode ? S_IFDIR | 0755 : S_IFREG | 0644;
    attr.nlink = node == RootNode ? 2 : 1;
    attr.size = node == RootNode ? 0 : bytes.size();
    attr.blksize = 4096;
    attr.uid = getuid();
    attr.gid = getgid();
  };
  std::lock_guard<std::mutex> lock(mutex);
  switch (in.opcode) {
    case FUSE_INIT: {
      const auto init = Argument<fuse_init_in>(argument, argumentLength);
      fuse_init_out out{};
      out.major = FUSE_KERNEL_VERSION;
      out.minor = FUSE_KERNEL_MINOR_VERSION;
      out.max_readahead = init.max_readahead;
      // Without it the kernel keeps the locks itself.
      out.flags = faults.lockError || faults.locksLost ? FUSE_POSIX_LOCKS : 0;
      out.max_background = 16;
      out.congestion_threshold = 12;
      out.max_write = MaxWrite;
      out.time_gran = 1;
      return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_LOOKUP: {
      if (in.nodeid != RootNode || std::strncmp(reinterpret_cast<const char*>(argument), name.c_str(), argumentLength))
        return Reply(in.unique, ENOENT);
      fuse_entry_out entry{};
      entry.nodeid = FileNode;
      entry.generation = 1;
      fillAttr(FileNode, entry.attr);
      return Reply(in.unique, 0, &entry, sizeof entry);
    }
    case FUSE_GETATTR:
    case FUSE_SETATTR: {
      if (in.opcode == FUSE_SETATTR) {
        const auto set = Argument<fuse_setattr_in>(argument, argumentLength);
        if (set.valid & FATTR_SIZE) bytes.resize(set.size);
      }
      fuse_attr_out out{};
      fillAttr(in.nodeid, out.attr);
      return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_OPEN: {
      if (faults.openError) return Reply(in.unique, faults.openError);
      fuse_open_out out{};
      // Every read and write comes here. No flush on close: a process that
      // ends with the file open closes it after its server thread is gone,
      // and would wait for the flush's answer for ever.
      out.open_flags = FOPEN_DIRECT_IO | FOPEN_NOFLUSH;
      return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_READ: {
      if (faults.readsHang) return;  // never answered: the reader waits until it is killed
      const auto read = Argument<fuse_read_in>(argument, argumentLength);
      const std::vector<uint8_t>& served = stalePid && pid_t(in.pid) == stalePid ? staleBytes : bytes;
      const size_t from = std::min<size_t>(read.offset, served.size());
      const size_t count = std::min<size_t>(read.size, served.size() - from);
      return Reply(in.unique, 0, served.data() + from, count);
    }
    case FUSE_WRITE: {
      ++writes;
      if (faults.writeError && (faults.failedWrite == 0 || faults.failedWrite == writes)) {
        return Reply(in.unique, faults.writeError);
      }
      const auto write = Argument<fuse_write_in>(argument, argumentLength);
      const uint8_t* data = argument + sizeof write;
      for (std::vector<uint8_t>* file : {&bytes, &staleBytes}) {
        if (file == &staleBytes && !(stalePid && pid_t(in.pid) == stalePid)) continue;
        if (file->size() < write.offset + write.size) file->resize(write.offset + write.size);
        std::memcpy(file->data() + write.offset, data, write.size);
      }
      fuse_write_out out{};
      out.size = write.size;
      return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_FSYNC:
      return Reply(in.unique, faults.syncError);
    case FUSE_FLUSH:
    case FUSE_RELEASE:
      return Reply(in.unique, 0);
    case FUSE_GETLK: {
      if (faults.lockError) return Reply(in.unique, faults.lockError);
      fuse_lk_out out{};
      out.lk.type = F_UNLCK;  // locks lost: no one holds any
      return Reply(in.unique, 0, &out, sizeof out);
    }
    case FUSE_SETLK:
    case FUSE_SETLKW:
      return Reply(in.unique, faults.lockError);
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
      return;  // answered by no reply
    default:
      return Reply(in.unique, ENOSYS);
  }
}

}  // namespace faulty_disk
