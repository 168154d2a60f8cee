#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QtGlobal>

// A whole drive or image file opened for the capacity probe. Offsets and sizes are multiples of
// ProbeBlockSize and the buffers are aligned to it, as direct device access needs. Used by the
// one thread that probes.
class IProbeDevice {
public:
    virtual ~IProbeDevice() = default;
    // The size the device claims to have, in bytes.
    virtual qint64 ClaimedSize() const = 0;
    // 0 or the errno of the failure.
    virtual int Read(qint64 offset, char* data, qint64 size) = 0;
    virtual int Write(qint64 offset, const char* data, qint64 size) = 0;
    // Writes out what was written and drops every cache between here and the medium, so that the
    // next read comes from the medium. 0 or the errno of the failure.
    virtual int Sync() = 0;
};

// Opens what the probe writes on. Refusals raise EOSError with the reason: anything but a whole
// removable drive, a loop device or an image file; a drive that carries the system or has
// anything mounted or in use on it. One instance serves every thread.
class IProbeDevices {
public:
    virtual ~IProbeDevices() = default;
    // The path itself must be the whole drive or the image file.
    virtual std::unique_ptr<IProbeDevice> Open(const QString& path) = 0;
    // The drive that holds a volume's device (a partition, a loop device or an image file).
    virtual std::unique_ptr<IProbeDevice> OpenDriveOf(const QString& device) = 0;
};

constexpr qint64 ProbeBlockSize = 4096;

struct TProbeResult {
    qint64 Claimed = 0;
    // The largest offset below which every block the probe wrote read back as written.
    qint64 Real = 0;
    // Set when the probe could not finish, or could not put back what it overwrote.
    int Error = 0;
    QString ErrorText;
    bool Cancelled = false;
    bool Finished() const { return Error == 0 && !Cancelled; }
    bool Genuine() const { return Finished() && Real >= Claimed; }
};

struct TProbeCallbacks {
    // Work done so far of an estimated total; the total may grow.
    std::function<void(qint64 done, qint64 total)> Progress;
    // Polled between reads and writes; the probe then puts back what it wrote and stops.
    std::function<bool()> Cancelled;
};

// Finds how much a device really stores. Blocks spread over the claimed size, and every block
// at the start of the device that a wrapped address could land on, get a pattern naming the run
// and the block's offset, written from the highest offset down, so that a block that wraps onto
// a lower one loses to it. After the device's caches are dropped each block is read back; a
// bisection then closes in on the first block that does not hold its own pattern. Whatever the
// probe overwrites it reads first and writes back at the end of each round.
TProbeResult ProbeCapacity(IProbeDevice& device, const TProbeCallbacks& callbacks = {});
// As above with a given run key (tests); ProbeCapacity draws a random one.
TProbeResult ProbeCapacity(IProbeDevice& device, const TProbeCallbacks& callbacks, quint64 runKey);

// "536870912 bytes (0.54 GB)": a capacity as drive makers count it, in units of 10^9 bytes.
QString CapacityText(qint64 bytes);
