#pragma once

#include <cstddef>

#include <sys/types.h>

// The reads and writes of the copy loop, replaceable so that tests can make a medium fill up or
// a source fail halfway. Same contract as read(2) and write(2): -1 with errno set on failure.
class IChunkIO {
public:
    virtual ~IChunkIO() = default;
    virtual ssize_t Read(int fd, char* buffer, size_t size) = 0;
    virtual ssize_t Write(int fd, const char* buffer, size_t size) = 0;
    // Moves up to size bytes from the current offset of one file to that of the other inside the
    // kernel, as copy_file_range(2). -1 with errno ENOSYS (the default), EXDEV, EINVAL or
    // EOPNOTSUPP means the pair cannot be copied this way: the caller falls back to Read and Write.
    virtual ssize_t CopyRange(int sourceFd, int targetFd, size_t size);
};

// The host's read and write; shared by every worker.
IChunkIO& HostChunkIO();
