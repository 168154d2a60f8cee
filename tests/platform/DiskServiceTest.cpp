#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "DriveUtils.h"
#include "DrivesListing.h"
#include "HostTools.h"
#include "LinuxVolumeServices.h"
#include "ProbeDevice.h"
#include "LoopImage.h"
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

    // Waits for a notice about the device (other tests attach sticks meanwhile); the mount points
    // it names of the device.
    static QStringList WaitForNotice(QSignalSpy& spy, const std::function<bool(const QString&)>& ours,
                                     int seconds = 10) {
        for (int round = 0; round < seconds * 10; ++round) {
            while (!spy.isEmpty()) {
                QStringList points = spy.takeFirst().at(0).toStringList();
                points.removeIf([&ours](const QString& point) { return !ours(point); });
                if (!points.isEmpty())
                    return points;
            }
            spy.wait(100);
        }
        return {};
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
        const auto onStick = [&stick](const QString& point) {
            return MountedFrom(stick.Device()).contains(point);
        };
        const QStringList points = WaitForNotice(arrived, onStick, c.Offered ? 10 : 2);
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
        EXPECT_EQ(WaitForNotice(removed, [&points](const QString& point) { return points.contains(point); }),
                  points);
    }
}

// The drive listing offers an attached stick, and never a volume of the system.
TEST_F(DiskService, ListingOffersTheStickAndNoSystemVolume) {
    TServiceImage stick;
    ASSERT_EQ(stick.Make("ext4", "LISTED", 16), QString());
    ASSERT_EQ(stick.Attach(), QString());
    ASSERT_EQ(stick.Mount(), QString());
    TLinuxVolumeServices offering(true);
    const QStringList lines = DrivesListing(offering);
    ASSERT_GT(lines.size(), 1);
    QStringList listed;
    for (const QString& line : lines.mid(1))
        listed << line.section(QStringLiteral("  "), 0, 0);
    EXPECT_TRUE(listed.contains(stick.MountPoint())) << lines.join('\n').toStdString();
    for (const QString& mountPoint : listed)
        EXPECT_FALSE(offering.IsSystemVolume(mountPoint)) << mountPoint.toStdString();
    TLinuxVolumeServices notOffering(false);
    EXPECT_FALSE(DrivesListing(notOffering).join('\n').contains(stick.MountPoint()));
}

// An image the program attaches is a removable drive for its volume services and its device
// events, without the setting that offers every loop device; ejected (which detaches it), it
// leaves its loop device alone when it goes, though another image may hold that device by then.
TEST_F(DiskService, AttachedImageIsADriveAndLeavesItsDeviceToTheNextImage) {
    TDeviceEventOptions options;
    options.MountInserted = true;
    TUDisks2DeviceEvents events(QDBusConnection::systemBus(), nullptr, options);
    QSignalSpy arrived(&events, &IDeviceEvents::VolumesArrived);
    QSignalSpy failed(&events, &IDeviceEvents::MountFailed);
    TServiceImage made;
    ASSERT_EQ(made.Make("ext4", "ATTACHED", 16), QString());
    std::unique_ptr<TLoopImage> image = TLoopImage::Attach(made.Image(), QString());
    EXPECT_TRUE(IsAttachedImage(image->Device()));
    const QString mountPoint = image->MountPoint();
    EXPECT_EQ(MountedFrom(image->Device()), QStringList{mountPoint});
    EXPECT_EQ(WaitForNotice(arrived, [&mountPoint](const QString& point) { return point == mountPoint; }),
              QStringList{mountPoint});
    EXPECT_TRUE(failed.isEmpty() && !failed.wait(1000))
        << "the events mounted what the program mounts itself";
    TLinuxVolumeServices services(false);
    EXPECT_EQ(services.DriveType(mountPoint), dtRemovable);

    ASSERT_TRUE(EjectVolume(services, mountPoint, {}));
    EXPECT_TRUE(MountedFrom(image->Device()).isEmpty());
    TServiceImage next;
    ASSERT_EQ(next.Make("ext4", "NEXT", 16), QString());
    ASSERT_EQ(next.Attach(), QString());
    if (next.Device() != image->Device())
        GTEST_SKIP() << "the next image got " << next.Device().toStdString() << ", not the ejected "
                     << image->Device().toStdString();
    image.reset();
    const TUDisks2 udisks;
    EXPECT_EQ(udisks.BackingFile(udisks.BlockObject(next.Device())),
              QFileInfo(next.Image()).canonicalFilePath())
        << "the ejected image's end detached the next one";
    EXPECT_FALSE(IsAttachedImage(next.Device())) << "the next image counts as the program's";
}

} // namespace

// Where the process may not open a drive itself, the disk service opens it for the probe, past the
// system's caches; the probe runs on that descriptor and leaves the drive as it was.
TEST_F(DiskService, OpensADriveForTheCapacityProbe) {
    TServiceImage stick;
    ASSERT_EQ(stick.Make("ext4", "PROBE", 32), QString());
    ASSERT_EQ(stick.Attach(), QString());
    const auto content = [&stick] {
        QFile image(stick.Image());
        return image.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(image.readAll(), QCryptographicHash::Md5)
                   : QByteArray();
    };
    const QByteArray before = content();
    const TUDisks2 udisks;
    const int fd = udisks.OpenDevice(udisks.BlockObject(stick.Device()));
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_DIRECT, 0);
    TLinuxProbeDevice device(stick.Device(), fd);
    const TProbeResult result = ProbeCapacity(device);
    EXPECT_TRUE(result.Genuine()) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Claimed, 32 * 1024 * 1024);
    EXPECT_EQ(content(), before);
}
