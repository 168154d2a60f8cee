/*
 * Runs real copy jobs of the drive worker thread on folders under a temporary tree, with fake
 * volume services, a fake format runner and fake probe devices in place of the system's. Start
 * makes a headless row and a worker for a destination. The waits spin the Qt event loop until a
 * condition on the row holds, so that the worker's calls to its row get delivered. The tests cover
 * the preparing steps (test, empty, delete folders, format, label and capacity probe), the states
 * the rows end in, the log lines, and what stays on disk. Many also check that the shared format
 * limiter is back at zero running actions once the jobs end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "ConcurrentLimiter.h"
#include "DestinationGuards.h"
#include "DriveThread.h"
#include "EnvironmentGuard.h"
#include "FakeFormatRunner.h"
#include "FakeProbeDrive.h"
#include "FakeVolumeServices.h"
#include "HeadlessDriveRow.h"
#include "PlannedEntries.h"
#include "OSError.h"
#include "QelTranslate.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Step lists handed to jobs: empty or format the destination, then copy and verify.
const TDriveStates EmptyCopyVerify{dsEmptying, dsCopying, dsVerifying};
const TDriveStates FormatCopyVerify{dsFormatting, dsCopying, dsVerifying};

// Jobs on folder destinations below a temporary folder; a destination can be made the mount
// point of a fake removable stick, formatted by a fake runner.
class DrivePrepareTest : public ::testing::Test {
public:
    TTempDir FDir;
    // One project is shared by every job of a test. Cases change its fields and put them back
    // between rounds.
    std::shared_ptr<TVelmoProject> FProject = std::make_shared<TVelmoProject>("Test Book");
    TFakeVolumeServices FVolumes;
    TFakeFormatRunner FRunner;
    // How jobs reach drives for the capacity probe; none when null.
    IProbeDevices* FProbes = nullptr;
    // The rows live in unique_ptrs, so the references Start and RunJob return stay valid while the
    // vector grows. Workers are made with new, and only their pointers are kept.
    std::vector<std::unique_ptr<THeadlessDriveRow>> FRows;
    std::vector<TDriveCopyThread*> FWorkers;

    // The format limiter is set to one, so a test that takes that slot itself makes a job wait for
    // it. dest0 exists empty before every test.
    DrivePrepareTest() {
        const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
        OpenLanguageFile(english, english);
        Settings().LogToDevice = false;
        FormatLimiter().SetMaxConcurrentActions(1);
        QDir().mkpath(Dest());
        FProject->FInitializeDrive = 2;
        FProject->FVerifyFileHash = 3;
        // A single 3000-byte planned file, which jobs copy to Book/01.mp3 under the destination.
        AddFile("Book\\01.mp3", QByteArray(3000, 'a'));
    }

    QString Dest(int index = 0) const { return FDir.File(QStringLiteral("dest%1").arg(index)); }
    // Drive paths end with '/', the form that rows and log lines use.
    QString Drive(int index = 0) const { return Dest(index) + '/'; }

    void AddFile(const QString& planned, const QByteArray& bytes) {
        AddPlannedFile(*FProject, FDir, planned, bytes);
        FProject->FTargetDirCount = 1;
    }

    // The destination becomes the mount point of a removable FAT32 stick with 4 KB clusters.
    TFakeVolume& MountStick(int index = 0) {
        QDir().mkpath(Dest(index));
        TFakeVolume stick;
        // Index 0 gives device "/dev/sdz1" and device number 42, the device the runner's expected
        // calls name. Each index gets its own device, number and serial.
        stick.Mount = {Dest(index), QStringLiteral("/dev/sdz%1").arg(index + 1), quint64(42 + index), true};
        stick.DriveType = dtRemovable;
        stick.FreeSpace = TDiskFreeSpace{4096, 1 << 20, 1 << 19};
        stick.Information = TVolumeInformation{"STICK", 0x1234abcd, "FAT32", "1234-ABCD"};
        stick.USB = {"Acme Stick", QStringLiteral("SER%1").arg(index)};
        // Returns the mounted fake volume so that a case can change its fields before the job
        // reads them.
        return FVolumes.Mount(stick);
    }

    THeadlessDriveRow& Start(TDriveStates steps, int index = 0) {
        FRows.push_back(
            std::make_unique<THeadlessDriveRow>(TDriveRowValues{Drive(index), qint64(1) << 32, 0}));
        THeadlessDriveRow& row = *FRows.back();
        // The worker gets the row, the drive, the step list, the shared project and 4096. Volume
        // services and the format runner are set before Start, and probe devices only when the
        // test gave some.
        auto* worker = new TDriveCopyThread(&row, Drive(index), QString(), QString(), steps, FProject, 4096);
        worker->SetVolumeServices(FVolumes);
        worker->SetFormatRunner(FRunner);
        if (FProbes)
            worker->SetProbeDevices(*FProbes);
        FWorkers.push_back(worker);
        worker->Start();
        return row;
    }

    // Lets the workers' calls to their rows run until the condition holds; false if it never does.
    static bool WaitUntil(const std::function<bool()>& condition) {
        // At most 6000 rounds of 20 ms, about 120 seconds. The condition is checked once more
        // after the loop, so a condition met in the last round still counts.
        for (int round = 0; round < 6000 && !condition(); ++round) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return condition();
    }

    THeadlessDriveRow& RunJob(TDriveStates steps, int index = 0) {
        THeadlessDriveRow& row = Start(steps, index);
        EXPECT_TRUE(WaitUntil([&row] { return row.Done(); }));
        return row;
    }

    static QString Log(const THeadlessDriveRow& row) { return row.DeviceLog().join('\n'); }
    // A line may go to the device log or the main log, and Logged accepts either.
    static bool Logged(const THeadlessDriveRow& row, const QString& line) {
        return row.DeviceLog().contains(line) || row.MainLog().contains(line);
    }
};

TEST(ConcurrentLimiter, HoldsItsMaximum) {
    // A maximum of 0 means no limit, so all five starts succeed. Otherwise exactly the maximum
    // succeed, and finishing one action frees a slot, so the next start succeeds in every case.
    for (const int maximum : {0, 1, 2}) {
        TConcurrentLimiter limiter;
        limiter.SetMaxConcurrentActions(maximum);
        int started = 0;
        for (int i = 0; i < 5; ++i)
            started += limiter.OKToStartAction() ? 1 : 0;
        EXPECT_EQ(started, maximum == 0 ? 5 : maximum) << maximum;
        EXPECT_EQ(limiter.RunningActions(), started);
        limiter.FinishAction();
        EXPECT_TRUE(limiter.OKToStartAction()) << maximum;
    }
    // A fresh limiter allows one action; the second start is refused until SetMaxConcurrentActions
    // changes the maximum.
    EXPECT_FALSE([] {
        TConcurrentLimiter fresh; // one at a time until the settings say otherwise
        fresh.OKToStartAction();
        return fresh.OKToStartAction();
    }());
}

// Test, then emptying or deleting subfolders, on a plain folder: links are removed, never
// followed, and what they point to survives.
TEST_F(DrivePrepareTest, TestAndEmptyAFolderDestination) {
    // With Initialize 2 and the emptying step, the root's files and links go too. With 1 and the
    // folder-deleting step, only folders go, so keep.txt and filelink survive.
    const struct {
        int Initialize;
        TDriveState Step;
        bool KeepsRootFiles;
    } cases[] = {{2, dsEmptying, false}, {1, dsDeletingDirs, true}};
    for (const auto& c : cases) {
        FDir.Write("dest0/keep.txt", "root file");
        FDir.Write("dest0/Old/a.mp3", "a");
        FDir.Write("dest0/Old/Deep/b.mp3", "b");
        FDir.Write("dest0/.hidden/x", "x");
        const QString outside = FDir.Write("outside/o.mp3", "precious");
        // A link inside Old points outside the destination. Removing Old removes the link only, so
        // outside/o.mp3 keeps its content.
        ASSERT_TRUE(QFile::link(FDir.File("outside"), FDir.File("dest0/Old/linked")));
        ASSERT_TRUE(QFile::link(outside, FDir.File("dest0/filelink")));
        FProject->FInitializeDrive = c.Initialize;

        const THeadlessDriveRow& row = RunJob({dsTesting, c.Step, dsCopying, dsVerifying});
        EXPECT_EQ(row.State(), dsComplete) << Log(row).toStdString();
        EXPECT_TRUE(Logged(row, "Test drive " + Drive())) << Log(row).toStdString();
        EXPECT_TRUE(Logged(row, "Empty drive " + Drive()));
        EXPECT_TRUE(row.DeviceLog().contains("Directory \"Old/Deep\" removed. [OK]"))
            << Log(row).toStdString();
        EXPECT_TRUE(row.DeviceLog().contains("Directory \"Old\" removed. [OK]"));
        EXPECT_TRUE(row.DeviceLog().contains("Directory \".hidden\" removed. [OK]"));
        // The test step's scratch file must not be left behind once the step has passed.
        EXPECT_FALSE(QFileInfo::exists(FDir.File("dest0/$$test$$.tmp")));
        EXPECT_FALSE(QFileInfo::exists(FDir.File("dest0/Old")));
        EXPECT_EQ(QFileInfo::exists(FDir.File("dest0/keep.txt")), c.KeepsRootFiles);
        EXPECT_EQ(QFileInfo(FDir.File("dest0/filelink")).isSymLink(), c.KeepsRootFiles);
        EXPECT_EQ(FDir.Read("outside/o.mp3"), "precious");
        EXPECT_EQ(FDir.Read("dest0/Book/01.mp3"), QByteArray(3000, 'a'));
        // The kept root files are removed so the next case starts from the same tree.
        QFile::remove(FDir.File("dest0/keep.txt"));
        QFile::remove(FDir.File("dest0/filelink"));
    }
}

TEST_F(DrivePrepareTest, OldTestFileThatCannotBeRemovedFailsTheTest) {
    // A folder holding a file under the test file's name cannot be removed. The test step fails
    // with EEXIST and its system message, and the job ends Failed.
    FDir.Write("dest0/$$test$$.tmp/inside", "x");
    const THeadlessDriveRow& row = RunJob({dsTesting, dsCopying, dsVerifying});
    EXPECT_EQ(row.State(), dsFailed);
    EXPECT_TRUE(row.DeviceLog().contains("Test drive " + Drive() + " [FAILED] - Error " +
                                         QString::number(EEXIST) + " - " + SysErrorMessage(EEXIST)))
        << Log(row).toStdString();
}

// Destinations that would have destroyed sources or a home: nothing is deleted or written.
TEST_F(DrivePrepareTest, RefusalsLeaveEverythingInPlace) {
    // The ways a destination can meet the sources or the home folder. The source folder is the
    // destination, lies above it, or lies inside it. A planned file lies inside it. A link reaches
    // into it, either as the source folder or above a source file's folder. Or HOME is the
    // destination, or lies inside it.
    enum TKind {
        kSourceDir,
        kInsideSource,
        kHoldsSource,
        kHoldsSourceFile,
        kLinkToDestination,
        kFileThroughLink,
        kHome,
        kHoldsHome
    };
    const struct {
        TKind Kind;
        TDriveStates Steps;
        TDriveState State;
        const char* Line;
    } cases[] = {
        {kSourceDir, EmptyCopyVerify, dsDirOverlap, "refused: it holds or lies inside the source folder"},
        {kInsideSource,
         {dsCopying, dsVerifying},
         dsDirOverlap,
         "refused: it holds or lies inside the source folder"},
        {kHoldsSource,
         {dsDeletingDirs, dsCopying},
         dsDirOverlap,
         "refused: it holds or lies inside the source folder"},
        {kHoldsSourceFile, EmptyCopyVerify, dsDirOverlap,
         "refused: it holds or lies inside the source folder"},
        {kLinkToDestination,
         {dsVerifying},
         dsDirOverlap,
         "refused: it holds or lies inside the source folder"},
        {kFileThroughLink, EmptyCopyVerify, dsDirOverlap,
         "refused: it holds or lies inside the source folder"},
        {kHome, EmptyCopyVerify, dsFailed, "[FAILED] Refused: it is or holds the home folder"},
        {kHoldsHome,
         {dsDeletingDirs, dsCopying},
         dsFailed,
         "[FAILED] Refused: it is or holds the home folder"},
    };
    for (const auto& c : cases) {
        FProject->FFileSpecList.clear();
        const QString precious = FDir.Write("dest0/music/precious.mp3", "precious");
        // By default, HOME points outside the destination, so only the case's own overlap is in
        // play.
        QByteArray home = FDir.File("elsewhere").toUtf8();
        auto spec = std::make_unique<TFileSpecRec>(QString(), QString(), QString());
        switch (c.Kind) {
        case kSourceDir:
            spec->FSourceDir = Dest();
            break;
        case kInsideSource:
            spec->FSourceDir = FDir.Path();
            break;
        case kHoldsSource:
            spec->FSourceDir = FDir.File("dest0/music");
            break;
        case kHoldsSourceFile:
            FProject->FSourceList.back()->SourcePath = precious;
            break;
        case kLinkToDestination:
            QFile::link(FDir.File("dest0/music"), FDir.File("alias"));
            spec->FSourceDir = FDir.File("alias");
            break;
        case kFileThroughLink:
            // The link is a parent of the file's folder, not the folder itself.
            FDir.Write("dest0/music/album/track.mp3", "track");
            QFile::link(FDir.File("dest0/music"), FDir.File("alias"));
            FProject->FSourceList.back()->SourcePath = FDir.File("alias/album/track.mp3");
            break;
        case kHome:
            home = Dest().toUtf8();
            break;
        case kHoldsHome:
            home = FDir.File("dest0/music").toUtf8();
            break;
        }
        // Cases that work through a source file or through HOME leave the source folder empty and
        // add no file spec.
        if (!spec->FSourceDir.isEmpty())
            FProject->FFileSpecList.push_back(std::move(spec));
        // HOME is replaced for the job and put back when the guard leaves scope at the end of the
        // round.
        const TEnvironmentGuard homeGuard("HOME", home);

        const THeadlessDriveRow& row = RunJob(c.Steps);
        EXPECT_EQ(row.State(), c.State) << c.Kind << '\n' << Log(row).toStdString();
        EXPECT_TRUE(Log(row).contains(QString::fromUtf8(c.Line))) << c.Kind << '\n' << Log(row).toStdString();
        // Neither deleting nor copying happened: the precious file keeps its content and no Book
        // folder appears.
        EXPECT_EQ(FDir.Read("dest0/music/precious.mp3"), "precious") << c.Kind;
        EXPECT_FALSE(QFileInfo::exists(FDir.File("dest0/Book"))) << c.Kind;
        // The planned file's source path and the alias are put back so the next case starts from
        // the fixture's tree.
        FProject->FSourceList.back()->SourcePath = FDir.File("src/Book/01.mp3");
        QFile::remove(FDir.File("alias"));
    }
}

TEST(DestinationGuards, ProtectedFolders) {
    const QStringList homes = {"/home/op", "/nonexistent-home"};
    // The root, and any path equal to or above a listed home, gets a reason. "/home" is refused
    // because it holds /home/op, while paths below the home or elsewhere get an empty text.
    EXPECT_EQ(ProtectedFolderReason("/", homes), "it is the root file system");
    EXPECT_EQ(ProtectedFolderReason("/home/op/", homes), "it is or holds the home folder /home/op");
    EXPECT_EQ(ProtectedFolderReason("/home", homes), "it is or holds the home folder /home/op");
    EXPECT_EQ(ProtectedFolderReason("/home/op/Music/out", homes), QString());
    EXPECT_EQ(ProtectedFolderReason("/media/op/STICK", homes), QString());
}

// The volume check reads the file system back; its lines change no state, the match decides.
TEST_F(DrivePrepareTest, CheckFormatLinesAndTheFinalState) {
    const struct {
        const char* FileSystem;
        const char* Allocation;
        const char* Actual;
        qint64 Cluster;
        const char* Line;
        TDriveState State;
    } cases[] = {
        {"FAT32", "4096", "FAT32", 4096, nullptr, dsComplete},
        {"fat32", "", "FAT32", 4096, "Format [FAILED] Filesystem is FAT32 but fat32 was requested",
         dsComplete},
        {"NTFS", "", "exFAT", 4096, "Format [FAILED] Filesystem is exFAT but NTFS was requested",
         dsWrongFormat},
        {"", "32K", "FAT32", 4096, "Format [FAILED] Allocation Size is 4KB but 32KB was requested",
         dsWrongFormat},
    };
    // For "fat32" on FAT32, a FAILED line is logged, but the job still ends Complete, so the
    // deciding comparison ignores case. NTFS asked on exFAT, and 32K asked on 4 KB clusters, end
    // WrongFormat. An empty request logs no line for that value.
    for (const auto& c : cases) {
        TFakeVolume& stick = MountStick();
        stick.Information->FileSystem = c.Actual;
        stick.FreeSpace->BytesPerCluster = c.Cluster;
        FProject->FFileSystem = c.FileSystem;
        FProject->FAllocationSize = c.Allocation;
        const THeadlessDriveRow& row = RunJob({dsCopying, dsVerifying});
        EXPECT_EQ(row.State(), c.State) << c.FileSystem << '\n' << Log(row).toStdString();
        const QStringList failed = row.MainLog().filter("Format [FAILED]");
        EXPECT_EQ(failed, c.Line ? QStringList{c.Line} : QStringList()) << c.FileSystem;
        // Every round mounts the stick again, so the previous round's mount is removed first.
        FVolumes.Unmount(Dest());
    }
}

TEST_F(DrivePrepareTest, FormatUnmountsFormatsAndMountsAgainThenCopies) {
    // Clusters are 32768 bytes from the start, so the check after formatting with 32K finds what
    // was asked.
    MountStick().FreeSpace->BytesPerCluster = 32768;
    FDir.Write("dest0/Old/old.mp3", "old");
    // Initialize 3 gives a quick format, the word seen in the runner's call; 4, in the next test,
    // gives a full one.
    FProject->FInitializeDrive = 3;
    FProject->FFileSystem = "FAT32";
    FProject->FAllocationSize = "32K";
    const THeadlessDriveRow& row = RunJob(FormatCopyVerify);
    EXPECT_EQ(row.State(), dsComplete) << Log(row).toStdString();
    // The volume is taken off its mount point, formatted and mounted back at the same place, and
    // only then copied to; the old folder is gone.
    EXPECT_EQ(FRunner.Calls(),
              (QStringList{"Unmount /dev/sdz1 " + Dest(), "Format FAT32 32768 quick /dev/sdz1",
                           "Mount /dev/sdz1 " + Dest()}));
    EXPECT_FALSE(QFileInfo::exists(FDir.File("dest0/Old")));
    // The format slot the job took is given back once it ends.
    EXPECT_EQ(FormatLimiter().RunningActions(), 0);
}

// A failing format program fails nothing by itself: the checks after it judge the result.
TEST_F(DrivePrepareTest, FailingFormatProgramIsLoggedAndTheJobGoesOn) {
    MountStick();
    // The fake format program exits with code 3. The job still ends Complete, because the volume
    // checks after the format pass.
    FRunner.ExitCode = 3;
    FProject->FInitializeDrive = 4;
    const THeadlessDriveRow& row = RunJob(FormatCopyVerify);
    EXPECT_TRUE(row.MainLog().contains("Exec 'mkfs.fake' ' 0 full /dev/sdz1' [FAILED] Return Code 3"))
        << Log(row).toStdString();
    EXPECT_EQ(row.State(), dsComplete);
    EXPECT_EQ(FormatLimiter().RunningActions(), 0);
}

// Right before a format the destination must still be the whole removable volume the job
// started with, and the format must bring it back at the same place; else the job fails with
// nothing copied.
TEST_F(DrivePrepareTest, FormatRefusals) {
    const struct {
        const char* Name;
        std::function<void(DrivePrepareTest&, TFakeVolume&)> Arrange;
        const char* Line;
        bool Formats;
    } cases[] = {
        {"unknown file system", [](DrivePrepareTest& t, TFakeVolume&) { t.FProject->FFileSystem = "XFS"; },
         "Refused: the file system \"XFS\" is not one of FAT, FAT32, exFAT, NTFS and ext4", false},
        {"odd size", [](DrivePrepareTest& t, TFakeVolume&) { t.FProject->FAllocationSize = "3K"; },
         "Refused: the allocation size \"3K\" is not a power of two in bytes or in K", false},
        {"size with more",
         [](DrivePrepareTest& t, TFakeVolume&) { t.FProject->FAllocationSize = "4K -F 12"; },
         "Refused: the allocation size \"4K -F 12\"", false},
        {"fixed drive", [](DrivePrepareTest&, TFakeVolume& v) { v.DriveType = dtFixed; },
         "Refused: it is not a whole removable volume apart from the system", false},
        {"system", [](DrivePrepareTest&, TFakeVolume& v) { v.System = true; },
         "Refused: it is not a whole removable volume apart from the system", false},
        {"mounted twice",
         [](DrivePrepareTest& t, TFakeVolume& v) {
             // The same volume mounted a second time elsewhere, so the destination is no longer
             // its only mount and the format is refused before it runs.
             TFakeVolume again = v;
             again.Mount.MountPoint = "/media/other";
             t.FVolumes.Mount(again);
         },
         "Refused: its volume is also mounted at /media/other", false},
        {"not back",
         [](DrivePrepareTest& t, TFakeVolume&) {
             // Mounting after the format removes the volume from the destination instead, so the
             // volume never comes back there.
             t.FRunner.OnMount = [&t] { t.FVolumes.Unmount(t.Dest()); };
         },
         "[FAILED] The formatted volume could not be mounted again", true},
        {"another device back",
         [](DrivePrepareTest& t, TFakeVolume& v) {
             // After the format, another device with its own number is mounted at the destination,
             // which the job must not take for its volume.
             TFakeVolume other = v;
             other.Mount.Source = "/dev/sdy1";
             other.Mount.Device = 99;
             t.FRunner.OnMount = [&t, other] { t.FVolumes.Mount(other); };
         },
         "[FAILED] The formatted volume could not be mounted again", true},
    };
    for (const auto& c : cases) {
        TFakeVolume& stick = MountStick();
        FDir.Write("dest0/old.mp3", "old");
        FProject->FInitializeDrive = 3;
        c.Arrange(*this, stick);
        const THeadlessDriveRow& row = RunJob(FormatCopyVerify);
        EXPECT_EQ(row.State(), dsFailed) << c.Name << '\n' << Log(row).toStdString();
        EXPECT_TRUE(Log(row).contains(QString::fromUtf8(c.Line))) << c.Name << '\n' << Log(row).toStdString();
        // Only the two cases judged after the format reach the runner's Format call; the rest are
        // refused before it.
        EXPECT_EQ(!FRunner.Calls().filter("Format").isEmpty(), c.Formats) << c.Name;
        EXPECT_EQ(FDir.Read("dest0/old.mp3"), "old") << c.Name;
        EXPECT_FALSE(QFileInfo::exists(FDir.File("dest0/Book"))) << c.Name;
        EXPECT_EQ(FormatLimiter().RunningActions(), 0) << c.Name;
        // Volumes, runner calls, the mount hook, the project's format fields and the rows are
        // reset so that each case starts alike.
        FVolumes.Clear();
        FRunner.ClearCalls();
        FRunner.OnMount = {};
        FProject->FFileSystem.clear();
        FProject->FAllocationSize.clear();
        FRows.clear();
    }
}

// The stick is swapped while its job waits for a format slot.
TEST_F(DrivePrepareTest, VolumeChangedWhileWaitingIsNotFormatted) {
    TFakeVolume& stick = MountStick();
    FDir.Write("dest0/old.mp3", "old");
    FProject->FInitializeDrive = 3;
    // The test takes the only slot (the maximum of one set in the constructor), so the job has to
    // wait in dsWaiting.
    ASSERT_TRUE(FormatLimiter().OKToStartAction());
    THeadlessDriveRow& row = Start(FormatCopyVerify);
    ASSERT_TRUE(WaitUntil([&row] { return row.State() == dsWaiting; }));
    // Changing the serial makes the mounted volume another one while the job waits.
    stick.USB.Serial = "OTHER";
    // Freeing the slot lets the job go on to the checks that come right before the format.
    FormatLimiter().FinishAction();
    ASSERT_TRUE(WaitUntil([&row] { return row.Done(); }));
    EXPECT_EQ(row.State(), dsFailed);
    EXPECT_TRUE(Log(row).contains("Refused: its volume is not the one the job started with"))
        << Log(row).toStdString();
    // Refused before any runner call, so there is no unmount and no format.
    EXPECT_TRUE(FRunner.Calls().isEmpty());
    EXPECT_EQ(FDir.Read("dest0/old.mp3"), "old");
}

// Several sticks set to format: never more formats at once than the maximum, the others wait.
TEST_F(DrivePrepareTest, LimiterHoldsItsMaximumWithJobsWaiting) {
    FProject->FInitializeDrive = 3;
    for (const int maximum : {1, 2, 0}) {
        FormatLimiter().SetMaxConcurrentActions(maximum);
        // Hold keeps every started format running until Release, so the number running at once can
        // be counted.
        FRunner.Hold = true;
        FRunner.Started = 0;
        FRunner.PeakRunning = 0;
        FRows.clear();
        // A maximum of 0 means no limit, so all three sticks format together.
        const int expected = maximum == 0 ? 3 : maximum;
        // Mounted before any job starts: the fake volumes are not to change under running jobs.
        for (int i = 0; i < 3; ++i)
            MountStick(i);
        for (int i = 0; i < 3; ++i)
            Start(FormatCopyVerify, i);
        const auto count = [this](TDriveState state) {
            return int(std::count_if(FRows.begin(), FRows.end(),
                                     [state](const auto& r) { return r->State() == state; }));
        };
        // Waits until exactly the allowed formats have started and the remaining jobs wait for a
        // slot.
        ASSERT_TRUE(WaitUntil([&] {
            return FRunner.Started == expected && count(dsWaiting) == 3 - expected;
        })) << maximum;
        EXPECT_EQ(count(dsFormatting), expected) << maximum;
        EXPECT_EQ(FormatLimiter().RunningActions(), expected) << maximum;
        FRunner.Release();
        ASSERT_TRUE(WaitUntil([this] {
            return std::all_of(FRows.begin(), FRows.end(), [](const auto& r) { return r->Done(); });
        }));
        // PeakRunning is the most formats the runner had running at once during the round.
        EXPECT_EQ(FRunner.PeakRunning, expected) << maximum;
        EXPECT_EQ(FRunner.Started, 3) << maximum;
        EXPECT_EQ(count(dsComplete), 3) << maximum;
        EXPECT_EQ(FormatLimiter().RunningActions(), 0) << maximum;
        FVolumes.Clear();
    }
}

TEST_F(DrivePrepareTest, CancelWhileWaitingReleasesNothing) {
    MountStick();
    FProject->FInitializeDrive = 3;
    // The test holds the only slot, so the job waits and is cancelled while waiting.
    ASSERT_TRUE(FormatLimiter().OKToStartAction());
    THeadlessDriveRow& row = Start(FormatCopyVerify);
    ASSERT_TRUE(WaitUntil([&row] { return row.State() == dsWaiting; }));
    FWorkers.back()->Cancel();
    ASSERT_TRUE(WaitUntil([&row] { return row.Done(); }));
    // The count stays at the test's own slot, because the cancelled job never got one and so gives
    // nothing back. The test frees that slot itself below.
    EXPECT_EQ(FormatLimiter().RunningActions(), 1);
    EXPECT_TRUE(FRunner.Calls().isEmpty());
    FormatLimiter().FinishAction();
}

// A cancel stops the wait for the format program, which gets its grace period to end.
TEST_F(DrivePrepareTest, CancelDuringTheFormatWaitsForTheProgram) {
    // Runs twice: once the program ends after the cancel, and once it is held on until the
    // worker's 15-second grace runs out and it is killed.
    for (const bool endsInTime : {true, false}) {
        MountStick();
        FProject->FInitializeDrive = 3;
        FRunner.Hold = true;
        FRunner.Killed = 0;
        THeadlessDriveRow& row = Start(FormatCopyVerify);
        ASSERT_TRUE(WaitUntil([this] { return FRunner.Started > 0; }));
        FWorkers.back()->Cancel();
        const QString command = "Exec 'mkfs.fake' ' 0 quick /dev/sdz1'";
        ASSERT_TRUE(WaitUntil([&] {
            return row.MainLog().contains(command + " [FAILED] - still running when the job was cancelled");
        })) << Log(row).toStdString();
        if (endsInTime)
            FRunner.Release();
        ASSERT_TRUE(WaitUntil([&row] { return row.Done(); }));
        // The termination line appears only when the program was still held after the grace
        // period, and Killed counts that kill.
        EXPECT_EQ(row.MainLog().contains(command + " Terminated after 15 seconds"), !endsInTime)
            << Log(row).toStdString();
        EXPECT_EQ(FRunner.Killed, endsInTime ? 0 : 1);
        // Whether the program ended or was killed, the volume is mounted again exactly once.
        EXPECT_EQ(FRunner.Calls().filter("Mount /dev/sdz1").size(), 1) << "mounted again after a cancel";
        EXPECT_EQ(FormatLimiter().RunningActions(), 0);
        FRunner.Started = 0;
        FRunner.ClearCalls();
        FVolumes.Clear();
    }
}

// A stick pulled out halfway through the copy: the job fails and says where it was.
class TPulledStick : public IChunkIO {
public:
    // Cleared by the first write. The row's online check reads it, so after that write the job
    // finds the drive gone.
    std::atomic<bool> Online{true};
    // Reads go to the host, so only writing to the destination fails.
    ssize_t Read(int fd, char* buffer, size_t size) override { return HostChunkIO().Read(fd, buffer, size); }
    ssize_t Write(int, const char*, size_t) override {
        Online = false;
        // Every write fails with ENODEV, which the row's result keeps as its error code.
        errno = ENODEV;
        return -1;
    }
};

TEST_F(DrivePrepareTest, DestinationRemovedMidJobEndsFailed) {
    TPulledStick stick;
    FRows.push_back(std::make_unique<THeadlessDriveRow>(TDriveRowValues{Drive(), qint64(1) << 32, 0}));
    THeadlessDriveRow& row = *FRows.back();
    row.OnCheckOnline = [&stick] { return stick.Online.load(); };
    auto* worker =
        new TDriveCopyThread(&row, Drive(), QString(), QString(), {dsCopying, dsVerifying}, FProject, 4096);
    // The chunk IO replaces the host's for this worker only, and no volume services are set.
    worker->SetChunkIO(stick);
    worker->Start();
    ASSERT_TRUE(WaitUntil([&row] { return row.Done(); }));
    EXPECT_EQ(row.State(), dsFailed) << Log(row).toStdString();
    EXPECT_EQ(row.Result().ErrorCode, ENODEV);
    // Exactly one line says where the copy was when the drive disappeared.
    EXPECT_EQ(row.MainLog().filter("Drive " + Drive() + " removed during copy of ").size(), 1)
        << Log(row).toStdString();
}

// The label follows the file system's rules, and only a whole volume gets one.
TEST_F(DrivePrepareTest, VolumeLabelAfterTheCopy) {
    FProject->FSetDriveVolume = true;
    // On FAT32, ':' and '*' become spaces and the label is cut to 11 characters, so
    // "My:Book*Title, long" gives "My Book Tit". NTFS keeps it whole.
    FProject->FDriveVolume = "My:Book*Title, long";
    const struct {
        const char* FileSystem;
        bool WholeVolume;
        const char* Label;
    } cases[] = {
        {"FAT32", true, "My Book Tit"},
        {"NTFS", true, "My:Book*Title, long"},
        {"FAT32", false, nullptr},
    };
    for (const auto& c : cases) {
        TFakeVolume& stick = MountStick();
        stick.Information->FileSystem = c.FileSystem;
        // With WholeVolume false, no Label call is made at all.
        stick.Mount.WholeVolume = c.WholeVolume;
        const THeadlessDriveRow& row = RunJob({dsCopying, dsVerifying});
        EXPECT_EQ(row.State(), dsComplete) << Log(row).toStdString();
        EXPECT_EQ(FVolumes.Calls.filter("Label"),
                  c.Label ? QStringList{"Label " + Drive() + " \"" + c.Label + '"'} : QStringList())
            << c.FileSystem;
        FVolumes.Clear();
    }
}

} // namespace

// A read-back that may have come from the host's caches is never called an exact copy. Where the
// device's buffers cannot be dropped, the stick is mounted again instead, where that can be done.
TEST_F(DrivePrepareTest, VerifyThatCannotReachTheMediumIsNotComplete) {
    // The expected lines are this text followed by [OK], or by [FAILED] and the error.
    const QString dropped = "Read back from the medium: caches of /dev/sdz1 dropped";
    const struct {
        const char* Name;
        int DropError;
        bool Runner;
        TDriveState Ends;
        QStringList Lines;
    } cases[] = {
        {"dropped", 0, true, dsComplete, {dropped + " [OK]"}},
        {"mounted again",
         EPERM,
         true,
         dsComplete,
         {dropped + " [FAILED] - Error 1 - Operation not permitted",
          "Read back from the medium: /dev/sdz1 unmounted and mounted again [OK]"}},
        {"neither", EPERM, false, dsUnverified, {dropped + " [FAILED] - Error 1 - Operation not permitted"}},
    };
    for (const auto& c : cases) {
        // CacheDropError makes dropping the device's caches fail with that error, and 0 lets it
        // succeed.
        MountStick().CacheDropError = c.DropError;
        FRows.push_back(std::make_unique<THeadlessDriveRow>(TDriveRowValues{Drive(), qint64(1) << 32, 0}));
        THeadlessDriveRow& row = *FRows.back();
        auto* worker = new TDriveCopyThread(&row, Drive(), QString(), QString(), {dsCopying, dsVerifying},
                                            FProject, 4096);
        worker->SetVolumeServices(FVolumes);
        // Without a format runner, the job cannot unmount and mount again. A failed cache drop
        // then leaves the read-back unproven, and the job ends dsUnverified.
        if (c.Runner)
            worker->SetFormatRunner(FRunner);
        worker->Start();
        ASSERT_TRUE(WaitUntil([&row] { return row.Done(); }));
        EXPECT_EQ(row.State(), c.Ends) << c.Name << "\n" << Log(row).toStdString();
        const QStringList reads = row.DeviceLog().filter("Read back from the medium");
        EXPECT_EQ(reads, c.Lines) << c.Name;
        FVolumes.Clear();
        FRows.clear();
    }
}

// The host mounts the volume again in another folder after the job formatted it or wrote a label
// the file system takes only unmounted: the job, and its row, go on there.
TEST_F(DrivePrepareTest, JobFollowsItsVolumeToANewMountPoint) {
    const struct {
        const char* Step;
        int Initialize;
        TDriveStates Steps;
        QStringList Calls; // of the runner, with %1 the old mount point
    } cases[] = {
        {"format",
         3,
         FormatCopyVerify,
         {"Unmount /dev/sdz1 %1", "Format  0 quick /dev/sdz1", "Mount /dev/sdz1 %1"}},
        {"label",
         0,
         {dsCopying, dsVerifying},
         {"Unmount /dev/sdz1 %1", "Label /dev/sdz1 \"TALES\"", "Mount /dev/sdz1 %1"}},
    };
    FProject->FSetDriveVolume = true;
    FProject->FDriveVolume = "TALES";
    for (const auto& c : cases) {
        // Each case moves the volume to its own folder, "moved by format" or "moved by label".
        const QString moved = FDir.File(QString("moved by %1").arg(c.Step));
        TFakeVolume& stick = MountStick();
        stick.Information->FileSystem = "FAT32";
        // The label is taken only while the volume is not mounted.
        stick.LabelError = ENOTSUP;
        FProject->FInitializeDrive = c.Initialize;
        // MountAt is given the new folder, and the hook makes it real. It unmounts the old place,
        // renames the folder and mounts a copy of the stick there, with the label taken and set to
        // TALES.
        FRunner.MountAt = moved;
        FRunner.OnMount = [this, moved, again = stick]() mutable {
            FVolumes.Unmount(Dest());
            ASSERT_TRUE(QDir().rename(Dest(), moved));
            again.Mount.MountPoint = moved;
            again.LabelError = 0;
            again.Information->Label = "TALES";
            FVolumes.Mount(again);
        };
        const THeadlessDriveRow& row = RunJob(c.Steps);
        EXPECT_EQ(row.State(), dsComplete) << c.Step << '\n' << Log(row).toStdString();
        // The row's drive follows the volume to its new folder, and OwnRemount is false.
        EXPECT_EQ(row.Drive(), moved + '/') << c.Step;
        EXPECT_FALSE(row.OwnRemount()) << c.Step;
        EXPECT_TRUE(QFileInfo::exists(moved + "/Book/01.mp3")) << c.Step;
        // The main log names both the old drive and the new mount point.
        EXPECT_TRUE(row.MainLog().contains("Drive " + Drive() + " is mounted again at " + moved + '/'))
            << Log(row).toStdString();
        EXPECT_TRUE(row.DeviceLog().contains("Volume label \"TALES\" [OK]")) << Log(row).toStdString();
        QStringList calls;
        for (const QString& call : c.Calls)
            calls << call.arg(Dest());
        // The format call shows an empty file system and an allocation of 0, because this project
        // asks for neither: "Format  0 quick".
        EXPECT_EQ(FRunner.Calls(), calls) << c.Step;
        FRunner.ClearCalls();
        FRunner.OnMount = {};
        FVolumes.Clear();
        FRows.clear();
        QDir(moved).removeRecursively();
        // The destination folder was renamed away, so it is made again for the next case.
        QDir().mkpath(Dest());
    }
}

// A project that asks for the capacity probe: the stick's volume is taken off its mount point, its
// drive probed and mounted again before anything is emptied or written. A counterfeit ends the
// job with its real size and the stick as it was; a probe that cannot run ends it too; a folder
// destination is no drive and is not probed.
TEST_F(DrivePrepareTest, CapacityProbeComesBeforeAnythingIsWritten) {
    constexpr qint64 MiB = 1024 * 1024;
    const struct {
        const char* Name;
        bool Stick;
        qint64 Stored;
        bool Devices;
        int Refusal;
        TDriveState State;
        const char* Line;
    } cases[] = {
        // First: no stick is mounted at the folder yet.
        {"folder", false, 48 * MiB, true, 0, dsComplete,
         "Capacity probe of %1 skipped: it is not a whole removable volume apart from the system"},
        {"genuine", true, 512 * MiB, true, 0, dsComplete,
         "Capacity probe of %1: it stores all the 536870912 bytes (0.54 GB) it claims, probed in"},
        {"counterfeit", true, 48 * MiB, true, 0, dsFailed,
         "Capacity probe of %1 [FAILED] Counterfeit drive: it claims 536870912 bytes (0.54 GB) but stores "
         "only 50331648 bytes (0.05 GB)"},
        {"no raw access", true, 512 * MiB, false, 0, dsFailed,
         "Capacity probe of %1 [FAILED] Refused: this host offers no raw access to drives"},
        {"refused", true, 512 * MiB, true, EBUSY, dsFailed,
         "Capacity probe of %1 [FAILED] Refused: /dev/sdz1 is refused"},
    };
    // The probe is asked for in every case. The folder case runs first, before any stick has been
    // mounted at dest0.
    FProject->FProbeCapacity = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FRunner.ClearCalls();
        if (c.Stick)
            MountStick();
        QDir(Dest() + "/Book").removeRecursively();
        FDir.Write("dest0/old.txt", "old");
        // The drive claims 512 MiB, which is 536870912 bytes. The counterfeit stores 48 MiB, which
        // is 50331648 bytes and prints as 0.05 GB.
        TFakeProbeDrive drive(512 * MiB, c.Stored);
        TFakeProbeDevices devices(drive);
        devices.Refusal = c.Refusal;
        // Without probe devices, the host offers no raw access, and the job fails.
        FProbes = c.Devices ? &devices : nullptr;
        const THeadlessDriveRow& row = RunJob(EmptyCopyVerify);
        EXPECT_EQ(row.State(), c.State) << Log(row).toStdString();
        const QString line = QString::fromUtf8(c.Line).arg(Drive());
        EXPECT_TRUE(Log(row).contains(line)) << Log(row).toStdString();
        // old.txt survives exactly when the job failed, because the probe comes before emptying.
        // The copy exists only when the job completed.
        EXPECT_EQ(QFileInfo::exists(Dest() + "/old.txt"), c.State == dsFailed);
        EXPECT_EQ(QFileInfo::exists(Dest() + "/Book/01.mp3"), c.State == dsComplete);
        // RealCapacity is set only for a stick that stores less than it claims, and stays 0
        // otherwise.
        EXPECT_EQ(row.RealCapacity(), c.Stick && c.Stored < 512 * MiB ? c.Stored : 0);
        EXPECT_TRUE(drive.Changed().empty());
        if (c.Stick && c.Devices) {
            EXPECT_EQ(devices.Opened(), QStringList{"/dev/sdz1"});
            // For the probe, the volume is taken off the destination and mounted back at the same
            // place, and these are the first two runner calls.
            EXPECT_EQ(FRunner.Calls().mid(0, 2),
                      (QStringList{"Unmount /dev/sdz1 " + Dest(), "Mount /dev/sdz1 " + Dest()}));
        }
    }
}
