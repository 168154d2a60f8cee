/*
 * Reads, writes and removes file trees one folder handle at a time, so names need not be text and
 * depth is never bounded by a path length. Each public call opens root without following a link
 * and then works only with handles relative to it. Names lists a folder. ReadFolder and
 * EmptyFolder recurse through it depth-first, opening each subfolder as a fresh handle that is
 * closed before moving on.
 */
#include "RawTree.h"

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

// O_NOFOLLOW makes a link fail to open as a folder, so links are never walked into, and
// O_DIRECTORY makes a plain file fail the same way.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int OpenRoot(const QString& root) {
    return ::open(QFile::encodeName(root).constData(), FolderFlags);
}

QList<QByteArray> Names(int folder) {
    QList<QByteArray> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a copy is handed
    // over and the caller's folder handle stays open.
    const int copy = ::dup(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(copy), ::closedir);
    if (!dir)
        return names;
    // The "." and ".." entries are dropped, so an empty folder gives an empty list.
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    return names;
}

void ReadFolder(int folder, const QByteArray& prefix, QMap<QByteArray, QByteArray>& tree) {
    for (const QByteArray& name : Names(folder)) {
        struct stat info {};
        // The entry is examined without following a link, so links are reported as links. An entry
        // that vanished after it was listed is skipped.
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // The folder is recorded before its content, so a folder that cannot be opened still
            // appears, with nothing below it.
            tree.insert(prefix + name + '/', {});
            const int sub = ::openat(folder, name.constData(), FolderFlags);
            if (sub >= 0) {
                ReadFolder(sub, prefix + name + '/', tree);
                ::close(sub);
            }
        } else if (S_ISLNK(info.st_mode)) {
            char target[4096];
            // readlinkat adds no terminating zero, so the returned count is the length; a failed
            // read gives the bare "-> ".
            const ssize_t n = ::readlinkat(folder, name.constData(), target, sizeof target);
            tree.insert(prefix + name, "-> " + QByteArray(target, n < 0 ? 0 : int(n)));
        } else {
            QByteArray bytes;
            const int file = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC);
            char buffer[65536];
            // Anything not a folder or link is read whole in 64 KiB pieces; a file that cannot be
            // opened is listed with no bytes.
            for (ssize_t n; file >= 0 && (n = ::read(file, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, n);
            if (file >= 0)
                ::close(file);
            tree.insert(prefix + name, bytes);
        }
    }
}

void EmptyFolder(int folder) {
    for (const QByteArray& name : Names(folder)) {
        // Opening as a folder tells folders from everything else: a link, even one to a folder,
        // fails here and is unlinked instead.
        const int sub = ::openat(folder, name.constData(), FolderFlags);
        if (sub >= 0) {
            ::fchmod(sub, 0700);
            EmptyFolder(sub);
            ::close(sub);
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.constData(), 0);
        }
    }
}

} // namespace

bool WriteRawFile(const QString& root, const QList<QByteArray>& components, const QByteArray& bytes) {
    int folder = OpenRoot(root);
    // Every component but the last is a folder, e.g. {"a", "b", "f"} makes or reuses a and b and
    // then writes f in b. The handle of each level is closed once the next is open.
    for (qsizetype i = 0; folder >= 0 && i + 1 < components.size(); ++i) {
        ::mkdirat(folder, components[i].constData(), 0755);
        const int next = ::openat(folder, components[i].constData(), FolderFlags);
        ::close(folder);
        folder = next;
    }
    // A link or a file in place of a folder, or a missing root, stops the walk here.
    if (folder < 0)
        return false;
    const int file =
        ::openat(folder, components.last().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(folder);
    if (file < 0)
        return false;
    // A single write must take all the bytes; a short write counts as failure.
    const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(file);
    return written;
}

QMap<QByteArray, QByteArray> ReadRawTree(const QString& root) {
    QMap<QByteArray, QByteArray> tree;
    const int folder = OpenRoot(root);
    if (folder >= 0) {
        ReadFolder(folder, {}, tree);
        ::close(folder);
    }
    return tree;
}

void RemoveRawTree(const QString& root) {
    const int folder = OpenRoot(root);
    if (folder < 0)
        return;
    EmptyFolder(folder);
    ::close(folder);
    ::rmdir(QFile::encodeName(root).constData());
}
