#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of the kernel's mount table (/proc/self/mountinfo).
struct TMountEntry {
    quint64 Device = 0; // major:minor as the kernel reports it for this mount
    QString Root;       // the folder of the file system that is mounted; "/" for a whole volume
    QString MountPoint;
    QString FsType; // "vfat", "exfat", "fuseblk", "ext4", "nfs4", ...
    QString Source; // device node, image file or share
};

// Parses the mount table text; lines that do not fit the format are skipped.
QList<TMountEntry> ParseMountInfo(const QByteArray& text);
// The mount table of this process, in mount order.
QList<TMountEntry> ReadMountTable();
// The mount whose point holds the canonical path: the longest mount point above it, the latest
// mount where one point was mounted over; nullptr when none.
const TMountEntry* FindMount(const QList<TMountEntry>& table, const QString& canonicalPath);
// Swap partitions and swap files in use, from /proc/swaps.
QStringList ReadSwapPaths();
