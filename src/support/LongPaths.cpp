#include "LongPaths.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

namespace {
// Folders on the way are only passed through, which needs no right to read them.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Closes a descriptor without losing the errno of what failed before.
void CloseKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}
} // namespace

int OpenHostPath(const QString& path, int flags) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() < PATH_MAX)
        return ::open(bytes.constData(), flags | O_CLOEXEC, 0);
    const bool absolute = bytes.startsWith('/');
    int folder = ::open(absolute ? "/" : ".", FolderFlags);
    qsizetype from = absolute ? 1 : 0;
    while (folder >= 0) {
        const QByteArray rest = bytes.mid(from);
        if (rest.size() < PATH_MAX) {
            const int fd = ::openat(folder, rest.constData(), flags | O_CLOEXEC, 0);
            CloseKeepingErrno(folder);
            return fd;
        }
        // The longest run of whole folders that fits.
        const qsizetype cut = rest.lastIndexOf('/', PATH_MAX - 1);
        if (cut <= 0) {
            ::close(folder);
            errno = ENAMETOOLONG;
            return -1;
        }
        const int next = ::openat(folder, rest.left(cut).constData(), FolderFlags);
        CloseKeepingErrno(folder);
        folder = next;
        from += cut + 1;
    }
    return -1;
}

bool IsHostFolder(const QString& path) {
    const int fd = OpenHostPath(path, O_PATH | O_DIRECTORY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
