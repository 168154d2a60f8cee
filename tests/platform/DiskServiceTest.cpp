#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "HostTools.h"
#include "LinuxVolumeServices.h"
#include "UDisks2.h"
#include "UDisks2DeviceEvents.h"

// The host's services against the system's disk service itself, with image files attached as
// loop devices standing for sticks.
namespace {

class DiskService : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString why = DiskServiceUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        RegisterUDisks2Types();
    }

    // Waits for the first notice; the mount points it names.
    static QStringList WaitForNotice(QSignalSpy& spy, int seconds = 10) {
        for (int round = 0; round < seconds * 10 && spy.isEmpty(); ++round)
            spy.wait(100);
        return spy.isEmpty() ? QStringList() : spy.takeFirst().at(0).toStringList();
    }

    static QStringList MountedFrom(const QString& device) {
        QStringList points;
        for (const TMountedVolume& volume : TLinuxVolumeServices().MountedVolumes())
            if (volume.Source == device)
                points << volume.MountPoint;
        return points;
    }
};

// An arriving stick is mounted by the program when it is unmounted, offered, and reported gone
// when pulled; loop devices count as sticks only when the setting says so.
TEST_F(DiskService, ArrivingSticksAreMountedOfferedAndReportedGone) {
    const struct {
        const char* Name;
        TDeviceEventOptions Options;
        bool Offered;
    } cases[] = {
        {"mounted on arrival", {true, true}, true},
        {"loop devices not offered", {true, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUDisks2DeviceEvents events(QDBusConnection::systemBus(), nullptr, c.Options);
        QSignalSpy arrived(&events, &IDeviceEvents::VolumesArrived);
        QSignalSpy removed(&events, &IDeviceEvents::VolumesRemoved);
        TServiceImage stick;
        ASSERT_EQ(stick.Make("ext4", "ARRIVED", 16), QString());
        ASSERT_EQ(stick.Attach(), QString());
        const QStringList points = WaitForNotice(arrived, c.Offered ? 10 : 2);
        const QStringList mounted = MountedFrom(stick.Device());
        if (!c.Offered) {
            EXPECT_TRUE(points.isEmpty()) << points.join(' ').toStdString();
            EXPECT_TRUE(mounted.isEmpty())
                << "mounted what is not offered: " << mounted.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(mounted, points);
        EXPECT_EQ(TLinuxVolumeServices(true).DriveType(points.first()), dtRemovable);
        EXPECT_EQ(TLinuxVolumeServices(false).DriveType(points.first()), dtFixed);

        ASSERT_EQ(stick.Pull(), QString());
        EXPECT_EQ(WaitForNotice(removed), points);
    }
}

} // namespace
