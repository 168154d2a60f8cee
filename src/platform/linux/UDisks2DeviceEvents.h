#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>

#include "IDeviceEvents.h"
#include "MountPointTracker.h"

// Device events from UDisks2: its object manager's InterfacesAdded and InterfacesRemoved, and
// PropertiesChanged of the file systems' mount points, for block devices that UDisks2 does not
// count as the system's (Block.HintSystem false). Reads the objects present once when made
// (blocking), so that only later changes are reported. Main thread only.
class TUDisks2DeviceEvents : public IDeviceEvents {
    Q_OBJECT
public:
    explicit TUDisks2DeviceEvents(const QDBusConnection& bus = QDBusConnection::systemBus(),
                                  QObject* parent = nullptr);

private slots:
    void OnInterfacesAdded(const QDBusMessage& message);
    void OnInterfacesRemoved(const QDBusMessage& message);
    void OnPropertiesChanged(const QDBusMessage& message);

private:
    struct TBlock {
        bool System = true; // until UDisks2 says otherwise
        QStringList MountPoints;
    };

    void Apply(const QString& object, const QVariantMap& changed, const QString& interface);
    void Report(const QString& object);

    QDBusConnection FBus;
    QMap<QString, TBlock> FBlocks;
    TMountPointTracker FTracker;
};
