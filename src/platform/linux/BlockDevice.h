#pragma once

#include <optional>

#include <QSet>
#include <QString>

// Facts about one block device, from udev: its database where the udev daemon runs, else what
// sysfs shows.
struct TBlockDeviceFacts {
    QString DeviceNode; // "/dev/sdb1"
    QString DiskNode;   // the whole disk: "/dev/sdb"
    // Removable media, or a drive on USB, FireWire or an SD card slot.
    bool Removable = false;
    // File system as the udev database knows it; empty without the database.
    QString FsType;
    QString FsVersion;
    QString FsLabel;
    QString FsUuid;
    // Vendor and model, and serial, of a drive on USB; empty for other drives.
    QString USBModel;
    QString USBSerial;
    // The stable path of the port or slot the drive sits in (udev's ID_PATH); empty without one.
    QString PortPath;
    // The image file behind a loop device.
    QString LoopBackingFile;
};

std::optional<TBlockDeviceFacts> ReadBlockDevice(quint64 device);

// Names of the whole disks a block device lives on: its own disk and, below device-mapper or
// RAID devices, the disks that carry them.
QSet<QString> BackingDisks(quint64 device);

// The device number of a block device node; 0 when the path is not one.
quint64 BlockDeviceNumber(const QString& deviceNode);
// A loop device's node, such as "/dev/loop3": an image file attached to the system.
bool IsLoopDeviceNode(const QString& deviceNode);
