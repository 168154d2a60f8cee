#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "MountTable.h"

// The block device a mount comes from; 0 for file systems without one (network, memory,
// FUSE over an image file).
quint64 BlockDeviceOfMount(const TMountEntry& entry);

// The drive type code of a mounted file system.
quint16 ClassifyMount(const TMountEntry& entry);

// Devices and whole disks that carry the running system: the mounts of /, /boot, /usr, /var,
// /home, and swap.
struct TSystemDisks {
    QSet<quint64> Devices;
    QSet<QString> Disks;
    bool Holds(const TMountEntry& entry) const;
};
TSystemDisks FindSystemDisks(const QList<TMountEntry>& table, const QStringList& swapPaths);
