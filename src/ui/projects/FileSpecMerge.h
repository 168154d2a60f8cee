#pragma once

#include <QString>
#include <QStringList>

// Turning the paths of one add or drop into file specs: a selection of files from one folder
// that is exactly what a wildcard names becomes that one wildcard spec. GUI thread (it lists a
// folder), no widgets.

// a when a and b are equal regardless of letter case; otherwise their longest common beginning
// (letter case aside, taken from a) followed by "*", or "*" alone when they differ at once.
QString CommonWildcard(const QString& a, const QString& b);

// The specs for the queued host paths, in queue order. The queue is sorted regardless of letter
// case; relative folders are taken from projectDir.
QStringList MergeFileSpecQueue(const QStringList& queue, const QString& projectDir);

// The queue of one add or drop: paths kept sorted regardless of letter case, each once.
class TFileSpecQueue {
public:
    void Add(const QString& path);
    const QStringList& Paths() const { return FPaths; }
    bool IsEmpty() const { return FPaths.isEmpty(); }
    void Clear() { FPaths.clear(); }

private:
    QStringList FPaths;
};
