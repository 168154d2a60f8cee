#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "IVolumeServices.h"

inline const QString UDisks2Service = QStringLiteral("org.freedesktop.UDisks2");
inline const QString UDisks2Root = QStringLiteral("/org/freedesktop/UDisks2");
inline const QString UDisks2Block = QStringLiteral("org.freedesktop.UDisks2.Block");
inline const QString UDisks2Drive = QStringLiteral("org.freedesktop.UDisks2.Drive");
inline const QString UDisks2Filesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
inline const QString UDisks2Loop = QStringLiteral("org.freedesktop.UDisks2.Loop");

// Interfaces of one object with their properties, and the objects of an object manager.
using TDBusInterfaces = QMap<QString, QVariantMap>;
using TDBusObjects = QMap<QDBusObjectPath, TDBusInterfaces>;

// Makes the D-Bus forms of the types above known to Qt; once per process is enough.
void RegisterUDisks2Types();
// A file system's MountPoints property (byte strings ending in a zero byte) as paths.
QStringList DecodeMountPoints(const QVariant& value);
// A byte-string property ending in a zero byte (Device, PreferredDevice) as a path.
QString DecodeDevicePath(const QVariant& value);

// Blocking calls on the UDisks2 service, which lets a desktop user unmount and eject removable
// drives within the system's policy. Failures the system reports are raised as EOSError with
// its message. Used on the main thread.
class TUDisks2 {
public:
    explicit TUDisks2(const QDBusConnection& bus = QDBusConnection::systemBus());

    // True when the service runs or can be started on demand.
    bool Available() const;
    // The block object of a device node; empty when the service does not know it.
    QString BlockObject(const QString& deviceNode) const;
    // Unmounts the block's file system wherever it is mounted; false while it is in use.
    bool Unmount(const QString& blockObject) const;
    // The drive object a block belongs to; empty when there is none.
    QString DriveObject(const QString& blockObject) const;
    // Vendor and model, and serial, of a drive connected by USB; empty texts otherwise.
    TUSBDetails USBDetails(const QString& driveObject) const;
    // Powers the drive off where it allows that, else ejects its medium.
    void Eject(const QString& driveObject) const;
    // Mounts the block's file system where the system's policy puts it; returns that folder.
    QString Mount(const QString& blockObject) const;
    // The label of the block's file system as the system knows it.
    QString Label(const QString& blockObject) const;
    // Starts Block.Format: the file system type ("vfat", "exfat", "ntfs", "ext4") and options
    // such as "label" and "erase". The call may run for a long time; the caller waits for it.
    QDBusPendingCall StartFormat(const QString& blockObject, const QString& type,
                                 const QVariantMap& options) const;
    // Writes the label of the block's file system; the label travels as a D-Bus argument only.
    void SetLabel(const QString& blockObject, const QString& label) const;
    // Attaches an image file as a loop device; returns its block object.
    QString LoopSetup(const QString& image) const;
    // Detaches a loop device; its file system must not be mounted.
    void LoopDelete(const QString& blockObject) const;
    // Where the block's file system is mounted now.
    QStringList MountPoints(const QString& blockObject) const;
    // The block's device node, such as "/dev/loop3".
    QString DeviceNode(const QString& blockObject) const;
    // Opens the block device for reading and writing past the system's caches, with the system's
    // permission; returns a descriptor the caller closes.
    int OpenDevice(const QString& blockObject) const;
    // The file a loop device reads; empty when the object is no loop device (any more).
    QString BackingFile(const QString& blockObject) const;

private:
    QVariant Property(const QString& object, const QString& interface, const QString& name) const;
    QDBusMessage Call(const QString& object, const QString& interface, const QString& method,
                      const QVariantList& arguments, int timeoutMilliseconds = -1) const;

    QDBusConnection FBus;
};
