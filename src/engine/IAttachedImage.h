#pragma once

#include <QString>

// An image file standing for a drive while a job works on it: attached as a loop device and
// mounted where the system's disk service puts it. Destroying it unmounts the file system
// wherever it is mounted by then and detaches the loop device. Main thread only.
class IAttachedImage {
public:
    virtual ~IAttachedImage() = default;
    // Where the file system is mounted, without a trailing separator.
    virtual QString MountPoint() const = 0;
    // The loop device node.
    virtual QString Device() const = 0;
};
