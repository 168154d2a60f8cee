#pragma once

#include <QString>
#include <QStringList>

#include "TempDir.h"

// What a run of a program wrote and how it ended.
struct TToolRun {
    QString Failure; // empty when it ran and exited with 0
    QByteArray Output;
};
// Runs a program with arguments in a folder (the current one when empty). Spawned, never started
// through QProcess: after a QProcess child the thread sanitizer misses later hand-overs between
// this process's threads (Qt is not built with it) and reports races that are not there.
TToolRun Spawn(const QString& program, const QStringList& arguments, const QString& folder = {});
// Runs a program with arguments; empty when it succeeded, else what went wrong.
QString RunTool(const QString& program, const QStringList& arguments);
// Creates an empty image file of the given size; empty path on failure.
QString MakeImage(const TTempDir& dir, const QString& name, int mebibytes);

// While it lives, the calling thread is held to the permission bits of files as any user is:
// root's rights to read and search past them leave the thread's effective set (they stay
// permitted, so they come back at the end). A test run as root meets a real "Permission denied".
class TPermissionBitsHeld {
public:
    TPermissionBitsHeld();
    ~TPermissionBitsHeld();
    TPermissionBitsHeld(const TPermissionBitsHeld&) = delete;
    TPermissionBitsHeld& operator=(const TPermissionBitsHeld&) = delete;

    // Empty when the bits hold now, else why not.
    QString Failure() const { return FFailure; }

private:
    QString FFailure;
    unsigned FEffective = 0;
};

// The arguments that run a program so that the permission bits of files hold for it, root or
// not (setpriv(1) takes root's rights past them out of its reach).
QStringList WithPermissionBitsHeld(const QString& program, const QStringList& arguments);

// A file system made on an image file in a temporary folder, attached to a loop device where
// asked and mounted in a folder beside it. Everything is undone when the object goes. The
// machine's own disks are never touched.
class TMountedImage {
public:
    TMountedImage();
    ~TMountedImage();
    TMountedImage(const TMountedImage&) = delete;
    TMountedImage& operator=(const TMountedImage&) = delete;

    // Each step gives an empty text on success, else why it could not be done.
    QString Format(const QString& mkfs, const QStringList& arguments, int mebibytes);
    QString AttachLoop();
    // The mount command gets the loop device (or the image without one) and the mount point.
    QString Mount(const QString& program, const QStringList& options = {});
    QString Unmount();
    // Takes the file system off its mount point at once, as "umount -l" does: files and folders
    // held open on it stay usable until closed. Callable from any thread.
    QString UnmountLazily();

    QString Image() const { return FImage; }
    QString LoopDevice() const { return FLoop; }
    QString MountPoint() const;
    // A folder inside the mount point that is not itself a mount point.
    QString Folder() const;

private:
    TTempDir FDir;
    QString FImage;
    QString FLoop;
    bool FMounted = false;
};

// Why tests that mount cannot run here; empty when they can.
QString MountingUnavailable();

// Why tests of the system's disk service cannot run here; empty when they can. The service is the
// one on the system bus, which scripts/disk-rig.sh starts for the test run.
QString DiskServiceUnavailable();

// An image file attached as a loop device by the system's disk service, as a stick is when it
// arrives, and mounted by the service (exFAT by its FUSE driver, which the service cannot use
// here). Everything is undone when the object goes.
class TServiceImage {
public:
    TServiceImage() = default;
    ~TServiceImage();
    TServiceImage(const TServiceImage&) = delete;
    TServiceImage& operator=(const TServiceImage&) = delete;

    // Each step gives an empty text on success, else why it could not be done.
    // The file system by its mkfs name ("ext4", "exfat", "ntfs", "vfat"); empty leaves it blank.
    QString Make(const QString& fileSystem, const QString& label, int mebibytes);
    QString Attach();
    QString Mount();
    QString Unmount();
    // Takes the device away as a pulled stick goes: the loop device is detached at once.
    QString Pull();
    // Overwrites the 4 KiB block of the medium that follows the first place where the marker
    // stands, beneath whatever caches the mounted file system.
    QString Damage(const QByteArray& marker);

    QString Image() const { return FImage; }
    QString Device() const { return FDevice; }
    QString MountPoint() const { return FMountPoint; }

private:
    TTempDir FDir;
    QString FFileSystem;
    QString FImage;
    QString FDevice;
    QString FMountPoint;
    bool FFuseMount = false;
};

// Where the device's file system is mounted now.
QStringList MountPointsOf(const QString& device);

// The file system type and label the medium holds now, as blkid reads them from the device.
struct TProbedVolume {
    QString Type;
    QString Label;
};
TProbedVolume ProbeVolume(const QString& device);
