#include "FileScan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QFile>

#include "LongPaths.h"
#include "ProjectPaths.h"

namespace {
bool SameChar(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Most names are plain ASCII, which reads the same in every encoding and needs no decoder. Null
// when the name is not valid UTF-8.
QString DecodedName(const char* raw) {
    const std::size_t size = std::strlen(raw);
    if (std::all_of(raw, raw + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(raw, qsizetype(size));
    const QByteArray bytes = QByteArray::fromRawData(raw, qsizetype(size));
    const QString name = QFile::decodeName(bytes);
    return QFile::encodeName(name) == bytes ? name : QString();
}

// The valid UTF-8 of a name as text, each other byte as "\x" and two hexadecimal digits.
QString EscapedName(const QByteArray& raw) {
    QString text;
    for (qsizetype i = 0; i < raw.size();) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        const qsizetype length = lead < 0x80           ? 1
                                 : (lead >> 5) == 0x6  ? 2
                                 : (lead >> 4) == 0xE  ? 3
                                 : (lead >> 3) == 0x1E ? 4
                                                       : 0;
        const QByteArray piece = raw.mid(i, length);
        const QString decoded = QString::fromUtf8(piece);
        if (length > 0 && piece.size() == length && decoded.toUtf8() == piece) {
            text += decoded;
            i += length;
        } else {
            text += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
            i += 1;
        }
    }
    return text;
}

// Backtracks only to the last "*", which keeps the work linear in practice.
bool MatchWildcard(QStringView name, QStringView pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || SameChar(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
} // namespace

bool HasWildcard(const QString& text) {
    return text.contains(u'*') || text.contains(u'?');
}

bool MatchesNamePattern(const QString& name, const QString& pattern) {
    // Every name: the pattern of a whole folder.
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    if (!HasWildcard(pattern))
        return name == pattern;
    if (MatchWildcard(name, pattern))
        return true;
    return pattern.endsWith(QStringLiteral(".*")) && MatchWildcard(name, QStringView(pattern).chopped(2));
}

// Through the C library: Qt's local time makes it look at the zone file again on every call.
TDateTime DosFileTime(qint64 secondsSinceEpoch) {
    struct tm local {};
    if (!LocalTimeOf(time_t(secondsSinceEpoch), &local))
        return 0;
    static const QDate dayZero(1899, 12, 30);
    const qint64 days = dayZero.daysTo(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    const qint64 ms = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec / 2 * 2) * 1000;
    return double(days) + double(ms) / 86400000.0;
}

// One stat per entry, beneath the open folder: a scan of a large tree costs little more than
// reading its folders. An entry gone between the listing and its stat was never a source file.
QList<TDirEntry> ListFolder(const QString& folder, const QString& pattern, bool includeHidden,
                            TListTrouble* trouble) {
    QList<TDirEntry> entries;
    const auto unreadable = [trouble](const QString& name, int error) {
        if (trouble)
            trouble->Unreadable.append({name, error});
    };
    const int opened = OpenHostPath(folder, O_RDONLY | O_DIRECTORY);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opened < 0 ? nullptr : ::fdopendir(opened), ::closedir);
    if (!dir) {
        unreadable(QString(), errno);
        if (opened >= 0)
            ::close(opened);
        return entries;
    }
    const int folderFd = ::dirfd(dir.get());
    const uid_t user = ::geteuid();
    for (;;) {
        errno = 0;
        const struct dirent* found = ::readdir(dir.get());
        if (!found) {
            if (errno != 0)
                unreadable(QString(), errno);
            break;
        }
        const char* raw = found->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0 || (raw[0] == '.' && !includeHidden))
            continue;
        const QString name = DecodedName(raw);
        if (name.isNull()) {
            const QString escaped = EscapedName(QByteArray(raw));
            if (trouble && MatchesNamePattern(escaped, pattern))
                trouble->NotUtf8 << escaped;
            continue;
        }
        if (!MatchesNamePattern(name, pattern))
            continue;
        struct stat info {};
        if (::fstatat(folderFd, raw, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                unreadable(name, errno);
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            if (::fstatat(folderFd, raw, &info, 0) != 0) {
                if (errno != ENOENT && errno != ELOOP)
                    unreadable(name, errno);
                continue;
            }
            if (S_ISDIR(info.st_mode))
                continue;
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
            continue;
        // Asked with the rights the copy will open it with. The owner's bits alone decide for the
        // owner, ACLs or not: most files need no question.
        const bool ownerMayRead = info.st_uid == user && (info.st_mode & S_IRUSR) != 0;
        if (trouble && S_ISREG(info.st_mode) && !ownerMayRead &&
            ::faccessat(folderFd, raw, R_OK, AT_EACCESS) != 0) {
            unreadable(name, errno);
            continue;
        }
        TDirEntry entry;
        entry.Name = name;
        entry.IsDir = S_ISDIR(info.st_mode);
        if (!entry.IsDir) {
            entry.Size = info.st_size;
            entry.Time = DosFileTime(info.st_mtim.tv_sec);
        }
        entries << entry;
    }
    return entries;
}

void LoadFileRecList(TFileRecList& List, const QString& Path, const QString& FileName, bool Recurse) {
    if (Path.isEmpty())
        return;
    QString dir = Path;
    QString name = FileName;
    if (name.isEmpty()) {
        dir = HostDirOf(Path);
        name = HostNameOf(Path);
    }
    const QString folder = dir.isEmpty() ? QStringLiteral(".") : dir;
    for (const TDirEntry& entry : ListFolder(folder, name, true)) {
        if (entry.IsDir) {
            if (Recurse)
                LoadFileRecList(List, JoinHostPath(dir, entry.Name), name, Recurse);
            continue;
        }
        auto place = List.end();
        while (place != List.begin()) {
            const TFileRec& before = **(place - 1);
            if (QString::compare(before.FileDir, dir, Qt::CaseInsensitive) <= 0 &&
                QString::compare(before.FileName, entry.Name, Qt::CaseInsensitive) <= 0)
                break;
            --place;
        }
        List.insert(place, std::make_unique<TFileRec>(dir, entry.Name, entry.Size, entry.Time, QString()));
    }
}
