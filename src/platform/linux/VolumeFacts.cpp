/*
 * Sorts mounted file systems into drive types and finds the devices and disks that carry the
 * running system. ClassifyMount and TSystemDisks::Holds both resolve an entry to a block device
 * through BlockDeviceOfMount, which prefers the "/dev/" source and falls back to the entry's own
 * device number. BackingDisks then widens a device to the whole disks under it, so a mount on
 * another partition of a system disk still counts as the system's.
 */
#include "VolumeFacts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QFile>
#include <QFileInfo>

#include "BlockDevice.h"
#include "IVolumeServices.h"

namespace {

// Type names are matched exactly, so a FUSE type must appear with its full "fuse." name; an
// unlisted one falls through to the block-device test.
const QSet<QString> RemoteTypes = {
    "nfs",  "nfs4",      "cifs",  "smb3",       "smbfs",       "ncpfs",     "afs",         "9p",
    "ceph", "glusterfs", "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.curlftpfs"};

const QSet<QString> MemoryTypes = {"tmpfs", "ramfs"};

const QSet<QString> DiscTypes = {"iso9660", "udf"};

// Kernel interfaces that hold no files of the operator.
const QSet<QString> PseudoTypes = {
    "proc",        "sysfs",     "devtmpfs", "devpts",     "cgroup", "cgroup2",  "securityfs",
    "debugfs",     "tracefs",   "mqueue",   "pstore",     "bpf",    "configfs", "fusectl",
    "binfmt_misc", "hugetlbfs", "autofs",   "rpc_pipefs", "nsfs",   "efivarfs", "selinuxfs"};

const char* const SystemMountPoints[] = {"/", "/boot", "/usr", "/var", "/home"};

// The st_dev of the file, which for a swap file is the file system holding it; 0 when stat fails.
quint64 DeviceOfFile(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}

} // namespace

quint64 BlockDeviceOfMount(const TMountEntry& entry) {
    if (entry.Source.startsWith(QStringLiteral("/dev/"))) {
        if (const quint64 device = BlockDeviceNumber(entry.Source))
            return device;
    }
    // Major 0 is the kernel's number for file systems without a device; any other number counts
    // only if sysfs lists it as a block device.
    if (major(entry.Device) != 0 &&
        QFileInfo::exists(
            QStringLiteral("/sys/dev/block/%1:%2").arg(major(entry.Device)).arg(minor(entry.Device))))
        return entry.Device;
    return 0;
}

quint16 ClassifyMount(const TMountEntry& entry) {
    if (RemoteTypes.contains(entry.FsType))
        return dtRemote;
    if (MemoryTypes.contains(entry.FsType))
        return dtRAMDisk;
    if (PseudoTypes.contains(entry.FsType))
        return dtUnknown;
    // Tested after the other type lists, so a disc image mounted with a disc type is a CD-ROM even
    // without a "/dev/sr" source.
    if (DiscTypes.contains(entry.FsType) || entry.Source.startsWith(QStringLiteral("/dev/sr")))
        return dtCDROM;
    if (const quint64 device = BlockDeviceOfMount(entry)) {
        const std::optional<TBlockDeviceFacts> facts = ReadBlockDevice(device);
        // Unreadable facts count as fixed, like mounts with no block device at all.
        return facts && facts->Removable ? dtRemovable : dtFixed;
    }
    return dtFixed;
}

bool TSystemDisks::Holds(const TMountEntry& entry) const {
    if (Devices.contains(entry.Device))
        return true;
    // Besides the entry's own number, the block device it resolves to or any whole disk under that
    // device also holds it, so a data partition on the system disk is held too.
    const quint64 device = BlockDeviceOfMount(entry);
    return device != 0 && (Devices.contains(device) || BackingDisks(device).intersects(Disks));
}

TSystemDisks FindSystemDisks(const QList<TMountEntry>& table, const QStringList& swapPaths) {
    TSystemDisks system;
    const auto addMount = [&](const TMountEntry* entry) {
        if (!entry)
            return;
        system.Devices.insert(entry->Device);
        if (const quint64 device = BlockDeviceOfMount(*entry)) {
            system.Devices.insert(device);
            system.Disks.unite(BackingDisks(device));
        }
    };
    for (const char* mountPoint : SystemMountPoints)
        addMount(FindMount(table, QString::fromUtf8(mountPoint)));
    // A swap partition adds its device and its disks; a swap file adds the device of its file
    // system and the mount found for its canonical path.
    for (const QString& swap : swapPaths) {
        if (const quint64 device = BlockDeviceNumber(swap)) {
            system.Devices.insert(device);
            system.Disks.unite(BackingDisks(device));
        } else {
            system.Devices.insert(DeviceOfFile(swap));
            addMount(FindMount(table, QFileInfo(swap).canonicalFilePath()));
        }
    }
    return system;
}
