/*
 * Takes a machine-wide exclusive lock for one destination. The constructor fstats the root to name
 * the lock file by device and inode, opens or creates that file in the shared lock folder and
 * tries a non-blocking flock. On success it writes "pid name" into the file; when refused, it
 * reads that text back to name the holder. The destructor empties the file while the lock is held,
 * and closing FFile lets the lock go.
 */
#include "DestinationLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// /run/lock is used only when it is a folder this process can write; otherwise the user's runtime
// folder is used.
QString LockFolder() {
    const QFileInfo shared(QStringLiteral("/run/lock"));
    if (shared.isDir() && shared.isWritable())
        return shared.filePath();
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The folder is writable by every user: a link planted at the name is never followed, and the
// file is left open to every user's jobs.
int OpenLockFile(const QByteArray& path) {
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    // The file is opened first, and created with O_EXCL only on ENOENT; when another process
    // creates it in between, EEXIST sends the code back to a plain open of that file.
    int fd = ::open(path.constData(), flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0666);
        // The umask may strip write bits from the 0666 given to open, so fchmod sets them again.
        if (fd >= 0)
            ::fchmod(fd, 0666);
        else if (errno == EEXIST)
            fd = ::open(path.constData(), flags);
    }
    // Another user's file that only that user may write still locks.
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

// The text is read with pread at offset 0, so the file offset does not move. "4321 velmocopy\n"
// gives "velmocopy (process 4321)"; an empty file, or a text whose first space is at its start or
// missing, gives "another program".
QString HolderText(int fd) {
    char buffer[256];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    const QString text = QString::fromUtf8(buffer, got > 0 ? qsizetype(got) : 0).trimmed();
    const qsizetype space = text.indexOf(u' ');
    if (space <= 0)
        return QStringLiteral("another program");
    return text.mid(space + 1) + QStringLiteral(" (process ") + text.left(space) + u')';
}

} // namespace

TDestinationLock::TDestinationLock(int rootFd) {
    struct stat root {};
    if (::fstat(rootFd, &root) != 0) {
        FError = errno;
        return;
    }
    FPath =
        LockFolder() +
        QStringLiteral("/DNXCopy-destination-%1-%2.lock").arg(quint64(root.st_dev)).arg(quint64(root.st_ino));
    FFile = TFd(OpenLockFile(QFile::encodeName(FPath)));
    if (!FFile.Valid()) {
        FError = errno;
        return;
    }
    // With LOCK_NB the lock is taken at once or refused with EWOULDBLOCK. On any failure the
    // descriptor is closed, and FHeld stays false.
    if (::flock(FFile.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            FRefused = true;
            FHolder = HolderText(FFile.Get());
        } else {
            FError = errno;
        }
        FFile = TFd();
        return;
    }
    FHeld = true;
    // The file is truncated before the write, so a shorter text keeps no tail from an earlier
    // holder's.
    const QByteArray holder =
        QByteArray::number(qint64(::getpid())) + ' ' + program_invocation_short_name + '\n';
    // Best effort: a job refused then names no program.
    [[maybe_unused]] const bool named =
        ::ftruncate(FFile.Get(), 0) == 0 &&
        ::pwrite(FFile.Get(), holder.constData(), size_t(holder.size()), 0) > 0;
}

TDestinationLock::~TDestinationLock() {
    // Only the holder clears the text: a refused or failed object has no open file.
    if (Held()) {
        [[maybe_unused]] const int cleared = ::ftruncate(FFile.Get(), 0);
    }
}
