#include "FileScan.h"

#include <QDirIterator>
#include <QFileInfo>

#include "ProjectPaths.h"

namespace {
bool SameChar(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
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
    if (!HasWildcard(pattern))
        return name == pattern;
    if (MatchWildcard(name, pattern))
        return true;
    return pattern.endsWith(QStringLiteral(".*")) && MatchWildcard(name, QStringView(pattern).chopped(2));
}

TDateTime DosFileTime(const QDateTime& lastModified) {
    QDateTime local = lastModified.toLocalTime();
    const QTime t = local.time();
    local.setTime(QTime(t.hour(), t.minute(), t.second() / 2 * 2));
    return DateTimeFromQt(local);
}

QList<TDirEntry> ListFolder(const QString& folder, const QString& pattern, bool includeHidden) {
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (includeHidden)
        filters |= QDir::Hidden;
    QList<TDirEntry> entries;
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() && info.isDir())
            continue;
        if (!MatchesNamePattern(info.fileName(), pattern))
            continue;
        TDirEntry entry;
        entry.Name = info.fileName();
        entry.IsDir = info.isDir();
        if (!entry.IsDir) {
            entry.Size = info.size();
            entry.Time = DosFileTime(info.lastModified());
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
