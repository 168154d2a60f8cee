/*
 * Attaches image files as loop devices through UDisks2, formats an image first when it holds no
 * file system and a file system is named, and mounts the result, retrying while udev catches up. A
 * process-wide set guarded by a mutex holds the device node of every live TLoopImage. The
 * constructor adds the node and the destructor removes it, and IsAttachedImage reads the set from
 * any thread. The destructor unmounts and deletes the loop device only while it still holds the
 * same image, and logs any failure instead of throwing it.
 */
#include "LoopImage.h"

#include <cerrno>
#include <mutex>

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include "FileSystemProbe.h"
#include "LinuxFormatRunner.h"
#include "OSError.h"

namespace {

// udev reads a new loop device's file system a moment after it appears.
constexpr int MountAttempts = 50;
// With 50 attempts 100 ms apart, mounting or unmounting waits about five seconds at most.
constexpr int MountRetryMilliseconds = 100;

std::mutex AttachedLock;
QSet<QString> AttachedDevices;

void SetAttached(const QString& deviceNode, bool attached) {
    const std::lock_guard lock(AttachedLock);
    if (attached)
        AttachedDevices.insert(deviceNode);
    else
        AttachedDevices.remove(deviceNode);
}

void MakeFileSystem(const QString& image, const QString& fileSystem) {
    const std::optional<TMkfsCommand> command =
        MkfsCommand(image, {fileSystem, 0, false}, QString(), 512, true);
    if (!command)
        throw EOSError(EINVAL,
                       QStringLiteral("%1: no file system \"%2\" can be made").arg(image, fileSystem));
    QProcess mkfs;
    mkfs.setProcessChannelMode(QProcess::MergedChannels);
    mkfs.start(command->Program, command->Arguments);
    // waitForFinished(-1) waits with no time limit. A crash, a non-zero exit or a failure to start
    // raises EIO, with the last line of the merged output.
    if (!mkfs.waitForFinished(-1) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0)
        throw EOSError(EIO, QStringLiteral("%1: %2 failed: %3")
                                .arg(image, command->Program,
                                     QString::fromLocal8Bit(mkfs.readAll()).trimmed().section(u'\n', -1)));
}

} // namespace

bool IsAttachedImage(const QString& deviceNode) {
    const std::lock_guard lock(AttachedLock);
    return AttachedDevices.contains(deviceNode);
}

std::unique_ptr<TLoopImage> TLoopImage::Attach(const QString& image, const QString& blankFileSystem,
                                               const QDBusConnection& bus) {
    if (!QFileInfo(image).isFile())
        throw EOSError(ENOENT, image + QStringLiteral(" is not an image file"));
    TUDisks2 udisks(bus);
    if (!udisks.Available())
        throw EOSError(ENOTSUP, image + QStringLiteral(": the system's disk service, which attaches images, "
                                                       "does not run"));
    // Only an image with no recognizable file system is formatted; an image that already has one
    // is never formatted again.
    if (!ProbeFileSystem(image)) {
        if (blankFileSystem.isEmpty())
            throw EOSError(EINVAL,
                           image + QStringLiteral(" holds no file system, and the project asks for no "
                                                  "format"));
        MakeFileSystem(image, blankFileSystem);
    }
    // LoopSetup runs before the object exists. If Mount then throws, the unique_ptr destroys the
    // object, and its destructor detaches the loop device again.
    std::unique_ptr<TLoopImage> attached(
        new TLoopImage(bus, QFileInfo(image).canonicalFilePath(), udisks.LoopSetup(image)));
    attached->Mount();
    return attached;
}

TLoopImage::TLoopImage(const QDBusConnection& bus, QString image, QString blockObject)
    : FUDisks2(bus), FImage(std::move(image)), FBlockObject(std::move(blockObject)),
      FDevice(FUDisks2.DeviceNode(FBlockObject)) {
    SetAttached(FDevice, true);
}

TLoopImage::~TLoopImage() {
    SetAttached(FDevice, false);
    // Ejected, it is detached already, and its device may hold another image by now.
    if (FUDisks2.BackingFile(FBlockObject) != FImage)
        return;
    // A job may have mounted it again elsewhere; each unmount takes one mount point off.
    try {
        // Unmount is tried up to MountAttempts times while mount points remain, with a 100 ms
        // pause after each failure. LoopDelete follows whatever is left.
        for (int i = 0; i < MountAttempts && !FUDisks2.MountPoints(FBlockObject).isEmpty(); ++i)
            if (!FUDisks2.Unmount(FBlockObject))
                QThread::msleep(MountRetryMilliseconds);
        FUDisks2.LoopDelete(FBlockObject);
    } catch (const EOSError& e) {
        qWarning("%s", e.what());
    }
}

void TLoopImage::Mount() {
    // Up to MountAttempts tries are made, 100 ms apart. Only the last failure is rethrown; earlier
    // ones are swallowed.
    for (int attempt = 1;; ++attempt) {
        // A desktop's automounter may be quicker.
        if (const QStringList points = FUDisks2.MountPoints(FBlockObject); !points.isEmpty()) {
            // When UDisks2 already lists mount points, the first one is taken and nothing more is
            // mounted.
            FMountPoint = points.first();
            return;
        }
        try {
            FMountPoint = FUDisks2.Mount(FBlockObject);
            return;
        } catch (const EOSError&) {
            if (attempt == MountAttempts)
                throw;
        }
        QThread::msleep(MountRetryMilliseconds);
    }
}
