#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <QtGlobal>

// Drive type codes, stored in 16 bits by the destination rows.
constexpr quint16 dtUnknown = 0;
constexpr quint16 dtNoRootDir = 1;
constexpr quint16 dtRemovable = 2;
constexpr quint16 dtFixed = 3;
constexpr quint16 dtRemote = 4;
constexpr quint16 dtCDROM = 5;
constexpr quint16 dtRAMDisk = 6;

// One mounted volume.
struct TMountedVolume {
    QString MountPoint;      // host path without a trailing separator; "/" for the root
    QString Source;          // what is mounted there: a device node, an image file or a remote share
    quint64 Device = 0;      // device number of the mounted file system
    bool WholeVolume = true; // false when only a folder of a volume is mounted here (bind mount)
};

// Where a path lives: its volume, and whether the path is that volume's mount point itself.
struct TPathLocation {
    TMountedVolume Volume;
    bool IsMountPoint = false;
};

struct TDiskFreeSpace {
    qint64 BytesPerCluster = 0;
    qint64 TotalClusters = 0;
    qint64 FreeClusters = 0; // clusters the user may still write
};

struct TVolumeInformation {
    QString Label;
    quint32 Serial = 0;
    QString FileSystem; // as the operator knows it: "FAT", "FAT32", "exFAT", "NTFS", ...
    QString Uuid;       // the file system's own identifier; empty when it has none
};

struct TUSBDetails {
    QString Model;
    QString Serial;
};

// Where the drive holding a volume sits, for naming it by its place rather than its contents.
struct TDriveSlot {
    QString DeviceNode; // the volume's device, such as "/dev/sdb1"; empty for a folder
    QString PortPath;   // the host's stable path of the port or card slot the drive is plugged into
    QString ImageFile;  // the image file an attached image (loop device) stands for
};

// How a verify reaches the medium of a volume rather than what the host cached of it.
struct TMediumAccess {
    QString Way;   // what was done, for the device log
    int Error = 0; // errno when the caches above the medium could not be dropped; 0 when they were
};

// An opened volume, released when destroyed. Used on the main thread by the eject operation.
class IVolumeHandle {
public:
    virtual ~IVolumeHandle() = default;
    // One attempt to take the volume for exclusive use; false while it is in use.
    virtual bool Lock() = 0;
    // Takes the file system off the volume; raises EOSError on failure.
    virtual void Dismount() = 0;
    // Ejects the medium or powers the drive off; raises EOSError on failure.
    virtual void EjectMedia() = 0;
};

// The host's volume services: the only place where destination operations reach the operating
// system. Paths are host paths. Every query is stateless and may be called from the main thread
// or a worker; OpenVolume is used on the main thread only. Implemented per host in
// src/platform and by a fake for tests.
class IVolumeServices {
public:
    virtual ~IVolumeServices() = default;

    // Every mounted volume, in mount order.
    virtual QList<TMountedVolume> MountedVolumes() = 0;
    // The volume an existing path lives on; nullopt when the path does not exist.
    virtual std::optional<TPathLocation> Locate(const QString& path) = 0;
    // The drive type code of the volume a path lives on; dtNoRootDir when the path does not exist.
    virtual quint16 DriveType(const QString& path) = 0;
    // True when the path's volume (or the disk that holds it) carries the running system: the
    // root, /boot, /usr, /var, /home or swap.
    virtual bool IsSystemVolume(const QString& path) = 0;
    virtual std::optional<TDiskFreeSpace> DiskFreeSpace(const QString& path) = 0;
    virtual std::optional<TVolumeInformation> VolumeInformation(const QString& path) = 0;
    // Model and serial of the USB drive holding the path's volume; empty texts when unknown.
    virtual TUSBDetails USBDetails(const QString& path) = 0;
    // Where the drive holding the path's volume sits; empty texts where unknown.
    virtual TDriveSlot DriveSlot(const QString& path) = 0;
    // Opens the path's volume for the eject steps; raises EOSError when the system refuses.
    virtual std::unique_ptr<IVolumeHandle> OpenVolume(const QString& path) = 0;
    // Writes the label of the volume mounted at the path; 0 or the errno of the failure.
    virtual int SetVolumeLabel(const QString& path, const QString& label) = 0;
    // Writes out and drops what the host caches between the path's file system and its medium
    // (a block device's buffers, which a file system driver outside the kernel reads through),
    // so that what is read next comes from the medium. The pages of files are the reader's to
    // drop, file by file. Called from workers.
    virtual TMediumAccess DropMediumCaches(const QString& path) = 0;
};
