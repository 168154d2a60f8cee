#pragma once

#include <functional>
#include <memory>

#include <QMap>
#include <QStringList>

#include "IDeviceEvents.h"
#include "MountPointTracker.h"

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Device events where UDisks2 does not run: every change of the kernel's mount table and every
// block-device event from udev start a fresh look at the mounted volumes, and what changed is
// reported. Main thread only.
class TMountDeviceEvents : public IDeviceEvents {
    Q_OBJECT
public:
    // Mount points to report, keyed by the device they belong to.
    using TScan = std::function<QMap<QString, QStringList>()>;

    // Without a scan, the removable volumes that carry nothing of the system are reported.
    explicit TMountDeviceEvents(TScan scan = {}, QObject* parent = nullptr);
    ~TMountDeviceEvents() override;

private:
    void OnMountTableChanged();
    void OnUdevEvent();
    void Rescan();

    TScan FScan;
    TMountPointTracker FTracker;
    int FMountTable = -1;
    QSocketNotifier* FMountNotifier = nullptr;
    std::unique_ptr<udev, udev* (*)(udev*)> FUdev;
    std::unique_ptr<udev_monitor, udev_monitor* (*)(udev_monitor*)> FMonitor;
    QSocketNotifier* FUdevNotifier = nullptr;
};

// Whole removable volumes that carry nothing of the system, by device.
QMap<QString, QStringList> ScanRemovableMounts();
