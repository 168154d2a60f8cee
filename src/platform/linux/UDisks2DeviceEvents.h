#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>

#include "IDeviceEvents.h"
#include "MountPointTracker.h"

// What the device events do beyond reporting.
struct TDeviceEventOptions {
    // A file system that arrives unmounted (or is there unmounted at the start) is mounted
    // through the service, as the user, wherever its policy puts it.
    bool MountInserted = false;
    // Loop devices count as removable, not as the system's (those of the images this process
    // attached always do).
    bool OfferLoopDevices = false;
    // With MountInserted, those there unmounted at the start are mounted too.
    bool MountPresent = true;
};

// Device events from UDisks2: its object manager's InterfacesAdded and InterfacesRemoved, and
// PropertiesChanged of the file systems' mount points, for block devices that UDisks2 does not
// count as the system's (Block.HintSystem false, Block.HintIgnore false). Reads the objects
// present once when made (blocking), so that only later changes are reported. Main thread only.
class TUDisks2DeviceEvents : public IDeviceEvents {
    Q_OBJECT
public:
    explicit TUDisks2DeviceEvents(const QDBusConnection& bus = QDBusConnection::systemBus(),
                                  QObject* parent = nullptr, TDeviceEventOptions options = {});

private slots:
    void OnInterfacesAdded(const QDBusMessage& message);
    void OnInterfacesRemoved(const QDBusMessage& message);
    void OnPropertiesChanged(const QDBusMessage& message);

private:
    struct TBlock {
        bool HintSystem = true; // until UDisks2 says otherwise
        bool Ignored = false;
        bool Loop = false;
        bool HasFileSystem = false;
        // Asked to be mounted once; never again, so that an operator's unmount stands.
        bool MountAsked = false;
        QString Device;
        QStringList MountPoints;
    };

    bool Offered(const TBlock& block) const;
    void Apply(const QString& object, const QVariantMap& changed, const QString& interface);
    void Report(const QString& object);
    void MountIfNew(const QString& object);

    QDBusConnection FBus;
    TDeviceEventOptions FOptions;
    QMap<QString, TBlock> FBlocks;
    TMountPointTracker FTracker;
};
