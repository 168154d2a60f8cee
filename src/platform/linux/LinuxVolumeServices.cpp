/*
 * Answers volume queries for a path by making it canonical and finding its mount through
 * ReadMountTable and FindMount. Where a block device lies beneath the mount, it also reads the
 * device's udev facts, the file system superblock or UDisks2. Nothing is cached: each call reads
 * the table and the devices again. Each UDisks2 proxy is made for one call and dropped, unless
 * OpenVolume hands it to a TLinuxVolumeHandle. For a path on no mount or on no block device, most
 * queries return nullopt, empty structs or an errno value; OpenVolume throws EOSError instead.
 */
#include "LinuxVolumeServices.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "BlockDevice.h"
#include "FileSystemProbe.h"
#include "LinuxVolumeHandle.h"
#include "LoopImage.h"
#include "MountTable.h"
#include "OSError.h"
#include "UDisks2.h"
#include "VolumeFacts.h"

namespace {

// FAT12 and FAT16 hold fewer clusters than this; FAT32 holds more.
constexpr qint64 MinFat32Clusters = 65525;

// IsMountPoint is true only when the canonical path equals the entry's mount point, not when the
// path merely lies under it.
struct TLocatedMount {
    TMountEntry Entry;
    bool IsMountPoint = false;
};

std::optional<TLocatedMount> LocateMount(const QString& path) {
    // canonicalFilePath resolves symlinks and returns empty for a path that does not exist, so a
    // missing path yields nullopt.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const QList<TMountEntry> table = ReadMountTable();
    const TMountEntry* entry = FindMount(table, canonical);
    if (!entry)
        return std::nullopt;
    return TLocatedMount{*entry, canonical == entry->MountPoint};
}

// The block device the path's volume is mounted from; none for a volume without one.
std::optional<TBlockDeviceFacts> BlockDeviceOfPath(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    // A result of 0 from BlockDeviceOfMount is treated as no block device, the same as an absent
    // mount.
    const quint64 device = located ? BlockDeviceOfMount(located->Entry) : 0;
    return device ? ReadBlockDevice(device) : std::nullopt;
}

TMountedVolume VolumeOf(const TMountEntry& entry) {
    // The last field is true only when the mount shows its file system from the root, rather than
    // a bind-mounted subdirectory.
    return {entry.MountPoint, entry.Source, entry.Device, entry.Root == u'/'};
}

// File system facts: the udev database first, then the superblock where it can be read.
TFileSystemFacts FileSystemOf(const TMountEntry& entry) {
    // Facts from ReadBlockDevice are used only when they name a type; the cluster size is left at
    // 0.
    if (const quint64 device = BlockDeviceOfMount(entry)) {
        const std::optional<TBlockDeviceFacts> block = ReadBlockDevice(device);
        if (block && !block->FsType.isEmpty())
            return {block->FsType, block->FsVersion, block->FsLabel, block->FsUuid, 0};
    }
    // Only a source that is an absolute path can be probed. Any other source falls through to the
    // table's own type, with no version, label or UUID.
    if (entry.Source.startsWith(u'/'))
        if (std::optional<TFileSystemFacts> probed = ProbeFileSystem(entry.Source))
            return *probed;
    return {entry.FsType, {}, {}, {}, 0};
}

// Without a recorded version, the FAT size follows from the number of clusters.
QString FatVersionFromClusters(const QString& mountPoint) {
    struct statvfs info {};
    if (statvfs(QFile::encodeName(mountPoint).constData(), &info) != 0)
        return {};
    // f_blocks is compared as the cluster count. For example, 70000 gives FAT32 and 65524 gives
    // FAT16. FAT12 is never returned, and a failed statvfs returns an empty version.
    return qint64(info.f_blocks) >= MinFat32Clusters ? QStringLiteral("FAT32") : QStringLiteral("FAT16");
}

qint64 BootSectorClusterSize(const TMountEntry& entry) {
    // Kernel drivers of FAT, exFAT and NTFS, and FUSE drivers of any file system.
    static const QSet<QString> bootSectorTypes = {"vfat",  "msdos",   "exfat", "ntfs",
                                                  "ntfs3", "fuseblk", "fuse"};
    // Other types, and sources that are not paths, give 0, so DiskFreeSpace falls back to the unit
    // from statvfs.
    if (!bootSectorTypes.contains(entry.FsType) || !entry.Source.startsWith(u'/'))
        return 0;
    const std::optional<TFileSystemFacts> facts = ProbeFileSystem(entry.Source);
    return facts ? facts->ClusterSize : 0;
}

} // namespace

TLinuxVolumeServices::TLinuxVolumeServices(bool offerLoopDevices) : FOfferLoopDevices(offerLoopDevices) {}

TLinuxVolumeServices::~TLinuxVolumeServices() = default;

// Every entry is listed in table order, including pseudo file systems and bind mounts.
QList<TMountedVolume> TLinuxVolumeServices::MountedVolumes() {
    QList<TMountedVolume> volumes;
    for (const TMountEntry& entry : ReadMountTable())
        volumes.append(VolumeOf(entry));
    return volumes;
}

std::optional<TPathLocation> TLinuxVolumeServices::Locate(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    if (!located)
        return std::nullopt;
    return TPathLocation{VolumeOf(located->Entry), located->IsMountPoint};
}

quint16 TLinuxVolumeServices::DriveType(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    if (!located)
        return dtNoRootDir;
    // A loop device counts as removable when loop devices are offered in general, or when this
    // process attached it. All other mounts are left to ClassifyMount.
    if (IsLoopDeviceNode(located->Entry.Source) &&
        (FOfferLoopDevices || IsAttachedImage(located->Entry.Source)))
        return dtRemovable;
    return ClassifyMount(located->Entry);
}

bool TLinuxVolumeServices::IsSystemVolume(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    if (!located)
        return false;
    // The system disks are worked out from the whole mount table and the swap paths on every call.
    return FindSystemDisks(ReadMountTable(), ReadSwapPaths()).Holds(located->Entry);
}

std::optional<TDiskFreeSpace> TLinuxVolumeServices::DiskFreeSpace(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    struct statvfs info {};
    if (!located || statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // f_frsize is preferred, and f_bsize is used when f_frsize is 0.
    const qint64 unit = info.f_frsize ? qint64(info.f_frsize) : qint64(info.f_bsize);
    // The boot sector records the allocation unit the volume was formatted with; statvfs gives
    // the unit its driver counts in, which a FUSE driver chooses freely.
    const qint64 recorded = BootSectorClusterSize(located->Entry);
    const qint64 cluster = recorded > 0 ? recorded : unit;
    if (cluster <= 0)
        return std::nullopt;
    // Counts are turned into clusters through bytes. For example, a unit of 4096, a recorded
    // cluster of 32768 and f_blocks of 1000000 give 1000000 * 4096 / 32768 = 125000 clusters.
    // Integer division drops any partial cluster.
    return TDiskFreeSpace{cluster, qint64(info.f_blocks) * unit / cluster,
                          qint64(info.f_bavail) * unit / cluster};
}

std::optional<TVolumeInformation> TLinuxVolumeServices::VolumeInformation(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    if (!located)
        return std::nullopt;
    TFileSystemFacts facts = FileSystemOf(located->Entry);
    // A FAT volume without a recorded version gets one from its cluster count; every other type
    // keeps what FileSystemOf found.
    if ((facts.Type == u"vfat" || facts.Type == u"msdos") && facts.Version.isEmpty())
        facts.Version = FatVersionFromClusters(located->Entry.MountPoint);
    return TVolumeInformation{facts.Label, VolumeSerialFromUuid(facts.Uuid),
                              FileSystemDisplayName(facts.Type, facts.Version), facts.Uuid};
}

TUSBDetails TLinuxVolumeServices::USBDetails(const QString& path) {
    const std::optional<TBlockDeviceFacts> block = BlockDeviceOfPath(path);
    if (!block)
        return {};
    // UDisks2's details are preferred when it knows the device node. Otherwise the USB model and
    // serial come from udev's facts.
    if (const std::unique_ptr<TUDisks2> udisks = UDisks2()) {
        const QString blockObject = udisks->BlockObject(block->DeviceNode);
        if (!blockObject.isEmpty())
            return udisks->USBDetails(udisks->DriveObject(blockObject));
    }
    return {block->USBModel, block->USBSerial};
}

TDriveSlot TLinuxVolumeServices::DriveSlot(const QString& path) {
    const std::optional<TBlockDeviceFacts> block = BlockDeviceOfPath(path);
    if (!block)
        return {};
    return {block->DeviceNode, block->PortPath, block->LoopBackingFile};
}

std::unique_ptr<IVolumeHandle> TLinuxVolumeServices::OpenVolume(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    if (!located)
        throw EOSError(ENOENT, path + QStringLiteral(": ") + SysErrorMessage(ENOENT));
    const quint64 device = BlockDeviceOfMount(located->Entry);
    const std::optional<TBlockDeviceFacts> block = device ? ReadBlockDevice(device) : std::nullopt;
    if (!block)
        throw EOSError(ENOTBLK,
                       QStringLiteral("%1 is not on a drive: %2").arg(path, SysErrorMessage(ENOTBLK)));
    // The proxy that resolved the block object is moved into the handle, so the handle and this
    // lookup use the same UDisks2 instance.
    std::unique_ptr<TUDisks2> udisks = UDisks2();
    const QString blockObject = udisks ? udisks->BlockObject(block->DeviceNode) : QString();
    return std::make_unique<TLinuxVolumeHandle>(device, block->DeviceNode, block->DiskNode, std::move(udisks),
                                                blockObject);
}

int TLinuxVolumeServices::SetVolumeLabel(const QString& path, const QString& label) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    // Only the mount point of a whole volume can be relabelled. Errors come back as errno codes,
    // never as exceptions, so SetLabel's EOSError is turned into its code below.
    if (!located || !located->IsMountPoint || located->Entry.Root != u'/')
        return EINVAL;
    const quint64 device = BlockDeviceOfMount(located->Entry);
    const std::optional<TBlockDeviceFacts> block = device ? ReadBlockDevice(device) : std::nullopt;
    if (!block)
        return ENOTBLK;
    const std::unique_ptr<TUDisks2> udisks = UDisks2();
    if (!udisks)
        return ENOTSUP;
    const QString blockObject = udisks->BlockObject(block->DeviceNode);
    if (blockObject.isEmpty())
        return ENODEV;
    try {
        udisks->SetLabel(blockObject, label);
    } catch (const EOSError& e) {
        return e.Code();
    }
    return 0;
}

TMediumAccess TLinuxVolumeServices::DropMediumCaches(const QString& path) {
    const std::optional<TLocatedMount> located = LocateMount(path);
    if (!located)
        return {path + QStringLiteral(" is on no mounted volume"), ENOENT};
    const quint64 device = BlockDeviceOfMount(located->Entry);
    const std::optional<TBlockDeviceFacts> block = device ? ReadBlockDevice(device) : std::nullopt;
    // Having no block device is not an error: the code is 0 and the text says only file pages
    // apply.
    if (!block)
        return {QStringLiteral("file pages only, ") + located->Entry.MountPoint +
                    QStringLiteral(" is on no block device"),
                0};
    // The system's own disks are read by the kernel's file systems, which keep no copy of file
    // content in the device's buffers; emptying those would only slow the machine.
    if (FindSystemDisks(ReadMountTable(), ReadSwapPaths()).Holds(located->Entry))
        return {QStringLiteral("file pages only, ") + block->DeviceNode +
                    QStringLiteral(" carries the system"),
                0};
    const QString way =
        QStringLiteral("buffers of ") + block->DeviceNode + QStringLiteral(" written out and dropped");
    // BLKFLSBUF writes out and drops the device's buffer cache, and usually needs administrator
    // rights. A failure to open or to flush is returned as a code alongside the text, never
    // thrown.
    const int fd = ::open(QFile::encodeName(block->DeviceNode).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {way, errno};
    // errno is taken before close can change it.
    const int error = ::ioctl(fd, BLKFLSBUF, 0) == 0 ? 0 : errno;
    ::close(fd);
    return {way, error};
}

std::unique_ptr<TUDisks2> TLinuxVolumeServices::UDisks2() {
    auto udisks = std::make_unique<TUDisks2>();
    // When the service is not available, the proxy is dropped and null is returned.
    return udisks->Available() ? std::move(udisks) : nullptr;
}
