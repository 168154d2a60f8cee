/*
 * Tests the host volume functions in DriveUtils against TFakeVolumeServices. The fixture mounts a
 * system disk, a USB stick with capacity and label data, a share, a RAM disk, a CD and a second
 * fixed disk, and adds folders below them. The tests check how paths are classified as drive roots
 * or folders, and how a path maps to its volume's root, device, type, capacity and icon index.
 * Other tests check which volumes may be formatted or ejected, and whether a drive is still
 * available. The eject tests read the fake's Calls list to see the order of Open, Lock, Dismount,
 * Eject and Close.
 */
#include <gtest/gtest.h>

#include "DriveUtils.h"
#include "FakeVolumeServices.h"
#include "OSError.h"

namespace {

constexpr qint64 GiB = 1LL << 30;

// Same helper as in the listing test: device N is "/dev/devN" and is mounted as a whole volume.
TFakeVolume Volume(const QString& mountPoint, quint64 device, quint16 type) {
    TFakeVolume v;
    v.Mount = {mountPoint, QStringLiteral("/dev/dev%1").arg(device), device, true};
    v.DriveType = type;
    return v;
}

// A host with its system disk, a USB stick, a share, a RAM disk and a CD, and a few folders.
class HostVolumes : public ::testing::Test {
protected:
    HostVolumes() {
        TFakeVolume& system = Host.Mount(Volume("/", 1, dtFixed));
        system.System = true;
        TFakeVolume& stick = Host.Mount(Volume("/media/op/STICK", 2, dtRemovable));
        // 8 GiB / 32768 = 262144 clusters in total and 5 GiB / 32768 = 163840 free, which gives
        // the size of 8 GiB and 3 GiB used checked later.
        stick.FreeSpace = TDiskFreeSpace{32768, 8 * GiB / 32768, 5 * GiB / 32768};
        stick.Information = TVolumeInformation{"STICK", 0x1234abcd, "FAT32", {}};
        Host.Mount(Volume("/mnt/share", 3, dtRemote));
        Host.Mount(Volume("/dev/shm", 4, dtRAMDisk));
        Host.Mount(Volume("/media/cd", 5, dtCDROM));
        Host.Mount(Volume("/mnt/data", 6, dtFixed));
        // Folders below every mount point, plus the parent folders of the mount points themselves.
        for (const char* folder : {"/home/op/out", "/media/op/STICK/Music", "/mnt/share/out", "/dev/shm/out",
                                   "/media/cd/disc", "/mnt/data/out", "/media/op", "/mnt"})
            Host.AddFolder(QString::fromUtf8(folder));
    }

    TFakeVolumeServices Host;
};

} // namespace

TEST_F(HostVolumes, MountPointsAreDriveRootsEverythingElseIsAFolder) {
    // A trailing slash does not change the kind; relative paths, empty paths and missing paths
    // give pkNone.
    const std::pair<const char*, TPathKind> cases[] = {
        {"/media/op/STICK", pkDriveRoot},    {"/media/op/STICK/", pkDriveRoot},    {"/", pkDriveRoot},
        {"/media/op/STICK/Music", pkFolder}, {"/media/op/STICK/Music/", pkFolder}, {"/home/op/out", pkFolder},
        {"/media/op/STICK/missing", pkNone}, {"media/op/STICK", pkNone},           {"", pkNone}};
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(HostPathKind(Host, QString::fromUtf8(path)), kind) << path;
}

TEST_F(HostVolumes, AFolderMountedElsewhereIsNoDriveRoot) {
    // A part mount of the stick's device is not a drive root, not a junction target and cannot be
    // formatted.
    TFakeVolume bind = Volume("/srv/stick-music", 2, dtRemovable);
    bind.Mount.WholeVolume = false;
    Host.Mount(bind);
    EXPECT_EQ(HostPathKind(Host, "/srv/stick-music"), pkFolder);
    EXPECT_EQ(GetJunctionTarget(Host, "/srv/stick-music"), QString());
    EXPECT_FALSE(IsFormattable(Host, "/srv/stick-music"));
}

TEST_F(HostVolumes, DriveRootIsTheMountPointOfTheVolumeBelow) {
    EXPECT_EQ(HostDriveRoot(Host, "/media/op/STICK/Music"), "/media/op/STICK");
    EXPECT_EQ(HostDriveRoot(Host, "/media/op/STICK"), "/media/op/STICK");
    EXPECT_EQ(HostDriveRoot(Host, "/home/op/out"), "/");
    EXPECT_EQ(HostDriveRoot(Host, "music/a.mp3"), QString());
    EXPECT_EQ(HostVolumeDevice(Host, "/media/op/STICK/Music"), 2u);
    EXPECT_EQ(HostVolumeDevice(Host, "/nowhere"), 0u);
}

TEST_F(HostVolumes, DriveTypeOfAPathIsItsVolumes) {
    EXPECT_EQ(GetDriveType(Host, "/media/op/STICK"), dtRemovable);
    EXPECT_EQ(GetDriveType(Host, "/media/op/STICK/Music"), dtRemovable);
    EXPECT_EQ(GetDriveType(Host, "/home/op/out"), dtFixed);
    EXPECT_EQ(GetDriveType(Host, "/mnt/share/out"), dtRemote);
    EXPECT_EQ(GetDriveType(Host, "/media/op/STICK/missing"), dtNoRootDir);
}

TEST_F(HostVolumes, SystemVolumeIsNeverRemovableNorFormattableNorEjected) {
    // A removable volume on a system disk is reported as fixed, cannot be formatted or ejected,
    // and leaves the Calls list empty because nothing is opened.
    TFakeVolume& bootStick = Host.Mount(Volume("/boot", 7, dtRemovable));
    bootStick.System = true;
    EXPECT_EQ(GetDriveType(Host, "/boot"), dtFixed);
    EXPECT_FALSE(IsFormattable(Host, "/boot"));
    EXPECT_FALSE(IsFormattable(Host, "/"));
    EXPECT_FALSE(EjectVolume(Host, "/boot", [](int) {}));
    EXPECT_TRUE(Host.Calls.isEmpty());
}

TEST_F(HostVolumes, OnlyWholeRemovableVolumesAreFormattable) {
    const std::pair<const char*, bool> cases[] = {
        {"/media/op/STICK", true}, {"/mnt/data", false},      {"/media/op/STICK/Music", false},
        {"/mnt/share", false},     {"/dev/shm", false},      {"/media/cd", false},
        {"/home/op/out", false},   {"/media/op/gone", false}};
    for (const auto& [path, formattable] : cases)
        EXPECT_EQ(IsFormattable(Host, QString::fromUtf8(path)), formattable) << path;
}

TEST_F(HostVolumes, DriveAvailableOnlyWhileTheRecordedDeviceIsThere) {
    const quint64 stick = HostVolumeDevice(Host, "/media/op/STICK");
    EXPECT_TRUE(DriveAvailable(Host, "/media/op/STICK", stick));
    EXPECT_TRUE(DriveAvailable(Host, "/media/op/STICK/Music", stick));

    // Unmounted, the mount point is a folder on the system disk.
    Host.Unmount("/media/op/STICK");
    EXPECT_EQ(HostPathKind(Host, "/media/op/STICK"), pkFolder);
    EXPECT_FALSE(DriveAvailable(Host, "/media/op/STICK", stick));
    EXPECT_FALSE(DriveAvailable(Host, "/media/op/STICK/Music", stick));

    // Another stick at the same place is not the recorded one.
    Host.Mount(Volume("/media/op/STICK", 9, dtRemovable));
    EXPECT_FALSE(DriveAvailable(Host, "/media/op/STICK", stick));
    EXPECT_TRUE(DriveAvailable(Host, "/media/op/STICK", 9));

    // With a recorded device of 0 the answer only depends on whether the path exists.
    EXPECT_TRUE(DriveAvailable(Host, "/home/op/out", 0));
    EXPECT_FALSE(DriveAvailable(Host, "/home/op/gone", 0));
}

TEST_F(HostVolumes, CapacityIn64BitsAndZeroOnFailure) {
    EXPECT_EQ(GetClusterSize(Host, "/media/op/STICK/Music"), 32768);
    EXPECT_EQ(GetDiskFree(Host, "/media/op/STICK"), 5 * GiB);
    qint64 size = -1;
    qint64 used = -1;
    EXPECT_TRUE(GetDiskSpace(Host, "/media/op/STICK/Music", size, used));
    EXPECT_EQ(size, 8 * GiB);
    EXPECT_EQ(used, 3 * GiB);

    // The share answers no capacity query; relative and missing paths have no root.
    for (const char* path : {"/mnt/share", "music/a.mp3", "/media/op/gone"}) {
        // The outputs start at -1, and each check expects 0, so the outputs are set to 0 even when
        // the query fails.
        size = used = -1;
        EXPECT_EQ(GetClusterSize(Host, QString::fromUtf8(path)), 0) << path;
        EXPECT_EQ(GetDiskFree(Host, QString::fromUtf8(path)), 0) << path;
        EXPECT_FALSE(GetDiskSpace(Host, QString::fromUtf8(path), size, used)) << path;
        EXPECT_EQ(size, 0);
        EXPECT_EQ(used, 0);
    }
}

TEST_F(HostVolumes, ImageIndexTypeAndMountTarget) {
    struct {
        const char* Path;
        int Index;
        quint16 Type;
        const char* Target;
    } const cases[] = {{"/media/op/STICK", 43, dtRemovable, "/dev/dev2"},
                       {"/mnt/data", 38, dtFixed, "/dev/dev6"},
                       {"/media/op/STICK/Music", 40, dtRemovable, ""},
                       {"/home/op/out", 35, dtFixed, ""},
                       {"/dev/shm/out", 35, dtRAMDisk, ""},
                       {"/mnt/share/out", 36, dtRemote, ""},
                       {"/media/cd/disc", 46, dtCDROM, ""},
                       {"/media/op/gone", 45, dtNoRootDir, ""}};
    for (const auto& c : cases) {
        // Type and target start with other values to show that every call overwrites them; only
        // whole-volume mount points get a device as their target.
        quint16 type = 99;
        QString target = QStringLiteral("stale");
        EXPECT_EQ(DriveImageIndex(Host, QString::fromUtf8(c.Path), type, target), c.Index) << c.Path;
        EXPECT_EQ(type, c.Type) << c.Path;
        EXPECT_EQ(target, QString::fromUtf8(c.Target)) << c.Path;
    }
}

TEST_F(HostVolumes, EjectLocksDismountsAndEjects) {
    // The wait callback fails the test if it is called, because the stick is never busy.
    EXPECT_TRUE(EjectVolume(Host, "/media/op/STICK", [](int) { FAIL() << "no wait expected"; }));
    EXPECT_EQ(Host.Calls, QStringList({"Open /media/op/STICK", "Lock", "Dismount", "Eject", "Close"}));
}

TEST_F(HostVolumes, EjectRetriesTheLockEveryHalfSecond) {
    // Three busy lock attempts, each followed by a 500 ms wait, then a fourth that succeeds: 4
    // Lock calls and 3 waits.
    Host.Mount(Volume("/media/op/BUSY", 8, dtRemovable)).BusyLocks = 3;
    QList<int> waits;
    EXPECT_TRUE(EjectVolume(Host, "/media/op/BUSY", [&](int ms) { waits.append(ms); }));
    EXPECT_EQ(waits, QList<int>({500, 500, 500}));
    EXPECT_EQ(Host.Calls.count("Lock"), 4);
    EXPECT_TRUE(Host.Calls.contains("Eject"));
}

TEST_F(HostVolumes, EjectGivesUpAfterTwentyBusyAttempts) {
    // -1 keeps every lock busy; after 20 attempts and 20 waits the eject stops without a dismount,
    // but still closes the volume.
    Host.Mount(Volume("/media/op/BUSY", 8, dtRemovable)).BusyLocks = -1;
    int waits = 0;
    EXPECT_FALSE(EjectVolume(Host, "/media/op/BUSY", [&](int) { ++waits; }));
    EXPECT_EQ(waits, 20);
    EXPECT_EQ(Host.Calls.count("Lock"), 20);
    EXPECT_FALSE(Host.Calls.contains("Dismount"));
    EXPECT_EQ(Host.Calls.last(), "Close");
}

TEST_F(HostVolumes, EjectOpensOnlyDrivesThatCanBeEjected) {
    // A share, a RAM disk and a missing path are refused without being opened; a CD is opened.
    EXPECT_FALSE(EjectVolume(Host, "/mnt/share", [](int) {}));
    EXPECT_FALSE(EjectVolume(Host, "/dev/shm", [](int) {}));
    EXPECT_FALSE(EjectVolume(Host, "/media/op/gone", [](int) {}));
    EXPECT_TRUE(Host.Calls.isEmpty());
    EXPECT_TRUE(EjectVolume(Host, "/media/cd", [](int) {}));
    EXPECT_EQ(Host.Calls.first(), "Open /media/cd");
}

TEST_F(HostVolumes, EjectFailuresAreRaisedAndTheVolumeIsReleased) {
    struct {
        // The pointer to a member picks which step of the fake fails with EBUSY.
        int TFakeVolume::*Error;
        const char* LastStep;
    } const cases[] = {{&TFakeVolume::OpenError, "Open /media/op/BAD"},
                       {&TFakeVolume::DismountError, "Close"},
                       {&TFakeVolume::EjectError, "Close"}};
    for (const auto& c : cases) {
        TFakeVolumeServices host;
        // A fresh host for each case keeps the Calls lists and set errors apart.
        host.Mount(Volume("/media/op/BAD", 8, dtRemovable)).*c.Error = EBUSY;
        try {
            EjectVolume(host, "/media/op/BAD", [](int) {});
            ADD_FAILURE() << "no error raised";
        } catch (const EOSError& e) {
            EXPECT_EQ(e.Code(), EBUSY);
            // The raised error carries both the code and the system's message text for it.
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(SysErrorMessage(EBUSY)));
        }
        EXPECT_EQ(host.Calls.last(), c.LastStep);
    }
}

TEST_F(HostVolumes, USBDetailsStartEmptyAndAreTrimmed) {
    QString model = QStringLiteral("old");
    QString serial = QStringLiteral("old");
    // A stick with no USB details returns false and clears both outputs, so no old values remain.
    EXPECT_FALSE(GetUSBDriveDetails(Host, "/media/op/STICK", model, serial));
    EXPECT_EQ(model, QString());
    EXPECT_EQ(serial, QString());

    // Spaces around the model are trimmed, and an empty serial stays empty while the call still
    // succeeds.
    Host.Mount(Volume("/media/op/SANDISK", 8, dtRemovable)).USB = {" SanDisk Cruzer ", ""};
    EXPECT_TRUE(GetUSBDriveDetails(Host, "/media/op/SANDISK", model, serial));
    EXPECT_EQ(model, "SanDisk Cruzer");
    EXPECT_EQ(serial, QString());

    Host.Mount(Volume("/media/op/NONAME", 10, dtRemovable)).USB = {"", "4C5300012307"};
    EXPECT_TRUE(GetUSBDriveDetails(Host, "/media/op/NONAME", model, serial));
    EXPECT_EQ(model, QString());
    EXPECT_EQ(serial, "4C5300012307");
}
