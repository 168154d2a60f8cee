/*
 * Watches for volume changes when UDisks2 does not run. A QSocketNotifier on /proc/self/mountinfo
 * fires on mount table changes, and another on a udev netlink monitor, filtered to block devices,
 * fires on device events. Each handler empties its source and calls Rescan. Rescan feeds the
 * scan's map to a TMountPointTracker and emits removals before arrivals. The constructor seeds the
 * tracker with a first scan, so volumes already present are never reported. Either source may be
 * missing: a failed open or a failed monitor setup leaves its notifier null.
 */
#include "MountDeviceEvents.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>

#include "IVolumeServices.h"
#include "VolumeFacts.h"

namespace {

// udev's own events where its daemon runs, else the kernel's.
const char* MonitorSource() {
    return QFile::exists(QStringLiteral("/run/udev/control")) ? "udev" : "kernel";
}

} // namespace

TMountDeviceEvents::TMountDeviceEvents(TScan scan, QObject* parent)
    : IDeviceEvents(parent), FScan(scan ? std::move(scan) : TScan(ScanRemovableMounts)),
      FUdev(udev_new(), &udev_unref), FMonitor(nullptr, &udev_monitor_unref) {
    // The first scan's change is thrown away; it only sets the baseline.
    FTracker.Reset(FScan());

    // The mount table signals a change as an exceptional condition on its open file.
    FMountTable = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (FMountTable >= 0) {
        FMountNotifier = new QSocketNotifier(FMountTable, QSocketNotifier::Exception, this);
        connect(FMountNotifier, &QSocketNotifier::activated, this, &TMountDeviceEvents::OnMountTableChanged);
    }
    if (FUdev)
        FMonitor.reset(udev_monitor_new_from_netlink(FUdev.get(), MonitorSource()));
    // The monitor is filtered to the block subsystem before it starts receiving, and gets a
    // notifier only when both steps succeed.
    if (FMonitor && udev_monitor_filter_add_match_subsystem_devtype(FMonitor.get(), "block", nullptr) == 0 &&
        udev_monitor_enable_receiving(FMonitor.get()) == 0) {
        FUdevNotifier = new QSocketNotifier(udev_monitor_get_fd(FMonitor.get()), QSocketNotifier::Read, this);
        connect(FUdevNotifier, &QSocketNotifier::activated, this, &TMountDeviceEvents::OnUdevEvent);
    }
}

TMountDeviceEvents::~TMountDeviceEvents() {
    // The notifiers are deleted before the file is closed, so no notifier is left watching a
    // closed descriptor.
    delete FMountNotifier;
    delete FUdevNotifier;
    if (FMountTable >= 0)
        close(FMountTable);
}

void TMountDeviceEvents::OnMountTableChanged() {
    // Reading the table to its end acknowledges the change.
    char buffer[4096];
    // The table is read from its start each time, because the earlier read left the offset at the
    // end.
    lseek(FMountTable, 0, SEEK_SET);
    while (read(FMountTable, buffer, sizeof buffer) > 0) {
    }
    Rescan();
}

void TMountDeviceEvents::OnUdevEvent() {
    // The devices themselves are ignored. Every queued event is drained, so a burst of events
    // leads to one rescan.
    while (udev_device* device = udev_monitor_receive_device(FMonitor.get()))
        udev_device_unref(device);
    Rescan();
}

void TMountDeviceEvents::Rescan() {
    const TMountPointTracker::TChange change = FTracker.Reset(FScan());
    if (!change.Removed.isEmpty())
        emit VolumesRemoved(change.Removed);
    if (!change.Arrived.isEmpty())
        emit VolumesArrived(change.Arrived);
}

// Keeps only entries that show the root of their file system, that ClassifyMount calls removable
// and that carry nothing of the system. Mounts of the same device are grouped under its device
// number written in decimal.
QMap<QString, QStringList> ScanRemovableMounts() {
    const QList<TMountEntry> table = ReadMountTable();
    const TSystemDisks system = FindSystemDisks(table, ReadSwapPaths());
    QMap<QString, QStringList> mounts;
    for (const TMountEntry& entry : table)
        if (entry.Root == u'/' && ClassifyMount(entry) == dtRemovable && !system.Holds(entry))
            mounts[QString::number(entry.Device)].append(entry.MountPoint);
    return mounts;
}
