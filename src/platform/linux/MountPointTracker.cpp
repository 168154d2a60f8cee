#include "MountPointTracker.h"

namespace {

// Mount points of the first map that the second does not hold under the same key, each once.
QStringList Missing(const QMap<QString, QStringList>& from, const QMap<QString, QStringList>& in) {
    QStringList points;
    for (auto it = from.cbegin(); it != from.cend(); ++it)
        for (const QString& point : it.value())
            if (!in.value(it.key()).contains(point) && !points.contains(point))
                points.append(point);
    return points;
}

} // namespace

TMountPointTracker::TChange TMountPointTracker::Set(const QString& key, const QStringList& mountPoints) {
    QMap<QString, QStringList> next = FMountPoints;
    if (mountPoints.isEmpty())
        next.remove(key);
    else
        next[key] = mountPoints;
    return Reset(next);
}

TMountPointTracker::TChange TMountPointTracker::Reset(const QMap<QString, QStringList>& all) {
    // A mount point that changed hands went and came again: another volume sits there now.
    TChange change{Missing(all, FMountPoints), Missing(FMountPoints, all)};
    FMountPoints = all;
    return change;
}
