/*
 * Takes one block device through unmounting, a check that no mount is left, and ejection. It works
 * through a UDisks2 proxy when one and a block object path were given, and otherwise through
 * umount2 and the CDROMEJECT ioctl. MountPoints reads the mount table afresh on each call, so
 * every step sees the current state. Dismount does not unmount anything: it only confirms what
 * Lock did, and throws EBUSY while any mount point remains. Kernel failures are thrown as
 * EOSError, carrying errno and its system message.
 */
#include "LinuxVolumeHandle.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>

#include "BlockDevice.h"
#include "MountTable.h"
#include "OSError.h"
#include "UDisks2.h"
#include "VolumeFacts.h"

namespace {

// errno is read into code first, so nothing done while building the message can change the error
// that is reported.
[[noreturn]] void RaiseErrno(const QString& what) {
    const int code = errno;
    throw EOSError(code, what + QStringLiteral(": ") + SysErrorMessage(code));
}

} // namespace

TLinuxVolumeHandle::TLinuxVolumeHandle(quint64 device, const QString& deviceNode, const QString& diskNode,
                                       std::unique_ptr<TUDisks2> udisks, const QString& blockObject)
    : FDevice(device), FDeviceNode(deviceNode), FDiskNode(diskNode), FUDisks2(std::move(udisks)),
      FBlockObject(blockObject) {}

TLinuxVolumeHandle::~TLinuxVolumeHandle() = default;

// Matches entries whose device number equals FDevice, or whose BlockDeviceOfMount result does, so
// a device's mounts are found either way.
QStringList TLinuxVolumeHandle::MountPoints() const {
    QStringList points;
    for (const TMountEntry& entry : ReadMountTable())
        if (entry.Device == FDevice || BlockDeviceOfMount(entry) == FDevice)
            points.prepend(entry.MountPoint); // latest first, so mounts on top go before those below
    return points;
}

bool TLinuxVolumeHandle::Lock() {
    const QStringList points = MountPoints();
    // UDisks2 unmounts by block object, not by path, so Unmount is called once for each mount
    // point found. The first false stops the loop and is returned.
    if (FUDisks2 && !FBlockObject.isEmpty()) {
        // Each call takes one mount point off.
        for (qsizetype i = 0; i < points.size(); ++i)
            if (!FUDisks2->Unmount(FBlockObject))
                return false;
        return true;
    }
    // EINVAL means the path is no longer a mount point, for example when an earlier unmount took
    // it, and it is passed over. EBUSY returns false so the caller can try again; any other error
    // is thrown.
    for (const QString& point : points)
        if (umount2(QFile::encodeName(point).constData(), 0) != 0 && errno != EINVAL) {
            if (errno == EBUSY)
                return false;
            RaiseErrno(QStringLiteral("Unmounting ") + point);
        }
    return true;
}

void TLinuxVolumeHandle::Dismount() {
    const QStringList points = MountPoints();
    if (!points.isEmpty())
        throw EOSError(EBUSY, QStringLiteral("%1 is still mounted at %2: %3")
                                  .arg(FDeviceNode, points.first(), SysErrorMessage(EBUSY)));
}

void TLinuxVolumeHandle::EjectMedia() {
    if (FUDisks2 && !FBlockObject.isEmpty()) {
        // An empty drive object leaves two cases. A loop device is deleted instead of ejected;
        // anything else cannot be ejected.
        const QString drive = FUDisks2->DriveObject(FBlockObject);
        // An attached image file is let go of as a stick is pulled.
        if (drive.isEmpty() && IsLoopDeviceNode(FDeviceNode)) {
            FUDisks2->LoopDelete(FBlockObject);
            return;
        }
        if (drive.isEmpty())
            throw EOSError(ENODEV,
                           QStringLiteral("%1 belongs to no drive that can be ejected").arg(FDeviceNode));
        FUDisks2->Eject(drive);
        return;
    }
    // O_NONBLOCK lets a CD drive node open even when no medium is ready.
    const int fd = open(QFile::encodeName(FDiskNode).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        RaiseErrno(QStringLiteral("Opening ") + FDiskNode);
    const int result = ioctl(fd, CDROMEJECT, 0);
    // errno is saved here because close may overwrite it.
    const int code = errno;
    close(fd);
    if (result != 0) {
        // errno is restored so RaiseErrno reports the ioctl's error and not one from close.
        errno = code;
        RaiseErrno(QStringLiteral("Ejecting ") + FDiskNode);
    }
}
