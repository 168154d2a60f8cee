/*
 * Checks the host volume services against the running Linux system and against small images
 * formatted and mounted per file system. The plain tests use a temporary folder, a missing path
 * and the system's own mounts. Before each test, the parameterized MountedVolumes suite formats a
 * 64 MiB image, attaches a loop device when the case asks, mounts it with the case's program and
 * creates a folder inside; it skips where mounting cannot be done. The tests check path kinds,
 * drive roots, file system facts, sizes, availability by device number, and eject behaviour.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include "DriveUtils.h"
#include "DrivesListing.h"
#include "HostServices.h"
#include "HostTools.h"
#include "OSError.h"
#include "UDisks2.h"

namespace {

class LinuxVolumes : public ::testing::Test {
protected:
    // Each test gets its own host services object.
    std::unique_ptr<IVolumeServices> Host = CreateHostVolumeServices();
};

// One image to make and mount: the mkfs program and its arguments, whether to go through a loop
// device, how to mount it, and the file system name, label and cluster size expected back.
struct TMountCase {
    const char* Name;
    const char* Mkfs;
    QStringList MkfsArguments;
    bool Loop;
    const char* MountProgram;
    QStringList MountOptions;
    const char* FileSystem;
    const char* Label;
    qint64 ClusterSize;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const TMountCase& c, std::ostream* out) {
    *out << c.Name;
}

// Expected cluster sizes follow from the mkfs arguments: exFAT -c 32K is 32768 bytes, and FAT32 -s
// 8 is 8 sectors of 512 bytes, 4096. The NTFS image is mounted by ntfs-3g without a loop device.
const TMountCase MountCases[] = {
    {"ext4", "mkfs.ext4", {"-q", "-b", "4096", "-L", "DNXTEST"}, true, "mount", {}, "ext4", "DNXTEST", 4096},
    {"exFAT",
     "mkfs.exfat",
     {"-c", "32K", "-L", "STICK"},
     true,
     "mount.exfat-fuse",
     {},
     "exFAT",
     "STICK",
     32768},
    {"NTFS",
     "mkfs.ntfs",
     {"-Q", "-F", "-c", "4096", "-L", "Archive"},
     false,
     "ntfs-3g",
     {},
     "NTFS",
     "Archive",
     4096},
    {"FAT32",
     "mkfs.vfat",
     {"-F", "32", "-s", "8", "-n", "MUSIC"},
     true,
     "mount",
     {"-t", "vfat"},
     "FAT32",
     "MUSIC",
     4096},
};

class MountedVolumes : public LinuxVolumes, public ::testing::WithParamInterface<TMountCase> {
protected:
    void SetUp() override {
        const QString unavailable = MountingUnavailable();
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        const TMountCase& c = GetParam();
        // A failed format fails the test, while failing to attach or mount only skips it.
        const QString formatFailure = Image.Format(c.Mkfs, c.MkfsArguments, 64);
        ASSERT_TRUE(formatFailure.isEmpty()) << formatFailure.toStdString();
        if (c.Loop) {
            const QString loopFailure = Image.AttachLoop();
            if (!loopFailure.isEmpty())
                GTEST_SKIP() << loopFailure.toStdString();
        }
        const QString mountFailure = Image.Mount(c.MountProgram, c.MountOptions);
        if (!mountFailure.isEmpty())
            GTEST_SKIP() << "cannot mount " << c.Name << " here: " << mountFailure.toStdString();
        ASSERT_TRUE(QDir().mkpath(Image.Folder()));
    }

    TMountedImage Image;
};

} // namespace

TEST_F(LinuxVolumes, AFolderLivesOnTheVolumeBelowIt) {
    TTempDir dir;
    const QString folder = dir.File(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStorageInfo storage(folder);

    EXPECT_EQ(HostPathKind(*Host, folder), pkFolder);
    EXPECT_EQ(HostDriveRoot(*Host, folder), storage.rootPath());
    EXPECT_EQ(HostDriveRoot(*Host, folder + u'/'), storage.rootPath());
    EXPECT_NE(HostVolumeDevice(*Host, folder), 0u);
    // A plain folder has no junction target.
    EXPECT_EQ(GetJunctionTarget(*Host, folder), QString());

    qint64 size = 0;
    qint64 used = 0;
    ASSERT_TRUE(GetDiskSpace(*Host, folder, size, used));
    // The size must match what QStorageInfo reports for the same folder.
    EXPECT_EQ(size, storage.bytesTotal());
    EXPECT_GT(GetDiskFree(*Host, folder), 0);
    EXPECT_LE(GetDiskFree(*Host, folder), size);
    EXPECT_GT(GetClusterSize(*Host, folder), 0);
    const std::optional<TVolumeInformation> info = Host->VolumeInformation(folder);
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->FileSystem.isEmpty());

    // A link to the folder is the folder.
    const QString link = dir.File(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_EQ(HostPathKind(*Host, link), pkFolder);
    EXPECT_EQ(HostDriveRoot(*Host, link), storage.rootPath());
}

TEST_F(LinuxVolumes, MissingPathsHaveNoVolume) {
    TTempDir dir;
    const QString missing = dir.File(QStringLiteral("missing/deeper"));
    EXPECT_EQ(HostPathKind(*Host, missing), pkNone);
    EXPECT_EQ(GetDriveType(*Host, missing), dtNoRootDir);
    EXPECT_EQ(GetDiskFree(*Host, missing), 0);
    EXPECT_EQ(GetClusterSize(*Host, missing), 0);
    EXPECT_FALSE(Host->VolumeInformation(missing).has_value());
    // Device number 0 stands for no known device; a missing path is not available under it.
    EXPECT_FALSE(DriveAvailable(*Host, missing, 0));
    EXPECT_THROW(Host->OpenVolume(missing), EOSError);
}

TEST_F(LinuxVolumes, TheSystemsVolumesAreNeverRemovableOrFormattable) {
    EXPECT_TRUE(Host->IsSystemVolume(QStringLiteral("/")));
    EXPECT_NE(GetDriveType(*Host, QStringLiteral("/")), dtRemovable);
    EXPECT_FALSE(IsFormattable(*Host, QStringLiteral("/")));
    // Unlike Host->OpenVolume on a missing path, the free OpenVolume answers the root volume with
    // no handle instead of throwing.
    EXPECT_EQ(OpenVolume(*Host, QStringLiteral("/")), nullptr);
    // Only folders that exist on this host are checked.
    for (const char* path : {"/boot", "/usr", "/var", "/home"})
        if (QFileInfo::exists(path)) {
            EXPECT_TRUE(Host->IsSystemVolume(path)) << path;
            EXPECT_FALSE(IsFormattable(*Host, path)) << path;
        }
    for (const TMountedVolume& volume : Host->MountedVolumes())
        if (Host->IsSystemVolume(volume.MountPoint)) {
            EXPECT_NE(GetDriveType(*Host, volume.MountPoint), dtRemovable) << volume.MountPoint.toStdString();
            EXPECT_FALSE(IsFormattable(*Host, volume.MountPoint)) << volume.MountPoint.toStdString();
        }
}

TEST_F(LinuxVolumes, ListingOffersNoSystemVolume) {
    const QStringList lines = DrivesListing(*Host);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("Mount point"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Each line's mount point is the text before its first double space; the first line is the
        // header.
        const QString mountPoint = lines[i].section(QStringLiteral("  "), 0, 0);
        EXPECT_FALSE(Host->IsSystemVolume(mountPoint)) << lines[i].toStdString();
    }
}

TEST_P(MountedVolumes, FactsOfAMountedImage) {
    const TMountCase& c = GetParam();
    const QString mountPoint = Image.MountPoint();
    EXPECT_EQ(HostPathKind(*Host, mountPoint), pkDriveRoot);
    EXPECT_EQ(HostPathKind(*Host, Image.Folder()), pkFolder);
    EXPECT_EQ(HostDriveRoot(*Host, Image.Folder()), mountPoint);
    // The junction target is the loop device when one was attached, otherwise the image file.
    EXPECT_EQ(GetJunctionTarget(*Host, mountPoint), c.Loop ? Image.LoopDevice() : Image.Image());
    // A loop device is no removable drive, so it is never formatted, and it carries nothing of
    // the system.
    EXPECT_EQ(GetDriveType(*Host, mountPoint), dtFixed);
    EXPECT_FALSE(Host->IsSystemVolume(mountPoint));
    EXPECT_FALSE(IsFormattable(*Host, mountPoint));
    EXPECT_FALSE(IsFormattable(*Host, Image.Folder()));

    const std::optional<TVolumeInformation> info = Host->VolumeInformation(Image.Folder());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->FileSystem, c.FileSystem);
    EXPECT_EQ(info->Label, c.Label);
    EXPECT_EQ(GetClusterSize(*Host, Image.Folder()), c.ClusterSize);
    qint64 size = 0;
    qint64 used = 0;
    ASSERT_TRUE(GetDiskSpace(*Host, mountPoint, size, used));
    // A 64 MiB image leaves a file system size above 32 MiB and at most 64 MiB.
    EXPECT_GT(size, 32LL << 20);
    EXPECT_LE(size, 64LL << 20);
    EXPECT_LT(used, size);
    // The reported size is a whole number of clusters.
    EXPECT_EQ(size % c.ClusterSize, 0);
}

TEST_P(MountedVolumes, AvailableOnlyWhileTheSameDeviceIsMounted) {
    const QString mountPoint = Image.MountPoint();
    // The device number taken while mounted is what availability is checked against.
    const quint64 device = HostVolumeDevice(*Host, mountPoint);
    ASSERT_NE(device, 0u);
    EXPECT_TRUE(DriveAvailable(*Host, mountPoint, device));
    EXPECT_TRUE(DriveAvailable(*Host, Image.Folder(), device));

    ASSERT_TRUE(Image.Unmount().isEmpty());
    // The empty mount point is a folder of the volume below now.
    EXPECT_EQ(HostPathKind(*Host, mountPoint), pkFolder);
    EXPECT_FALSE(DriveAvailable(*Host, mountPoint, device));
    EXPECT_FALSE(DriveAvailable(*Host, Image.Folder(), device));
}

TEST_P(MountedVolumes, EjectWaitsWhileFilesAreOpen) {
    if (TUDisks2().Available())
        GTEST_SKIP() << "the system's disk service would handle the eject";
    if (!GetParam().Loop)
        GTEST_SKIP() << "an image file mounted without a loop device is no drive to eject";
    QFile open(Image.Folder() + QStringLiteral("/busy.txt"));
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    int waits = 0;
    // With a file held open, eject fails after calling the wait callback exactly 20 times, and the
    // volume stays mounted.
    EXPECT_FALSE(EjectVolume(*Host, Image.MountPoint(), [&](int) { ++waits; }));
    EXPECT_EQ(waits, 20);
    EXPECT_EQ(HostPathKind(*Host, Image.MountPoint()), pkDriveRoot);
}

TEST_P(MountedVolumes, AFailedEjectIsReported) {
    if (TUDisks2().Available())
        GTEST_SKIP() << "the system's disk service would handle the eject";
    // On a loop device the volume comes off, but there is no medium to eject; an image mounted
    // by itself is no drive and is left alone.
    EXPECT_THROW(EjectVolume(*Host, Image.MountPoint(), [](int) {}), EOSError);
    // With a loop device the volume ends unmounted, so the mount point turns back into a folder; a
    // directly mounted image stays a drive root.
    EXPECT_EQ(HostPathKind(*Host, Image.MountPoint()), GetParam().Loop ? pkFolder : pkDriveRoot);
}

INSTANTIATE_TEST_SUITE_P(Images, MountedVolumes, ::testing::ValuesIn(MountCases),
                         [](const ::testing::TestParamInfo<TMountCase>& info) { return info.param.Name; });
