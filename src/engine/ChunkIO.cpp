/*
 * Passes the copy loop's reads, writes and in-kernel range copies straight to the host's system
 * calls; the base CopyRange fails with ENOSYS so callers fall back.
 */
#include "ChunkIO.h"

#include <cerrno>

#include <unistd.h>

ssize_t IChunkIO::CopyRange(int, int, size_t) {
    errno = ENOSYS;
    return -1;
}

namespace {

class THostChunkIO : public IChunkIO {
public:
    ssize_t Read(int fd, char* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const char* buffer, size_t size) override { return ::write(fd, buffer, size); }
    ssize_t CopyRange(int sourceFd, int targetFd, size_t size) override {
        // Null offsets use and advance each descriptor's own file position.
        return ::copy_file_range(sourceFd, nullptr, targetFd, nullptr, size, 0);
    }
};

} // namespace

IChunkIO& HostChunkIO() {
    static THostChunkIO io;
    return io;
}
