#pragma once

#include <list>
#include <mutex>

#include <QList>
#include <QSet>
#include <QStringList>

#include "IVolumeServices.h"

// One volume of the fake host and how it behaves when ejected.
struct TFakeVolume {
    TMountedVolume Mount;
    quint16 DriveType = dtRemovable;
    bool System = false;
    std::optional<TDiskFreeSpace> FreeSpace;
    std::optional<TVolumeInformation> Information;
    TUSBDetails USB;
    TDriveSlot Slot;
    int BusyLocks = 0;      // lock attempts that fail before one succeeds; -1: every attempt fails
    int OpenError = 0;      // errno raised by OpenVolume, 0 for none
    int DismountError = 0;  // errno raised by Dismount
    int EjectError = 0;     // errno raised by EjectMedia
    int LabelError = 0;     // errno returned by SetVolumeLabel
    int CacheDropError = 0; // errno DropMediumCaches reports
};

// Volume services over an in-memory host: mounted volumes and folders that exist. A path lives
// on the volume with the longest mount point above it. Records every volume operation in Calls.
// Jobs ask from their own threads while a test changes the host on the main thread, as the real
// host may: every call holds the lock.
class TFakeVolumeServices : public IVolumeServices {
public:
    // Mounts a volume; a later mount at the same point hides the earlier one.
    TFakeVolume& Mount(const TFakeVolume& volume);
    // The mount point stays behind as a folder of the volume below it.
    void Unmount(const QString& mountPoint);
    void AddFolder(const QString& path);
    // Forgets every volume, folder and call.
    void Clear();
    // The machine's own disk at "/": fixed, ext4, carrying the system.
    TFakeVolume& MountSystemDisk();

    QStringList Calls;

    QList<TMountedVolume> MountedVolumes() override;
    std::optional<TPathLocation> Locate(const QString& path) override;
    quint16 DriveType(const QString& path) override;
    bool IsSystemVolume(const QString& path) override;
    std::optional<TDiskFreeSpace> DiskFreeSpace(const QString& path) override;
    std::optional<TVolumeInformation> VolumeInformation(const QString& path) override;
    TUSBDetails USBDetails(const QString& path) override;
    TDriveSlot DriveSlot(const QString& path) override;
    std::unique_ptr<IVolumeHandle> OpenVolume(const QString& path) override;
    int SetVolumeLabel(const QString& path, const QString& label) override;
    TMediumAccess DropMediumCaches(const QString& path) override;

private:
    TFakeVolume* VolumeOf(const QString& path);

    std::recursive_mutex FLock;
    std::list<TFakeVolume> FVolumes; // stable addresses for the references Mount hands out
    QSet<QString> FFolders;
};
