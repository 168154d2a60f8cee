/*
 * Checks the Linux format path from building the mkfs command to a finished copy job. The argument
 * table is checked without running anything. Then the real mkfs programs format image files, and
 * ProbeFileSystem reads back the type and cluster size. Next, a TDriveCopyThread job formats an
 * image through TImageFormatRunner, whose Mount copies the probed facts into a fake volume, so the
 * job's own volume check compares what mkfs really made with the request. Last, a read-only loop
 * mount stands for a write-protected stick.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <memory>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "ConcurrentLimiter.h"
#include "DriveThread.h"
#include "FakeVolumeServices.h"
#include "FileSystemProbe.h"
#include "HeadlessDriveRow.h"
#include "HostTools.h"
#include "LinuxFormatRunner.h"
#include "OSError.h"
#include "QelTranslate.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// When findExecutable is given a folder list, it searches only those folders and not PATH, so a
// program counts as installed only if it is in one of these four.
bool HasProgram(const QString& name) {
    return !QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}).isEmpty();
}

// Runs a format to its end, as a job waits for it.
int RunToEnd(IFormatProcess& process) {
    // A nonzero Start result is an error code. It is returned negated so it cannot pass for the
    // program's exit code: EPERM from Start comes back as -EPERM, never as 0.
    if (const int error = process.Start())
        return -error;
    // The body is empty because WaitForEnd does the waiting, 100 ms per try, until the process has
    // ended.
    while (!process.WaitForEnd(100)) {
    }
    return process.ExitCode();
}

// Each row holds a request (file system, allocation size in bytes, full-format flag), the device's
// sector size, the image flag, and the exact program and arguments expected. FAT32 with 32768-byte
// clusters gives -s 64 on 512-byte sectors (32768 / 512) and -s 8 on 4096-byte sectors (32768 /
// 4096). An empty file system takes the default passed as the third argument, here exFAT. NTFS
// gets -F only for an image, and -Q only when the full flag is off.
TEST(MkfsCommand, ArgumentListsForEachFileSystem) {
    const struct {
        TFormatRequest Request;
        int SectorSize;
        bool Image;
        const char* Program;
        QStringList Arguments;
    } cases[] = {
        {{"FAT32", 32768, false}, 512, false, "mkfs.fat", {"-F", "32", "-s", "64", "/dev/sdz1"}},
        {{"FAT32", 32768, false}, 4096, false, "mkfs.fat", {"-F", "32", "-s", "8", "/dev/sdz1"}},
        {{"FAT", 0, true}, 512, false, "mkfs.fat", {"-F", "16", "-c", "/dev/sdz1"}},
        {{"exFAT", 131072, true}, 512, false, "mkfs.exfat", {"-c", "131072", "-f", "/dev/sdz1"}},
        {{"NTFS", 4096, false}, 512, true, "mkfs.ntfs", {"-Q", "-c", "4096", "-F", "/dev/sdz1"}},
        {{"NTFS", 0, true}, 512, false, "mkfs.ntfs", {"/dev/sdz1"}},
        {{"ext4", 1024, false}, 512, false, "mkfs.ext4", {"-F", "-b", "1024", "/dev/sdz1"}},
        {{"", 0, false}, 512, false, "mkfs.exfat", {"/dev/sdz1"}},
    };
    for (const auto& c : cases) {
        const std::optional<TMkfsCommand> command =
            MkfsCommand("/dev/sdz1", c.Request, "exFAT", c.SectorSize, c.Image);
        ASSERT_TRUE(command.has_value()) << c.Request.FileSystem.toStdString();
        // Only the file name is compared, so the check holds whichever folder the program was
        // found in.
        EXPECT_EQ(QFileInfo(command->Program).fileName(), c.Program);
        EXPECT_EQ(command->Arguments, c.Arguments) << c.Program;
    }
    // Sizes FAT cannot make, unknown file systems and devices that look like options make none.
    EXPECT_FALSE(MkfsCommand("/dev/sdz1", {"FAT32", 131072, false}, "", 512, false));
    EXPECT_FALSE(MkfsCommand("/dev/sdz1", {"XFS", 0, false}, "", 512, false));
    // An empty request falls back to the default file system, so an unknown default makes no
    // command, just as an unknown request does.
    EXPECT_FALSE(MkfsCommand("/dev/sdz1", {"", 0, false}, "btrfs", 512, false));
    EXPECT_FALSE(MkfsCommand("-I", {"FAT32", 0, false}, "", 512, false));
}

// The real programs on image files: the file system and allocation unit read back are the ones
// asked for.
TEST(FormatImage, MkfsMakesWhatWasAsked) {
    const struct {
        const char* Program;
        TFormatRequest Request;
        int Mebibytes;
        const char* FileSystem;
        // The expected name is compared with the probe's type and version turned into a display
        // name.
        qint64 ClusterSize; // 0: the probe does not read it for this type
    } cases[] = {
        {"mkfs.fat", {"FAT32", 4096, false}, 300, "FAT32", 4096},
        {"mkfs.fat", {"FAT", 8192, false}, 64, "FAT", 8192},
        {"mkfs.exfat", {"exFAT", 65536, false}, 64, "exFAT", 65536},
        {"mkfs.ntfs", {"NTFS", 8192, false}, 64, "NTFS", 8192},
        {"mkfs.ext4", {"ext4", 1024, false}, 32, "ext4", 0},
    };
    TTempDir dir;
    TLinuxFormatRunner runner(true, false);
    for (const auto& c : cases) {
        // A missing program fails its own case but lets the loop go on to the other programs.
        if (!HasProgram(c.Program)) {
            ADD_FAILURE() << c.Program << " is not installed (scripts/deps.sh installs it)";
            continue;
        }
        const QString image = MakeImage(dir, QString::fromUtf8(c.Program) + ".img", c.Mebibytes);
        ASSERT_FALSE(image.isEmpty());
        // The image file's path is passed where a device node would go.
        const std::unique_ptr<IFormatProcess> process = runner.Formatter(image, c.Request);
        // On failure, the message shows the whole command line that ran.
        EXPECT_EQ(RunToEnd(*process), 0)
            << process->Program().toStdString() << ' ' << process->Arguments().join(' ').toStdString();
        const std::optional<TFileSystemFacts> facts = ProbeFileSystem(image);
        ASSERT_TRUE(facts.has_value()) << c.Program;
        // The probe's type and version go through the same display naming the request uses, so
        // FAT32 and FAT can be compared directly.
        EXPECT_EQ(FileSystemDisplayName(facts->Type, facts->Version), c.FileSystem);
        if (c.ClusterSize > 0) {
            EXPECT_EQ(facts->ClusterSize, c.ClusterSize) << c.Program;
        }
        // Each image is removed when its case ends, so only one is on disk at a time.
        QFile::remove(image);
    }
}

// A job formats an image file standing for a stick: the fake host mounts "it" at a folder and
// reports what the real format made, so the job's volume check reads the real result back.
class TImageFormatRunner : public IFormatRunner {
public:
    // Holds a reference to the fake volume, so the volume must outlive the runner.
    explicit TImageFormatRunner(TFakeVolume& volume) : FVolume(volume) {}

    // The image is never really mounted, so unmounting reports success and does nothing.
    int Unmount(const QString&, const QString&) override { return 0; }
    std::unique_ptr<IFormatProcess> Formatter(const QString& device, const TFormatRequest& request) override {
        // Formatting is the one step done for real: a TLinuxFormatRunner runs on the device path
        // the job gives, which here is the image file.
        return FReal.Formatter(device, request);
    }
    // Labeling is refused with ENOTSUP.
    int Label(const QString&, const QString&) override { return ENOTSUP; }
    TMountResult Mount(const QString& device, const QString& mountPoint) override {
        // Instead of mounting, the runner probes the image and writes its file system name and
        // cluster size into the fake volume. If the probe finds nothing, the volume keeps the
        // facts it had.
        if (const std::optional<TFileSystemFacts> facts = ProbeFileSystem(device)) {
            FVolume.Information->FileSystem = FileSystemDisplayName(facts->Type, facts->Version);
            FVolume.FreeSpace->BytesPerCluster = facts->ClusterSize;
        }
        // Reports success with the mount point unchanged, so the job goes on using the same
        // folder.
        return {0, mountPoint};
    }

private:
    TLinuxFormatRunner FReal{true, false};
    TFakeVolume& FVolume;
};

// In the second case, 128K clusters are not possible on FAT32. The image keeps the exFAT with
// 32768-byte clusters it was given beforehand, and the job logs both mismatches, 32768 bytes
// showing as 32KB.
TEST(FormatImage, JobReadsTheFormatBackAndReportsMismatches) {
    if (!HasProgram("mkfs.fat") || !HasProgram("mkfs.exfat"))
        GTEST_SKIP() << "mkfs.fat or mkfs.exfat is not installed";
    // Loads the English texts, because the test compares log lines word for word.
    const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
    OpenLanguageFile(english, english);
    Settings().LogToDevice = false;
    FormatLimiter().SetMaxConcurrentActions(1);
    const struct {
        const char* FileSystem;
        const char* Allocation;
        QStringList Lines;
        TDriveState State;
    } cases[] = {
        {"FAT32", "4K", {}, dsComplete},
        // FAT cannot have 128 KB clusters: nothing is formatted and the old exFAT shows.
        {"FAT32",
         "128K",
         {"Format [FAILED] Filesystem is exFAT but FAT32 was requested",
          "Format [FAILED] Allocation Size is 32KB but 128KB was requested"},
         dsWrongFormat},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder and image, so the first case's format cannot carry over
        // into the second.
        TTempDir dir;
        const QString image = MakeImage(dir, "stick.img", 300);
        // Gives the image the exFAT with 32768-byte clusters that the second case expects to find;
        // RunTool's empty result counts as success.
        ASSERT_EQ(RunTool("mkfs.exfat", {"-c", "32768", image}), QString());
        const QString dest = dir.File("stick");
        QDir().mkpath(dest);
        // A file already on the stick; the test expects it to be gone once the job ends, in both
        // cases.
        dir.Write("stick/old.mp3", "old");
        const QString source = dir.Write("src/a.mp3", "track");

        TFakeVolumeServices volumes;
        TFakeVolume stick;
        // The fake volume is mounted at dest with the image file as its device. That device is
        // what the job hands to the runner to format.
        stick.Mount = {dest, image, 7, true};
        // These starting facts match the pre-format: 32768 bytes per cluster and exFAT.
        stick.FreeSpace = TDiskFreeSpace{32768, 9000, 9000};
        stick.Information = TVolumeInformation{"STICK", 0, "exFAT", "1234-ABCD"};
        // The runner is given the volume the service holds, not the local copy, so the facts Mount
        // writes reach the job.
        TFakeVolume& mounted = volumes.Mount(stick);
        TImageFormatRunner runner(mounted);

        auto project = std::make_shared<TVelmoProject>("Image Book");
        project->FInitializeDrive = 3;
        project->FFileSystem = c.FileSystem;
        project->FAllocationSize = c.Allocation;
        // The single source file holds "track", which is 5 bytes, the size given here and in
        // FSourceFileSize.
        auto item = std::make_unique<TSourceRec>(0, source, "a.mp3", 5, 0, QString(), false, false);
        item->DerivePath = "a.mp3";
        project->FSourceList.push_back(std::move(item));
        project->FSourceFileCount = 1;
        project->FSourceFileSize = 5;

        // 300 << 20 bytes is 300 MiB, the size of the image.
        THeadlessDriveRow row(TDriveRowValues{dest + '/', qint64(300) << 20, 0});
        auto* worker = new TDriveCopyThread(&row, dest + '/', QString(), QString(),
                                            {dsFormatting, dsCopying, dsVerifying}, project, 32768);
        worker->SetVolumeServices(volumes);
        worker->SetFormatRunner(runner);
        worker->Start();
        // Runs this thread's event loop in 20 ms slices until the row is done. The limit is 6000
        // rounds, about 120 seconds.
        for (int round = 0; round < 6000 && !row.Done(); ++round) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        ASSERT_TRUE(row.Done());
        // Only the format failure lines are compared, so the empty list of the first case means
        // the format matched the request.
        EXPECT_EQ(row.MainLog().filter("Format [FAILED]"), c.Lines)
            << row.DeviceLog().join('\n').toStdString();
        EXPECT_EQ(row.State(), c.State) << row.DeviceLog().join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.File("stick/old.mp3")));
    }
}

// A write-protected stick, stood for by a file system mounted read-only: the test fails with
// the write-protect code on its "Test drive" line and nothing is copied.
TEST(FormatImage, WriteProtectedMediumFailsTheTest) {
    const QString unavailable = MountingUnavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    TMountedImage image;
    // A 300 MiB FAT32 image; failing to attach or mount it skips the test.
    ASSERT_EQ(image.Format("mkfs.fat", {"-F", "32"}, 300), QString());
    if (const QString failure = image.AttachLoop(); !failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    // Mounting read-only with -o ro is what stands for the write-protect switch.
    if (const QString failure = image.Mount("mount", {"-o", "ro"}); !failure.isEmpty())
        GTEST_SKIP() << "cannot mount here: " << failure.toStdString();
    const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
    OpenLanguageFile(english, english);
    Settings().LogToDevice = false;
    TTempDir dir;
    auto project = std::make_shared<TVelmoProject>("Locked Book");
    const QString source = dir.Write("src/a.mp3", "track");
    auto item = std::make_unique<TSourceRec>(0, source, "a.mp3", 5, 0, QString(), false, false);
    item->DerivePath = "a.mp3";
    project->FSourceList.push_back(std::move(item));
    const QString drive = image.MountPoint() + '/';
    THeadlessDriveRow row(TDriveRowValues{drive, qint64(300) << 20, 0});
    // The state list starts with dsTesting, so the job's first step is the drive test that must
    // fail.
    auto* worker =
        new TDriveCopyThread(&row, drive, drive, QString(), {dsTesting, dsCopying, dsVerifying}, project, 0);
    worker->Start();
    for (int round = 0; round < 6000 && !row.Done(); ++round) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(row.Done());
    EXPECT_EQ(row.State(), dsFailed);
    // The expected text is built from EROFS and its system message, so it matches on any locale
    // the message comes in.
    const QString failed = QStringLiteral(" [FAILED] - Error %1 - %2").arg(EROFS).arg(SysErrorMessage(EROFS));
    // value(0) gives an empty string when no "Test drive" line exists, so a missing line fails
    // startsWith instead of indexing out of range.
    EXPECT_TRUE(row.DeviceLog().filter("Test drive ").value(0).startsWith("Test drive " + drive + failed))
        << row.DeviceLog().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(image.MountPoint() + "/a.mp3"));
}

} // namespace
