#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// What a device or image file holds, read from its own superblock.
struct TFileSystemFacts {
    QString Type;    // "vfat", "exfat", "ntfs", "ext4", ...
    QString Version; // "FAT12", "FAT16", "FAT32" for FAT; otherwise the file system's own
    QString Label;
    QString Uuid;
    qint64 ClusterSize = 0; // from the boot sector of FAT, exFAT and NTFS; 0 for others
};

// Probes a device node or image file; nullopt when it cannot be read or holds no file system.
// Reading a device needs read access to it, which a desktop user usually lacks.
std::optional<TFileSystemFacts> ProbeFileSystem(const QString& path);

// The allocation unit a FAT, exFAT or NTFS boot sector records; 0 for anything else.
qint64 BootSectorClusterSize(const QByteArray& sector);

// The file system's name as the operator knows it: "FAT" or "FAT32" by the FAT size, "exFAT",
// "NTFS"; other types keep their own name.
QString FileSystemDisplayName(const QString& type, const QString& version);

// The 32-bit volume serial number carried in a file system UUID: both halves of "1234-ABCD"
// (FAT, exFAT), the low 32 bits of a 64-bit NTFS serial; 0 for other forms.
quint32 VolumeSerialFromUuid(const QString& uuid);
