/*
 * Opens everything below a destination root through directory descriptors, walking planned paths
 * one component at a time with openat, refusing symlinks and folders on another device than the
 * root's. Planned paths use backslashes as separators and each component is checked before use.
 * TFd owns one descriptor and closes it; TPlannedFolder keeps the last folder opened so that files
 * in the same folder reuse it. Every method returns 0 or an errno instead of throwing.
 */
#include "DestinationDir.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include "FlushCombiner.h"

namespace {

// Component names reach the kernel as UTF-8 bytes.
QByteArray Encoded(const QString& name) {
    return name.toUtf8();
}

} // namespace

// Appends everything up to end of file to bytes, retrying reads cut short by a signal; on failure
// it returns the errno and keeps what was already appended.
int ReadAll(int fd, QByteArray& bytes) {
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        bytes.append(buffer, got);
    }
}

// Loops because write may take fewer bytes than asked; 0 comes back only after every byte is out
// and fsync succeeded, otherwise the errno.
int WriteAll(int fd, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += put;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The self-check keeps a self-move from closing the descriptor it would then keep.
TFd& TFd::operator=(TFd&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = other.Release();
    }
    return *this;
}

TFd::~TFd() {
    if (FFd >= 0)
        ::close(FFd);
}

// The caller takes ownership and must close the result; this object then holds -1.
int TFd::Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
}

// A root that cannot be opened or stat'ed throws nothing: its errno is kept and returned by every
// later OpenFolder and SyncAll. The device number kept here is what child folders and listed
// directories are compared against.
TDestinationDir::TDestinationDir(const QString& rootPath) {
    FRoot = TFd(::open(QFile::encodeName(rootPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!FRoot.Valid() || ::fstat(FRoot.Get(), &info) != 0)
        FRootError = errno;
    else
        FDevice = info.st_dev;
}

// Rejects empty, "." and "..", a slash and a NUL, so a component can only name an entry directly
// inside its folder.
bool TDestinationDir::ValidComponent(QStringView part) {
    return !part.isEmpty() && part != u"." && part != u".." && !part.contains(u'/') &&
           !part.contains(QChar(0));
}

// "a\b\" gives "a" and "b"; "a\\b" has an empty middle part and is refused. An empty planned path
// leaves no parts, which names the root.
std::optional<QStringList> TDestinationDir::SplitPlanned(const QString& planned) {
    QStringList parts = planned.split(u'\\');
    // A folder entry ends with the separator; only its last, empty part is allowed.
    if (parts.last().isEmpty())
        parts.removeLast();
    for (const QString& part : std::as_const(parts))
        if (!ValidComponent(part))
            return std::nullopt;
    return parts;
}

// Root is used as given, so "/mnt/d/" and "a\b" give "/mnt/d/a/b".
QString TDestinationDir::HostForm(const QString& planned, const QString& root) {
    QString text(root.size() + planned.size(), Qt::Uninitialized);
    QChar* at = std::copy(root.cbegin(), root.cend(), text.data());
    std::replace_copy(planned.cbegin(), planned.cend(), at, QChar(u'\\'), QChar(u'/'));
    return text;
}

// Starts from a duplicate of the root so that folder always owns its own descriptor; on the first
// failing component its errno is returned and folder is left untouched.
int TDestinationDir::OpenFolder(const QStringList& components, TFd& folder) const {
    if (FRootError != 0)
        return FRootError;
    TFd current(::fcntl(FRoot.Get(), F_DUPFD_CLOEXEC, 0));
    if (!current.Valid())
        return errno;
    for (const QString& name : components) {
        TFd next;
        if (const int error = OpenChildFolder(current.Get(), name, next))
            return error;
        // Assigning closes the parent once the child is open.
        current = std::move(next);
    }
    folder = std::move(current);
    return 0;
}

int TDestinationDir::OpenChildFolder(int parentFd, const QString& name, TFd& folder) const {
    // O_NOFOLLOW makes a symlink fail instead of leading elsewhere; a folder on another
    // filesystem, such as a mount point, is refused with EXDEV.
    TFd fd(::openat(parentFd, Encoded(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return errno;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return errno;
    if (info.st_dev != FDevice)
        return EXDEV;
    folder = std::move(fd);
    return 0;
}

int TDestinationDir::CreateChildFolder(int parentFd, const QString& name) const {
    return ::mkdirat(parentFd, Encoded(name).constData(), 0777) == 0 ? 0 : errno;
}

// O_EXCL fails with EEXIST on any existing entry, a symlink included, so the file opened is one
// this call created.
int TDestinationDir::CreateNewFile(int folderFd, const QString& name, TFd& file) const {
    TFd fd(::openat(folderFd, Encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666));
    if (!fd.Valid())
        return errno;
    file = std::move(fd);
    return 0;
}

int TDestinationDir::CreateFile(int folderFd, const QString& name, TFd& file) const {
    // Most names are new, and a name created here is no one else's file.
    TFd fd;
    if (const int error = CreateNewFile(folderFd, name, fd); error != 0) {
        if (error != EEXIST)
            return error;
        const QByteArray encoded = Encoded(name);
        // A file with other hard links may be one outside the destination: writing through it
        // would change that file, so the name gets a file of its own.
        struct stat existing {};
        // Only a regular file with more than one link is unlinked; anything else goes on to the
        // truncating open, where O_NOFOLLOW refuses a symlink.
        if (::fstatat(folderFd, encoded.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(existing.st_mode) && existing.st_nlink > 1 &&
            ::unlinkat(folderFd, encoded.constData(), 0) != 0)
            return errno;
        fd = TFd(::openat(folderFd, encoded.constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.Valid())
            return errno;
    }
    file = std::move(fd);
    return 0;
}

int TDestinationDir::OpenFileForRead(int folderFd, const QString& name, TFd& file) const {
    // Non-blocking so that a planted FIFO cannot hang the job; refused below as no file.
    TFd fd(::openat(folderFd, Encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return errno;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    // Clears O_NONBLOCK once the entry is known to be a regular file, so later reads block as
    // usual.
    if (::fcntl(fd.Get(), F_SETFL, O_RDONLY) != 0)
        return errno;
    file = std::move(fd);
    return 0;
}

int TDestinationDir::StatEntry(int folderFd, const QString& name, struct stat& info) const {
    return ::fstatat(folderFd, Encoded(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int TDestinationDir::DeleteFile(int folderFd, const QString& name) const {
    return ::unlinkat(folderFd, Encoded(name).constData(), 0) == 0 ? 0 : errno;
}

// Appends to entries without clearing them. The folder is reopened through "." so that closedir
// closes its own descriptor and not the caller's.
int TDestinationDir::List(int folderFd, std::vector<TDestEntry>& entries, TListDetail detail) const {
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (e == nullptr) {
            // readdir returns null both at the end and on error; errno, reset before the call,
            // tells them apart.
            error = errno;
            break;
        }
        const QByteArray raw(e->d_name);
        if (raw == "." || raw == "..")
            continue;
        mode_t kind = DTTOIF(e->d_type);
        qint64 size = 0;
        qint64 modTime = 0;
        // Directories are always stat'ed, since their device decides between IsDir and IsForeign;
        // regular files only when sizes are wanted.
        const bool look = e->d_type == DT_UNKNOWN || e->d_type == DT_DIR ||
                          (e->d_type == DT_REG && detail == TListDetail::Sizes);
        struct stat info {};
        if (look) {
            if (::fstatat(fd, e->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since the listing was read
            kind = info.st_mode;
            if (S_ISREG(info.st_mode) && detail == TListDetail::Sizes) {
                size = info.st_size;
                modTime = info.st_mtim.tv_sec;
            }
        }
        TDestEntry entry;
        entry.Name = QFile::decodeName(raw);
        entry.Hidden = raw.startsWith('.');
        // Entries not stat'ed keep a zeroed info, which only matters for directories, and those
        // are always stat'ed.
        entry.IsDir = S_ISDIR(kind) && info.st_dev == FDevice;
        entry.IsForeign = S_ISDIR(kind) && info.st_dev != FDevice;
        entry.IsFile = S_ISREG(kind);
        entry.Size = size;
        entry.ModTime = modTime;
        entries.push_back(entry);
    }
    ::closedir(dir);
    return error;
}

// A trailing backslash is dropped first, so "a\b\c" gives folder "a\b" and name "c", and "c" gives
// the root. folderFd stays owned here and is valid until the next Open, Keep or Close.
int TPlannedFolder::Open(const TDestinationDir& dest, const QString& planned, int& folderFd, QString& name) {
    QStringView path(planned);
    if (path.endsWith(u'\\'))
        path.chop(1);
    const qsizetype last = path.lastIndexOf(u'\\');
    // Without a backslash last is -1: the clamp makes the folder empty and mid(0) the whole path.
    const QStringView folder = path.left(qMax<qsizetype>(last, 0));
    const QStringView file = path.mid(last + 1);
    if (!TDestinationDir::ValidComponent(file))
        return EINVAL;
    if (!FFolder.Valid() || folder != FPlanned) {
        Close();
        const std::optional<QStringList> parts = TDestinationDir::SplitPlanned(folder.toString());
        if (!parts)
            return EINVAL;
        if (const int error = dest.OpenFolder(*parts, FFolder))
            return error;
        FPlanned = folder.toString();
    }
    name = file.toString();
    folderFd = FFolder.Get();
    return 0;
}

// Adopts a folder already open for planned, so the next Open of that folder skips the walk.
void TPlannedFolder::Keep(TFd folder, const QString& planned) {
    FFolder = std::move(folder);
    FPlanned = planned;
}

void TPlannedFolder::Close() {
    FFolder = TFd();
    FPlanned.clear();
}

// syncfs writes out the whole filesystem holding the root, run through the flush combiner kept for
// this device.
int TDestinationDir::SyncAll() const {
    if (FRootError != 0)
        return FRootError;
    return TFlushCombiner::ForDevice(FDevice).Flush(
        [this] { return ::syncfs(FRoot.Get()) == 0 ? 0 : errno; });
}
