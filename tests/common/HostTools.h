#pragma once

#include <QString>
#include <QStringList>

#include "TempDir.h"

// Runs a program with arguments; empty when it succeeded, else what went wrong.
QString RunTool(const QString& program, const QStringList& arguments);
// Creates an empty image file of the given size; empty path on failure.
QString MakeImage(const TTempDir& dir, const QString& name, int mebibytes);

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
