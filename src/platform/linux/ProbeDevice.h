#pragma once

#include <memory>

#include <QString>

#include "CapacityProbe.h"

// A whole drive or an image file opened for the capacity probe: direct reads and writes past the
// system's caches where the file system allows them (synchronous writes and dropped pages where
// it does not), a block device exclusively. Used by one thread.
class TLinuxProbeDevice : public IProbeDevice {
public:
    // Raises EOSError when it cannot be opened or sized.
    explicit TLinuxProbeDevice(const QString& path);
    // A block device opened for reading and writing past the system's caches by someone else; the
    // descriptor becomes this object's.
    TLinuxProbeDevice(const QString& path, int fd);
    ~TLinuxProbeDevice() override;
    TLinuxProbeDevice(const TLinuxProbeDevice&) = delete;
    TLinuxProbeDevice& operator=(const TLinuxProbeDevice&) = delete;

    qint64 ClaimedSize() const override { return FSize; }
    int Read(qint64 offset, char* data, qint64 size) override;
    int Write(qint64 offset, const char* data, qint64 size) override;
    int Sync() override;

private:
    int FFd = -1;
    bool FBlockDevice = false;
    bool FDirect = true;
    qint64 FSize = 0;
};

// What the probe of a path writes on: a whole removable drive, a loop device or an image file.
enum class TProbeScope {
    // The path itself must be one.
    Exactly,
    // The path is a volume's device; the drive that holds it is meant.
    DriveOf,
};

// The device node or image file the probe may write on for path. Raises EOSError with the reason
// when it may not: a partition (with Exactly), anything but a removable drive, a loop device or
// an image file, a drive that carries the system or has anything mounted or in use on it, an
// image file that is mounted or attached.
QString ProbeTarget(const QString& path, TProbeScope scope);

// The drives and image files of this machine, opened after ProbeTarget allowed them: directly
// where this process may, else through the system's disk service, which may ask the user.
class TLinuxProbeDevices : public IProbeDevices {
public:
    std::unique_ptr<IProbeDevice> Open(const QString& path) override;
    std::unique_ptr<IProbeDevice> OpenDriveOf(const QString& device) override;
};
