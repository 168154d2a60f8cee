/*
 * Merges the paths of one add or drop into specs. Each path is split into folder, name and
 * extension, and each part is reduced across the queue to its common start plus "*". The result
 * replaces the queue only when its folder has no wildcard and that folder holds exactly as many
 * files as were queued. TFileSpecQueue keeps its paths sorted and unique, letter case aside, by
 * binary search.
 */
#include "FileSpecMerge.h"

#include <algorithm>

#include <QDir>

#include "FileScan.h"

namespace {

struct TPathParts {
    QString Folder;
    QString Name;
    QString Ext;
};

// "/m/a.mp3" gives "/m/", "a" and ".mp3". With no slash the folder is empty, and ".x" gives an
// empty name.
TPathParts SplitPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    TPathParts parts;
    parts.Folder = path.left(slash + 1);
    const QString file = path.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    parts.Name = dot < 0 ? file : file.left(dot);
    parts.Ext = dot < 0 ? QString() : file.mid(dot);
    return parts;
}

int CountMatchingFiles(const QString& folder, const QString& pattern) {
    const QList<TDirEntry> entries = ListFolder(folder, pattern, true);
    return int(std::count_if(entries.begin(), entries.end(), [](const TDirEntry& e) { return !e.IsDir; }));
}

} // namespace

QString CommonWildcard(const QString& a, const QString& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return a;
    qsizetype n = 0;
    const qsizetype shorter = std::min(a.size(), b.size());
    while (n < shorter &&
           QStringView(a).mid(n, 1).compare(QStringView(b).mid(n, 1), Qt::CaseInsensitive) == 0)
        ++n;
    // "track01" and "track02" give "track0*".
    return a.left(n) + u'*';
}

QStringList MergeFileSpecQueue(const QStringList& queue, const QString& projectDir) {
    if (queue.size() < 2)
        return queue;
    TPathParts merged = SplitPath(queue.first());
    for (qsizetype i = 1; i < queue.size(); ++i) {
        const TPathParts next = SplitPath(queue[i]);
        merged.Folder = CommonWildcard(merged.Folder, next.Folder);
        merged.Name = CommonWildcard(merged.Name, next.Name);
        merged.Ext = CommonWildcard(merged.Ext, next.Ext);
    }
    if (!merged.Folder.contains(u'*')) {
        const QString folder = QDir::isAbsolutePath(merged.Folder) || projectDir.isEmpty()
                                   ? merged.Folder
                                   : QDir(projectDir).filePath(merged.Folder);
        // Picking a1 and a2 where a3 also exists counts 3 against 2, so the queue stays as it was.
        if (CountMatchingFiles(folder, merged.Name + merged.Ext) == queue.size())
            return {merged.Folder + merged.Name + merged.Ext};
    }
    return queue;
}

void TFileSpecQueue::Add(const QString& path) {
    const auto at =
        std::lower_bound(FPaths.begin(), FPaths.end(), path, [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    // A duplicate, letter case aside, is dropped, and the first spelling stays.
    if (at != FPaths.end() && at->compare(path, Qt::CaseInsensitive) == 0)
        return;
    FPaths.insert(at, path);
}
