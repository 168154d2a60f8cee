/*
 * Splits and joins project paths by string work alone, without touching the file system. Host
 * paths are split at their last "/", while host and target paths join through one shared helper
 * that differs only in the separator. The trimming functions differ: the host one removes every
 * trailing "/", but the target one removes a single backslash.
 */
#include "ProjectPaths.h"

#include <QStringBuilder>

namespace {
// Built with one allocation: plans join paths for every file.
QString Join(const QString& dir, const QString& name, QChar sep) {
    if (dir.isEmpty())
        return name;
    if (name.isEmpty())
        return dir;
    // A folder that already ends in the separator gets none added, so "a/" and "b" give "a/b",
    // just as "a" and "b" do.
    if (dir.endsWith(sep))
        return dir % name;
    return dir % sep % name;
}
} // namespace

QString JoinHostPath(const QString& dir, const QString& name) {
    return Join(dir, name, HostSep);
}

QString HostDirOf(const QString& path) {
    // With no "/" in the path, lastIndexOf gives -1, so left(0) yields "" here, and HostNameOf
    // below returns the whole path.
    return path.left(path.lastIndexOf(HostSep) + 1);
}

QString HostNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(HostSep) + 1);
}

QString HostDirWithoutSep(const QString& path) {
    // For "/x/y.mp3" this gives "/x", and for "/y.mp3" it keeps the root "/".
    return ExcludeTrailingHostSep(HostDirOf(path));
}

// Repeated separators name the same folder as one: all go, or a reload would find one less.
QString ExcludeTrailingHostSep(const QString& path) {
    qsizetype size = path.size();
    while (size > 1 && path[size - 1] == HostSep)
        --size;
    return path.left(size);
}

QString JoinTargetPath(const QString& dir, const QString& name) {
    return Join(dir, name, TargetSep);
}

QString ExcludeTrailingTargetSep(const QString& path) {
    // Only one trailing backslash is removed; "a\\\\" keeps one.
    return path.endsWith(TargetSep) ? path.chopped(1) : path;
}

QString HostExtOf(const QString& path) {
    const QStringView ext = HostExtViewOf(path);
    return ext.isEmpty() ? QString() : ext.toString();
}

QStringView HostExtViewOf(const QString& path) {
    const QStringView name = QStringView(path).mid(path.lastIndexOf(HostSep) + 1);
    // Only the name after the last "/" is searched, so a dot in a folder ("a.b/c") gives no
    // extension. "x.tar.gz" gives ".gz", and ".cfg" (dot at index 0) is all extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.mid(dot);
}
