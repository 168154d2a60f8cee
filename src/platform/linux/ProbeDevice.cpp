/*
 * Decides whether a path may be probed, then opens it for raw reads and writes. ProbeTarget
 * accepts two kinds of target and throws EOSError with the reason for anything else. One is a
 * regular image file that no loop device reads and no mount uses. The other is a block device that
 * sysfs shows as a removable drive, or as a loop device with a backing file, with no system disk,
 * mount, swap or holder on it; DriveOf first moves it to its whole drive. The Open methods of
 * TLinuxProbeDevices run that check, then open the target directly or, when permission is refused,
 * through a descriptor from UDisks2. TLinuxProbeDevice owns the descriptor and keeps the size read
 * at opening.
 */
#include "ProbeDevice.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BlockDevice.h"
#include "MountTable.h"
#include "OSError.h"
#include "UDisks2.h"
#include "VolumeFacts.h"

namespace {

// Resolves the /sys/dev/block/MAJOR:MINOR link to its real folder, such as 8:1 giving
// .../block/sda/sda1; canonicalFilePath yields an empty string when the link does not exist, which
// BlockTarget takes as an unknown device.
QString SysfsDir(quint64 device) {
    return QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device)))
        .canonicalFilePath();
}

// Sysfs values end in a newline, which trimmed removes; an absent or unreadable file gives an
// empty string, so a caller cannot tell it from an empty value.
QString ReadSysfs(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

[[noreturn]] void Refuse(int code, const QString& text) {
    throw EOSError(code, text);
}

// An image file may not be written while the system reads it as a drive or a file system.
void CheckImageFree(const QString& image) {
    // Loop backing files and mount sources are compared with the canonical path, so a relative
    // path or a symlink to the image still matches.
    const QString canonical = QFileInfo(image).canonicalFilePath();
    for (const QFileInfo& loop : QDir(QStringLiteral("/sys/block")).entryInfoList({"loop*"}, QDir::Dirs))
        if (ReadSysfs(loop.filePath() + QStringLiteral("/loop/backing_file")) == canonical)
            Refuse(EBUSY, QStringLiteral("%1 is attached as /dev/%2").arg(image, loop.fileName()));
    for (const TMountEntry& entry : ReadMountTable())
        if (entry.Source == canonical)
            Refuse(EBUSY, QStringLiteral("%1 is mounted at %2").arg(image, entry.MountPoint));
}

// Whether anything of the system, a mount, swap or another device stands on the disk.
void CheckDriveFree(const QString& node, const QString& disk, const QString& sysfs) {
    const QList<TMountEntry> table = ReadMountTable();
    const QStringList swaps = ReadSwapPaths();
    // A system disk is refused with EPERM; the checks below give EBUSY.
    if (FindSystemDisks(table, swaps).Disks.contains(disk))
        Refuse(EPERM, QStringLiteral("%1 carries the running system").arg(node));
    // A mount or swap refuses the disk when BackingDisks traces its device down to this disk, so a
    // volume on a partition of it counts too.
    for (const TMountEntry& entry : table)
        if (const quint64 device = BlockDeviceOfMount(entry); device && BackingDisks(device).contains(disk))
            Refuse(EBUSY, QStringLiteral("%1 has a volume mounted at %2; unmount it first")
                              .arg(node, entry.MountPoint));
    for (const QString& swap : swaps)
        if (const quint64 device = BlockDeviceNumber(swap); device && BackingDisks(device).contains(disk))
            Refuse(EBUSY, QStringLiteral("%1 holds the swap space %2").arg(node, swap));
    // Holders are the sysfs entries of devices built on top of a disk or partition; the disk's own
    // holders folder and each partition's count, the partitions of sda (sda1, sda2) being matched
    // by the pattern "sda*".
    QStringList holders =
        QDir(sysfs + QStringLiteral("/holders")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& part : QDir(sysfs).entryInfoList({disk + u'*'}, QDir::Dirs))
        holders +=
            QDir(part.filePath() + QStringLiteral("/holders")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (!holders.isEmpty())
        Refuse(EBUSY, QStringLiteral("%1 is in use by %2").arg(node, holders.join(QStringLiteral(", "))));
}

// Returns the whole-drive node. For /dev/sda1, whose sysfs folder .../block/sda/sda1 has a
// partition file, the drive is /dev/sda: Exactly refuses, DriveOf moves sysfs up to the parent
// folder. A loop device passes once it has a backing file; any other drive must be reported
// removable. The free-drive checks then run on the whole disk.
QString BlockTarget(const QString& path, quint64 device, TProbeScope scope) {
    QString sysfs = SysfsDir(device);
    if (sysfs.isEmpty())
        Refuse(ENODEV, QStringLiteral("%1 is not a drive the system knows").arg(path));
    if (QFileInfo::exists(sysfs + QStringLiteral("/partition"))) {
        const QString drive = QStringLiteral("/dev/") + QFileInfo(QFileInfo(sysfs).path()).fileName();
        if (scope == TProbeScope::Exactly)
            Refuse(EINVAL,
                   QStringLiteral("%1 is a partition; the probe takes the whole drive %2").arg(path, drive));
        sysfs = QFileInfo(sysfs).path();
    }
    const QString disk = QFileInfo(sysfs).fileName();
    const QString node = QStringLiteral("/dev/") + disk;
    if (QFileInfo::exists(sysfs + QStringLiteral("/loop"))) {
        if (ReadSysfs(sysfs + QStringLiteral("/loop/backing_file")).isEmpty())
            Refuse(ENXIO, QStringLiteral("%1 has no image file attached").arg(node));
    } else {
        const std::optional<TBlockDeviceFacts> facts = ReadBlockDevice(BlockDeviceNumber(node));
        if (!facts || !facts->Removable)
            Refuse(EPERM, QStringLiteral("%1 is not a removable drive").arg(node));
    }
    CheckDriveFree(node, disk, sysfs);
    return node;
}

} // namespace

// Opens read-write and close-on-exec, trying O_DIRECT first. A regular file whose file system
// rejects O_DIRECT with EINVAL is reopened with O_DSYNC and FDirect cleared; a block device gets
// no such fallback. Failures are thrown with errno.
TLinuxProbeDevice::TLinuxProbeDevice(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        throw EOSError(errno, path + QStringLiteral(": ") + SysErrorMessage(errno));
    FBlockDevice = S_ISBLK(info.st_mode);
    // Exclusive: the kernel refuses a block device that is mounted or claimed meanwhile.
    const int flags = O_RDWR | O_CLOEXEC | (FBlockDevice ? O_EXCL : 0);
    FFd = ::open(name.constData(), flags | O_DIRECT);
    if (FFd < 0 && errno == EINVAL && !FBlockDevice) {
        FDirect = false;
        FFd = ::open(name.constData(), flags | O_DSYNC);
    }
    if (FFd < 0)
        throw EOSError(errno, path + QStringLiteral(": ") + SysErrorMessage(errno));
    if (FBlockDevice) {
        quint64 size = 0;
        // A block device's size comes from the kernel, since st_size of a device node does not
        // give it. The descriptor is closed here because the destructor does not run when a
        // constructor throws.
        if (::ioctl(FFd, BLKGETSIZE64, &size) != 0) {
            const int error = errno;
            ::close(FFd);
            throw EOSError(error, path + QStringLiteral(": ") + SysErrorMessage(error));
        }
        FSize = qint64(size);
    } else {
        FSize = qint64(info.st_size);
    }
}

// Takes over a descriptor opened elsewhere, counted as a block device with FDirect left true. On a
// failed size query it closes the descriptor before throwing, so the caller must not close it
// again.
TLinuxProbeDevice::TLinuxProbeDevice(const QString& path, int fd) : FFd(fd), FBlockDevice(true) {
    quint64 size = 0;
    if (::ioctl(FFd, BLKGETSIZE64, &size) != 0) {
        const int error = errno;
        ::close(FFd);
        throw EOSError(error, path + QStringLiteral(": ") + SysErrorMessage(error));
    }
    FSize = qint64(size);
}

TLinuxProbeDevice::~TLinuxProbeDevice() {
    ::close(FFd);
}

// Loops until size bytes are in, since pread may return fewer. EINTR is retried, a negative return
// gives errno and a zero return gives EIO; 0 means success. Asking 4096 bytes at the last 1024
// bytes of an image: 1024 arrive, then pread returns 0 and the result is EIO.
int TLinuxProbeDevice::Read(qint64 offset, char* data, qint64 size) {
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(FFd, data + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        done += got;
    }
    return 0;
}

// Same loop as Read; a pwrite that returns 0 is reported as EIO rather than repeated.
int TLinuxProbeDevice::Write(qint64 offset, const char* data, qint64 size) {
    for (qint64 done = 0; done < size;) {
        const ssize_t put = ::pwrite(FFd, data + done, size_t(size - done), off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += put;
    }
    return 0;
}

// Pushes written data to the medium, then empties the device's buffer cache and drops cached
// pages, so later reads come from the medium. A failed BLKFLSBUF is returned only when the
// descriptor is not direct.
int TLinuxProbeDevice::Sync() {
    if (::fdatasync(FFd) != 0)
        return errno;
    // Direct reads pass the device's buffers anyway; without them the buffers must go.
    if (FBlockDevice && ::ioctl(FFd, BLKFLSBUF, 0) != 0 && !FDirect)
        return errno;
    ::posix_fadvise(FFd, 0, 0, POSIX_FADV_DONTNEED);
    return 0;
}

// The file type decides. A regular file is checked as an image and returned unchanged. A block
// device goes through BlockTarget by its device number st_rdev. Anything else is EINVAL.
QString ProbeTarget(const QString& path, TProbeScope scope) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        Refuse(errno, path + QStringLiteral(": ") + SysErrorMessage(errno));
    if (S_ISREG(info.st_mode)) {
        CheckImageFree(path);
        return path;
    }
    if (!S_ISBLK(info.st_mode))
        Refuse(EINVAL, QStringLiteral("%1 is neither a drive nor an image file").arg(path));
    return BlockTarget(path, info.st_rdev, scope);
}

namespace {

// Only EACCES or EPERM on a block device is retried through UDisks2. Any other error, or a service
// that is unavailable or does not know the node, rethrows the original exception. The descriptor
// from OpenDevice passes to the two-argument constructor, which owns it.
std::unique_ptr<IProbeDevice> OpenTarget(const QString& target) {
    try {
        return std::make_unique<TLinuxProbeDevice>(target);
    } catch (const EOSError& e) {
        if ((e.Code() != EACCES && e.Code() != EPERM) || !BlockDeviceNumber(target))
            throw;
        TUDisks2 udisks;
        const QString blockObject = udisks.Available() ? udisks.BlockObject(target) : QString();
        if (blockObject.isEmpty())
            throw;
        return std::make_unique<TLinuxProbeDevice>(target, udisks.OpenDevice(blockObject));
    }
}

} // namespace

// ProbeTarget runs before each open, and Exactly refuses partitions.
std::unique_ptr<IProbeDevice> TLinuxProbeDevices::Open(const QString& path) {
    return OpenTarget(ProbeTarget(path, TProbeScope::Exactly));
}

// DriveOf turns a volume's device into its whole drive, so /dev/sdb1 opens /dev/sdb.
std::unique_ptr<IProbeDevice> TLinuxProbeDevices::OpenDriveOf(const QString& device) {
    return OpenTarget(ProbeTarget(device, TProbeScope::DriveOf));
}
