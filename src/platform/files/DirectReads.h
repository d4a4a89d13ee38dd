// Reads that pass every cache of this machine and ask the file server,
// through O_DIRECT with an aligned buffer of our own.
#pragma once
#include <sys/types.h>

#include <cstddef>

// Turns direct reads and writes on or off for descriptor fd's open file;
// false where the file system refuses them.
bool SetDirectIo(int fd, bool on);

// Reads up to count bytes at position from fd, which has direct I/O on, as a
// pread does: the number of bytes read, or -errno. The bytes are read
// through a buffer aligned as every file system that takes O_DIRECT wants,
// so the caller's buffer, position and count may be anything (count at most
// 65535).
ssize_t DirectRead(int fd, void* buffer, size_t count, off_t position);
