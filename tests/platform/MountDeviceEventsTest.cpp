/*
 * Tests how mount changes become lists of arrived and removed mount points. TMountPointTracker
 * compares the mount points stored under each device key, a host scan must never offer a mount of
 * the system disks, and TMountDeviceEvents must signal when a loop-mounted image is mounted and
 * unmounted.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "HostTools.h"
#include "MountDeviceEvents.h"
#include "MountPointTracker.h"
#include "MountTable.h"
#include "VolumeFacts.h"

TEST(MountPointTracker, ReportsWhatCameAndWent) {
    TMountPointTracker tracker;
    // Reset replaces the whole map and reports the difference; Set replaces one device's list.
    TMountPointTracker::TChange change = tracker.Reset({{"sdb1", {"/media/a"}}});
    EXPECT_EQ(change.Arrived, QStringList({"/media/a"}));
    EXPECT_TRUE(change.Removed.isEmpty());

    change = tracker.Set("sdc1", {"/media/b", "/mnt/b"});
    EXPECT_EQ(change.Arrived, QStringList({"/media/b", "/mnt/b"}));
    EXPECT_TRUE(change.Removed.isEmpty());

    change = tracker.Set("sdc1", {"/mnt/b"});
    EXPECT_TRUE(change.Arrived.isEmpty());
    EXPECT_EQ(change.Removed, QStringList({"/media/b"}));

    // Another volume at a known mount point went and came.
    change = tracker.Reset({{"sdd1", {"/media/a"}}, {"sdc1", {"/mnt/b"}}});
    EXPECT_EQ(change.Arrived, QStringList({"/media/a"}));
    EXPECT_EQ(change.Removed, QStringList({"/media/a"}));

    // Emptying a device's list reports its points as removed; doing it again reports nothing.
    change = tracker.Set("sdc1", {});
    EXPECT_EQ(change.Removed, QStringList({"/mnt/b"}));
    change = tracker.Set("sdc1", {});
    EXPECT_TRUE(change.Arrived.isEmpty() && change.Removed.isEmpty());
}

TEST(MountDeviceEvents, HostScanOffersNoSystemVolume) {
    const QList<TMountEntry> table = ReadMountTable();
    // The system disks are found from the mount table together with the swap paths.
    const TSystemDisks system = FindSystemDisks(table, ReadSwapPaths());
    const QMap<QString, QStringList> offered = ScanRemovableMounts();
    if (offered.isEmpty())
        GTEST_SKIP() << "no removable volume is mounted here, so the scan offers nothing to check (the "
                        "disk service's listing is checked with an attached image in DiskService)";
    for (const TMountEntry& entry : table) {
        if (system.Holds(entry)) {
            for (const QStringList& points : offered)
                EXPECT_FALSE(points.contains(entry.MountPoint)) << entry.MountPoint.toStdString();
        }
    }
}

TEST(MountDeviceEvents, MountTableChangesAreReported) {
    const QString unavailable = MountingUnavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    TMountedImage image;
    ASSERT_TRUE(image.Format("mkfs.ext4", {"-q"}, 16).isEmpty());
    const QString loopFailure = image.AttachLoop();
    if (!loopFailure.isEmpty())
        GTEST_SKIP() << loopFailure.toStdString();

    // Loop devices are no removable drives: watch every mount inside the test's folder.
    const QString mountPoint = image.MountPoint();
    // The scan function returns only this test's mount point, keyed by device number, so no other
    // mount on the host can cause a signal.
    TMountDeviceEvents events([&] {
        QMap<QString, QStringList> mounts;
        for (const TMountEntry& entry : ReadMountTable())
            if (entry.MountPoint == mountPoint)
                mounts[QString::number(entry.Device)].append(entry.MountPoint);
        return mounts;
    });
    QSignalSpy arrived(&events, &IDeviceEvents::VolumesArrived);
    QSignalSpy removed(&events, &IDeviceEvents::VolumesRemoved);

    ASSERT_TRUE(image.Mount("mount").isEmpty());
    // Waits up to 5 seconds for the arrival signal.
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_EQ(arrived.takeFirst()[0].toStringList(), QStringList({mountPoint}));

    ASSERT_TRUE(image.Unmount().isEmpty());
    ASSERT_TRUE(removed.wait(5000));
    EXPECT_EQ(removed.takeFirst()[0].toStringList(), QStringList({mountPoint}));
    // Unmounting must not bring a second arrival.
    EXPECT_TRUE(arrived.isEmpty());
}
