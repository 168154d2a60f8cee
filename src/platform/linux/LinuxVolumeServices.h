#pragma once

#include <memory>

#include "IVolumeServices.h"

class TUDisks2;

// The volume services of a Linux desktop: volumes from the kernel's mount table and statvfs,
// drive facts from udev and the file systems' own superblocks, unmount and eject through
// UDisks2 (directly through the kernel where UDisks2 does not run). Stateless; each query reads
// the system afresh, so one instance serves every thread.
class TLinuxVolumeServices : public IVolumeServices {
public:
    // offerLoopDevices: loop devices (image files attached to the system) count as removable;
    // those of the images this process attached always do.
    explicit TLinuxVolumeServices(bool offerLoopDevices = false);
    ~TLinuxVolumeServices() override;

    QList<TMountedVolume> MountedVolumes() override;
    std::optional<TPathLocation> Locate(const QString& path) override;
    quint16 DriveType(const QString& path) override;
    bool IsSystemVolume(const QString& path) override;
    std::optional<TDiskFreeSpace> DiskFreeSpace(const QString& path) override;
    std::optional<TVolumeInformation> VolumeInformation(const QString& path) override;
    TUSBDetails USBDetails(const QString& path) override;
    TDriveSlot DriveSlot(const QString& path) override;
    std::unique_ptr<IVolumeHandle> OpenVolume(const QString& path) override;
    // Through UDisks2 only: no label ever reaches a command line.
    int SetVolumeLabel(const QString& path, const QString& label) override;
    TMediumAccess DropMediumCaches(const QString& path) override;

private:
    bool FOfferLoopDevices;
    // Null where UDisks2 is not running.
    std::unique_ptr<TUDisks2> UDisks2();
};
