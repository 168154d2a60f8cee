/*
 * File-system helpers: the system text for an errno value, a file's modification time, copying
 * that time from one file to another, and short display names for source specs. Paths are split on
 * either "/" or "\" through one shared last-separator search, and display names join the parent
 * folder's name and a last name with a backslash. Copying a date goes through std::filesystem
 * using the error-code overloads, so a failure comes back as false rather than as an exception.
 */
#include "QelSysUtils.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QFile>
#include <QFileInfo>

#include "QelStrings.h"

namespace {

std::filesystem::path HostPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// The larger of the two indexes wins, so "a/b\c" gives 3; with neither separator both are -1, and
// LastName then returns the whole path.
qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString LastName(const QString& path) {
    return path.mid(LastSeparator(path) + 1);
}

QString ParentFolderName(const QString& path) {
    const qsizetype at = LastSeparator(path);
    // "Album\Track01.mp3" gives "Album"; a path with no separator gives empty, which makes
    // FolderAndName return the name alone.
    return at < 0 ? QString() : LastName(path.left(at));
}

// "Track*.mp3" becomes "Track": the part of a wildcard name that a person would recognise.
QString WildcardStem(const QString& name) {
    // After the extension goes, trailing characters that are not ASCII letters or digits are
    // chopped one at a time. A name that is all wildcards ends empty, so FolderAndName yields
    // "Album\" with nothing after the backslash.
    const qsizetype dot = name.lastIndexOf(u'.');
    QString stem = CleanFileName(dot < 0 ? name : name.left(dot), true);
    while (!stem.isEmpty()) {
        const char16_t c = stem.back().unicode();
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            break;
        stem.chop(1);
    }
    return stem;
}

QString FolderAndName(const QString& path, const QString& name) {
    const QString folder = ParentFolderName(path);
    return folder.isEmpty() ? name : folder + u'\\' + name;
}

} // namespace

QString SysErrorMessage(int code) {
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}

TDateTime FileAgeOrZero(const QString& fileName) {
    const QFileInfo info(fileName);
    // Directories and missing paths both give 0.
    return info.isFile() ? DateTimeFromQt(info.lastModified()) : 0;
}

bool CopyFileDate(const QString& source, const QString& target) {
    std::error_code error;
    // The target's time is set only when the source's time could be read.
    const auto time = std::filesystem::last_write_time(HostPath(source), error);
    if (error)
        return false;
    std::filesystem::last_write_time(HostPath(target), time, error);
    return !error;
}

QString PathDisplayName(const QString& path) {
    // An existing file is checked first, then a wildcard spec. Anything else is taken as a folder,
    // and only one trailing separator is removed, so "…\Tale\" gives "Tale".
    if (QFileInfo(path).isFile())
        return FolderAndName(path, LastName(path));
    if (path.contains(u'*') || path.contains(u'?'))
        return FolderAndName(path, WildcardStem(LastName(path)));
    QString folder = path;
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    return LastName(folder);
}
