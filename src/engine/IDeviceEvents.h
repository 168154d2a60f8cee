#pragma once

#include <QObject>
#include <QStringList>

// A source of volume arrival and removal notices, delivered on the main thread. Each notice
// carries the mount points it concerns (the host's stand-in for a drive mask). Only volumes of
// removable media are reported; the system's own volumes never are. The main window owns the
// source and hands the notices to the destination list.
class IDeviceEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IDeviceEvents() override = default;

signals:
    void VolumesArrived(const QStringList& mountPoints);
    void VolumesRemoved(const QStringList& mountPoints);
    // An arriving volume could not be mounted, so it is not offered: for the main log.
    void MountFailed(const QString& device, const QString& reason);
};
