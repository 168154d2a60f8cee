#pragma once

#include <QMap>
#include <QStringList>

// The mount points of removable volumes seen so far, each under the key of what it belongs to
// (a UDisks2 object, a device). Turns every new sighting into the mount points that arrived and
// those that went; a mount point taken over by another key did both. Main thread only.
class TMountPointTracker {
public:
    struct TChange {
        QStringList Arrived;
        QStringList Removed;
    };

    // The mount points of one key now; an empty list forgets the key.
    TChange Set(const QString& key, const QStringList& mountPoints);
    // Every key's mount points now; keys not named are gone.
    TChange Reset(const QMap<QString, QStringList>& all);

private:
    QMap<QString, QStringList> FMountPoints;
};
