#include "ChunkIO.h"

#include <unistd.h>

namespace {

class THostChunkIO : public IChunkIO {
public:
    ssize_t Read(int fd, char* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const char* buffer, size_t size) override { return ::write(fd, buffer, size); }
};

} // namespace

IChunkIO& HostChunkIO() {
    static THostChunkIO io;
    return io;
}
