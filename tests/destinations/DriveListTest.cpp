/*
 * Tests the drive list against a fake host: sticks and folders are made with Stick and Folder,
 * rows come from InitFrames, AddFrames or AddImage, and each test waits with WaitIdle before it
 * checks a row's state, device log and copied files. The host records the questions it was asked,
 * the answers it gave, its errors and the main log, so a test can see what the list said and did.
 * ImageRowTest swaps in its own image-attach hook. That hook records each file system requested
 * for a blank image and refuses a blank image offered none. Otherwise it returns a TFakeImage that
 * lists itself in a shared list until it is destroyed.
 */
#include <QCoreApplication>
#include <QDir>
#include <QMimeData>

#include "DestinationFixture.h"
#include "FakeProbeDrive.h"
#include "IAttachedImage.h"
#include "OSError.h"
#include "QelStrings.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "VolumeNotice.h"

namespace {

using DriveListTest = DestinationTest;

// An image attached by the fake host: a stick while it lives, taken away when it goes.
class TFakeImage : public IAttachedImage {
public:
    // Appending on construction, and removing one entry on destruction, makes the shared list show
    // exactly which images are attached at any moment.
    TFakeImage(QString image, QString mountPoint, TFakeVolumeServices& volumes,
               std::shared_ptr<QStringList> attached)
        : FImage(std::move(image)), FMountPoint(std::move(mountPoint)), FVolumes(volumes),
          FAttached(std::move(attached)) {
        *FAttached << FImage;
    }
    // Destruction is what the tests treat as detaching: the entry leaves the shared list and the
    // fake volume is unmounted, so a removed row leaves FAttached empty.
    ~TFakeImage() override {
        FAttached->removeOne(FImage);
        FVolumes.Unmount(FMountPoint);
    }
    QString MountPoint() const override { return FMountPoint; }
    // Every fake image reports the same device node, and the Add Image test expects it in the main
    // log line.
    QString Device() const override { return QStringLiteral("/dev/loop7"); }

private:
    QString FImage;
    QString FMountPoint;
    // Not owned: unmounting goes to the fixture's fake volume services.
    TFakeVolumeServices& FVolumes;
    // Shared: the list frees its images after the test's own members are gone.
    std::shared_ptr<QStringList> FAttached;
};

class ImageRowTest : public DestinationTest {
protected:
    ImageRowTest() {
        // The hook records the requested file system before it can throw, so a refused attach
        // still shows up in FBlankFileSystems.
        FHost.OnAttachImage = [this](const QString& image, const QString& blankFileSystem) {
            FBlankFileSystems << blankFileSystem;
            // Only an image whose name ends in blank.img and which is offered no file system is
            // refused, with EINVAL. Its message is the text the blank-image test expects in the
            // errors and in the main log.
            if (image.endsWith(QStringLiteral("blank.img")) && blankFileSystem.isEmpty())
                throw EOSError(EINVAL, image + QStringLiteral(" holds no file system"));
            // The mount point is a new 64 MiB fake stick (64 << 20 = 67,108,864 bytes) named after
            // the image. For example, "ejected.img" gives stick "ejected", with its trailing
            // separator chopped off.
            const QString name = QFileInfo(image).completeBaseName();
            return std::make_unique<TFakeImage>(image, Stick(name, 64 << 20).chopped(1), FHost.Volumes,
                                                FAttached);
        };
    }
    // Runs events until the queued release of a row is done.
    static void SettleEvents() {
        // Ten rounds of processEvents is the fixed allowance for the queued release to finish.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<QStringList> FAttached = std::make_shared<QStringList>();
    // The blank file systems in the order the hook was called; "" stands for a request with none.
    QStringList FBlankFileSystems;
};

// Drive initialisation 2 in operating mode 1 (Fast Copy) should copy each arriving stick and empty
// it, with no question to the operator.
TEST_F(DriveListTest, FastCopyCopiesEveryArrivingStickWithoutAsking) {
    const auto book = MakeBook();
    book->FInitializeDrive = 2;
    Settings().OperatingMode = 1;
    const QString first = Stick("e", 8'000'000'000);
    // InitFrames takes mount points without the trailing separator that Stick returns, hence
    // chopped(1); the same pattern recurs below.
    FList->InitFrames({first.chopped(1)});
    ASSERT_EQ(FList->Frames().size(), 1u);
    TDriveFrame* row = FList->Frames().front();
    EXPECT_EQ(row->Project(), book.get());
    EXPECT_TRUE(row->ExecStates().Contains(dsCopying));
    EXPECT_TRUE(row->ExecStates().Contains(dsEmptying));
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsComplete) << row->DeviceLog().join('\n').toStdString();
    EXPECT_TRUE(Holds(first, "Book/02 Two.mp3"));
    EXPECT_TRUE(FHost.Questions.isEmpty());
    // The first stick, 8,000,000,000 bytes, becomes the reference size for later sticks.
    EXPECT_TRUE(FHost.MainLog.contains(
        "Drive " + first + " set Fast Copy Mode reference disk size: " + SizeText(8'000'000'000)));

    // Within the range of the first stick: copied too. Far larger: back to Standard, verify only.
    const QString near = Stick("f", 32'000'000'000);
    // With the 8 GB reference, 32 GB is still taken but 40 GB is not: it is left uncopied, and its
    // row ends Not Connected.
    const QString far = Stick("g", 40'000'000'000);
    FList->InitFrames({near.chopped(1), far.chopped(1)});
    for (TDriveFrame* frame : FList->Frames())
        WaitIdle(frame);
    EXPECT_TRUE(Holds(near, "a.mp3"));
    EXPECT_FALSE(Holds(far, "a.mp3"));
    // Only the out-of-range stick asks the host for Standard mode, so exactly one request is
    // expected.
    EXPECT_EQ(FHost.StandardModeRequests, 1);
    EXPECT_TRUE(FHost.MainLog.contains(
        "Drive " + far + " terminated Fast Copy Mode due to size out of range: " + SizeText(40'000'000'000)));
    EXPECT_EQ(FList->FindFrame(far)->DriveState(), dsNotConnected);
}

// The device log's header comes first, and what the job start logs stays below it.
TEST_F(DriveListTest, FastCopyOfAFolderEmptiesItInsteadOfFormatting) {
    // Initialisation 3 on a folder: a folder is not a root directory, so the job empties it, never
    // formats it, and logs that once.
    const auto book = MakeBook();
    book->FInitializeDrive = 3;
    Settings().OperatingMode = 1;
    const QString folder = Folder("dest");
    FList->AddFrames({folder}, 1);
    TDriveFrame* row = FList->FindFrame(folder);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->ExecStates().Contains(dsEmptying));
    EXPECT_FALSE(row->ExecStates().Contains(dsFormatting));
    WaitIdle(row);
    const QStringList log = row->DeviceLog();
    // The first log line is the header, so nothing the job logs at start lands above it.
    EXPECT_TRUE(log.first().endsWith(" DNXCopy 1.2.3.4 device log"));
    EXPECT_EQ(log.filter(folder +
                         " is not a root directory and cannot be formatted, removing all folders and "
                         "files instead.")
                  .size(),
              1)
        << log.join('\n').toStdString();
    EXPECT_EQ(row->DriveState(), dsComplete);
}

TEST_F(DriveListTest, FastVerifyVerifiesEveryArrivingStick) {
    const auto book = MakeBook();
    // Operating mode 2 (Fast Verify): the row only verifies. Writing an extra a.mp3 onto the stick
    // makes it Different, and nothing is copied.
    Settings().OperatingMode = 2;
    const QString stick = Stick("e", qint64(8) << 30);
    FDir.Write("e/a.mp3", "top");
    FList->InitFrames({stick.chopped(1)});
    TDriveFrame* row = FList->FindFrame(stick);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Project(), book.get());
    EXPECT_EQ(row->ExecStates(), TDriveStates{dsVerifying});
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsDifferent) << row->DeviceLog().join('\n').toStdString();
    EXPECT_FALSE(Holds(stick, "Book/01 One.mp3"));
}

TEST_F(DriveListTest, OnlyRemovableVolumesAndFoldersGetRows) {
    // Only the removable stick is expected to get a volume row. The fixed disk and the CD-ROM
    // below are offered too, but get none.
    Stick("e", qint64(8) << 30);
    TFakeVolume disk;
    disk.Mount = {FDir.File("disk"), "/dev/sdb1", 3, true};
    disk.DriveType = dtFixed;
    disk.FreeSpace = TDiskFreeSpace{4096, 1000, 10};
    disk.Information = TVolumeInformation{"DATA", 2, "ext4", {}};
    FHost.Volumes.Mount(disk);
    TFakeVolume disc = disk;
    disc.Mount = {FDir.File("cd"), "/dev/sr0", 4, true};
    disc.DriveType = dtCDROM;
    FHost.Volumes.Mount(disc);
    const QString folder = Folder("disk/audio");

    // InitialiseFrames picks up the stick that is already mounted. The explicit calls for the disk
    // and the CD-ROM must add nothing, while a folder on the fixed disk still gets a row.
    FList->InitialiseFrames();
    FList->InitialiseFrame(FDir.File("disk"), 1);
    FList->InitialiseFrame(FDir.File("cd"), 1);
    FList->AddFrames({folder}, 1);
    ASSERT_EQ(FList->Frames().size(), 2u);
    EXPECT_NE(FList->FindFrame(FDir.File("e")), nullptr);
    EXPECT_NE(FList->FindFrame(folder), nullptr);
    EXPECT_EQ(FList->DiskDriveCount(), 1);
    EXPECT_EQ(FList->FolderDriveCount(), 1);
    // The caption counts one disk (the stick) and one folder, matching DiskDriveCount and
    // FolderDriveCount.
    EXPECT_EQ(FList->CaptionText(), "Drives (1 disks, 1 folders)");
    EXPECT_TRUE(FList->CloseAllEnabled());
    EXPECT_TRUE(FList->EjectAllEnabled());
}

TEST_F(DriveListTest, RemovalFreesFreeRowsAndKeepsBusyOnes) {
    // There are three sticks: one idle, one disabled through SetProjectIndex(0), and one given the
    // project and then kept busy copying.
    const auto book = MakeBook();
    const QString idle = Stick("e", qint64(8) << 30);
    const QString disabled = Stick("f", qint64(8) << 30);
    const QString busy = Stick("g", qint64(8) << 30);
    FList->InitFrames({idle.chopped(1), disabled.chopped(1), busy.chopped(1)});
    FList->FindFrame(disabled)->SetProjectIndex(0);
    TDriveFrame* copying = FList->FindFrame(busy);
    copying->SetProject(book);
    const auto waitAll = [this] {
        for (TDriveFrame* frame : FList->Frames())
            WaitIdle(frame);
    };
    waitAll();

    // A refresh keeps the operator's choices and leaves the copy alone.
    copying->StartCopy(-1);
    // Refreshing while the copy runs must keep all three rows, the disabled state and the running
    // job's project.
    FList->RefreshActionClick();
    EXPECT_EQ(FList->Frames().size(), 3u);
    EXPECT_EQ(FList->FindFrame(disabled)->ConnectState(), csDisabled);
    EXPECT_EQ(FList->FindFrame(busy), copying);
    EXPECT_TRUE(copying->JobRunning());
    EXPECT_EQ(copying->Project(), book.get());
    waitAll();

    // Pulled out during its job, the stick's row stays and its job ends Failed, saying why.
    copying->StartCopy(-1);
    // The volumes are unmounted first, as a stick pulled from the port would be, before the list
    // hears of the removal.
    for (const QString& stick : {idle, disabled, busy})
        FHost.Volumes.Unmount(stick.chopped(1));
    FList->RemoveFrames({idle.chopped(1), disabled.chopped(1), busy.chopped(1)});
    // The idle and disabled rows are freed; only the busy row survives, keeping its project.
    ASSERT_EQ(FList->Frames().size(), 1u);
    EXPECT_EQ(FList->Frames().front(), copying);
    EXPECT_EQ(copying->Project(), book.get());
    WaitIdle(copying);
    EXPECT_EQ(copying->DriveState(), dsFailed) << copying->DeviceLog().join('\n').toStdString();
    // The failure reason names the busy stick and appears once in its device log.
    EXPECT_EQ(copying->DeviceLog().filter(" Drive " + busy + " removed during ").size(), 1)
        << copying->DeviceLog().join('\n').toStdString();
}

// A running job keeps its row, its state and its log through a refresh and a change of mode,
// both as it starts (its row not yet showing a step) and in its middle.
TEST_F(DriveListTest, RefreshAndModeChangesLeaveARunningJobAlone) {
    const auto book = MakeBook();
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    QStringList before;
    // The disturbance is a refresh plus a cycle through modes 2, 1 and 0. Afterwards the same row
    // must remain with its project, and the log recorded before the disturbance must still be its
    // unchanged prefix.
    const auto disturb = [this, row, &before, &stick, &book] {
        EXPECT_TRUE(row->JobRunning());
        before = row->DeviceLog();
        FList->RefreshActionClick();
        for (const int mode : {2, 1, 0}) {
            Settings().OperatingMode = mode;
            FList->OperatingModeChanged(mode);
        }
        EXPECT_EQ(FList->FindFrame(stick), row);
        EXPECT_EQ(row->Project(), book.get());
        EXPECT_EQ(row->DeviceLog().mid(0, before.size()), before);
    };
    bool inMiddle = false;
    // inMiddle limits the mid-job disturbance to the first line containing "Copy \"", so disturb
    // runs twice in all: once right after StartCopy, and once here.
    QObject::connect(row, &TDriveFrame::LogLineAdded, row, [&inMiddle, &disturb](const QString& line) {
        if (!inMiddle && line.contains("Copy \"")) {
            inMiddle = true;
            disturb();
        }
    });
    row->StartCopy(-1);
    disturb();
    WaitIdle(row);
    ASSERT_TRUE(inMiddle);
    EXPECT_EQ(row->DriveState(), dsComplete) << row->DeviceLog().join('\n').toStdString();
    EXPECT_EQ(row->DeviceLog().mid(0, before.size()), before);
    // Exactly one header shows the log was never restarted by the refresh or the mode changes.
    EXPECT_EQ(row->DeviceLog().filter(" device log").size(), 1);
}

// A volume notice names what the host has: device node, file system, label, model and serial. A
// removed volume is no longer there to ask: the row that showed it tells.
TEST_F(DriveListTest, VolumeNoticesNameTheDeviceAndItsFacts) {
    // Model and serial appear in the notice only with USB details switched on.
    Settings().ShowUSBDetails = true;
    const QString stick = Stick("e", qint64(8) << 30, "MUSIC");
    FLastStick->USB = {"Cruzer Blade", "4C530001"};
    const QString mountPoint = stick.chopped(1);
    const QString facts = " (FAT32, label \"MUSIC\", model Cruzer Blade, serial 4C530001)";
    // The inserted notice is built from the host's facts for the mounted volume: file system,
    // label, model and serial.
    EXPECT_EQ(VolumeNoticeText(*FList, mountPoint, true), mountPoint + ": /dev/sde inserted" + facts);
    FList->InitFrames({mountPoint});
    WaitIdle(FList->FindFrame(stick));
    FHost.Volumes.Unmount(mountPoint);
    // By now the volume is unmounted, so the same facts must come from the row that showed it.
    EXPECT_EQ(VolumeNoticeText(*FList, mountPoint, false), mountPoint + ": /dev/sde removed" + facts);
    // A folder is no volume of its own; a volume without a row is known by its mount point.
    const QString folder = Folder("plain").chopped(1);
    EXPECT_EQ(VolumeNoticeText(*FList, folder, true), folder + ": volume inserted");
    EXPECT_EQ(VolumeNoticeText(*FList, folder, false), folder + ": volume removed");
}

// A row's own job takes its stick off to format it, and the service mounts it again in another
// folder: neither notice is a stick pulled or a new one. The row goes with its volume, and the
// job completes there.
TEST_F(DriveListTest, FormattingRowFollowsItsVolumeToItsNewFolder) {
    // The fake format runner lets the test act as the service that mounts the formatted volume.
    TFakeFormatRunner formats;
    FHost.Formats = &formats;
    const auto book = MakeBook();
    book->FInitializeDrive = 3;
    const QString stick = Stick("e", 8'000'000'000);
    const QString moved = FDir.File("moved");
    formats.MountAt = moved;
    // What the service does on the job's mount: the volume leaves its folder for another, and
    // the window hears of both.
    formats.OnMount = [this, stick, moved, volume = *FLastStick]() mutable {
        FHost.Volumes.Unmount(stick.chopped(1));
        ASSERT_TRUE(QDir().rename(stick.chopped(1), moved));
        volume.Mount.MountPoint = moved;
        FHost.Volumes.Mount(volume);
        // The removal and the re-add are the window's two notices. They run inside FList's
        // invokeMethod call and must not give the moved volume a second row.
        QMetaObject::invokeMethod(FList.get(), [this, stick, moved] {
            FList->RemoveFrames({stick.chopped(1)});
            FList->InitFrames({moved});
        });
    };
    TDriveFrame* row = AttachedRow(stick, book);
    row->StartCopy(-1);
    WaitIdle(row);
    ASSERT_EQ(FList->Frames().size(), 1u) << "the remounted stick got a row of its own";
    EXPECT_EQ(FList->Frames().front(), row);
    EXPECT_EQ(row->DriveState(), dsComplete) << row->DeviceLog().join('\n').toStdString();
    // The row now names the new folder, with the trailing '/' that drive paths carry.
    EXPECT_EQ(row->Drive(), moved + '/');
    EXPECT_FALSE(row->OwnRemount());
    EXPECT_TRUE(Holds(moved + '/', "Book/02 Two.mp3"));
}

// A stick the capacity probe finds counterfeit fails, and its row says how much it really stores;
// the next job starts without that note.
TEST_F(DriveListTest, CounterfeitStickShowsItsRealSizeInItsRow) {
    TFakeFormatRunner formats;
    FHost.Formats = &formats;
    const auto book = MakeBook();
    book->FProbeCapacity = true;
    const QString stick = Stick("e", 8'000'000'000);
    // The probe drive claims 8,000,000,000 bytes but holds 1 << 30 = 1,073,741,824. The hint
    // divides the claimed size by 2^30: 8,000,000,000 / 1,073,741,824 is about 7.45, giving
    // "7.45GB".
    TFakeProbeDrive counterfeit(8'000'000'000, qint64(1) << 30);
    TFakeProbeDevices devices(counterfeit);
    FHost.Probes = &devices;
    TDriveFrame* row = AttachedRow(stick, book);
    row->StartCopy(-1);
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsFailed) << row->DeviceLog().join('\n').toStdString();
    EXPECT_TRUE(row->StateHint().contains(
        "Counterfeit drive: it stores only 1GB (1,073,741,824 bytes) of the 7.45GB"))
        << row->StateHint().toStdString();
    EXPECT_FALSE(Holds(stick, "Book/02 Two.mp3"));

    // The second job runs without probing; the row must complete and its hint must lose the
    // counterfeit note.
    book->FProbeCapacity = false;
    row->StartCopy(-1);
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsComplete) << row->DeviceLog().join('\n').toStdString();
    EXPECT_FALSE(row->StateHint().contains("Counterfeit")) << row->StateHint().toStdString();
}

TEST_F(DriveListTest, SummaryCountsStatesAndSortingFollowsThem) {
    const QString a = Stick("a", qint64(8) << 30);
    const QString b = Stick("b", qint64(8) << 30);
    const QString c = Stick("c", qint64(8) << 30);
    // Rows are added as c, a, b but listed as a, b, c, so the list starts out ordered by drive
    // path.
    FList->InitFrames({c.chopped(1), a.chopped(1), b.chopped(1)});
    for (TDriveFrame* frame : FList->Frames())
        WaitIdle(frame);
    const auto order = [this] {
        QStringList drives;
        for (const TDriveFrame* frame : FList->Frames())
            drives << frame->Drive();
        return drives;
    };
    EXPECT_EQ(order(), QStringList({a, b, c}));
    EXPECT_EQ(FList->DriveStateSummary(true), "3 Not Connected");

    FList->FindFrame(b)->SetDriveState(dsFailed);
    FList->FindFrame(c)->SetDriveState(dsCopying);
    // With true, the summary is HTML, and the Failed count is shown in bold dark red; with false
    // it is plain text.
    EXPECT_EQ(FList->DriveStateSummary(true),
              "1 Copying, 1 Not Connected, <font color=\"#a00000\"><b>1 Failed</b></font>");
    EXPECT_EQ(FList->DriveStateSummary(false), "1 Copying, 1 Not Connected, 1 Failed");
    FList->SortByStateActionClick(true);
    // Sorted by state, b (Failed) comes before a (Not Connected), which comes before c (Copying).
    EXPECT_EQ(order(), QStringList({b, a, c}));
    EXPECT_EQ(FHost.MainLog.last(), "Sort Drives By State selected");
    FList->FindFrame(a)->SetDriveState(dsOverSize);
    // The order follows state changes without a second click: Over Size puts a ahead of the failed
    // b.
    EXPECT_EQ(order(), QStringList({a, b, c}));
    FList->FindFrame(c)->SetDriveState(dsNotConnected);
}

TEST_F(DriveListTest, CopyAllAsksOnceForEveryRowHoldingData) {
    const auto book = MakeBook();
    // Both sticks hold data after attaching, so Copy All must ask once, naming them all.
    book->FInitializeDrive = 1;
    const QString e = Stick("e", qint64(8) << 30, "MUSIC");
    const QString f = Stick("f", qint64(8) << 30, "");
    FList->InitFrames({e.chopped(1), f.chopped(1)});
    FList->AttachAllDrives(book);
    for (TDriveFrame* frame : FList->Frames())
        WaitIdle(frame);
    // With answer 2 the list stops after its one question, and no row starts a job.
    FHost.Answers = {2};
    FList->CopyAllDrives(book.get());
    ASSERT_EQ(FHost.Questions.size(), 1);
    // The question lists each drive followed by its label in brackets; stick f has an empty label,
    // so nothing is bracketed after it.
    EXPECT_TRUE(
        FHost.Questions.first().startsWith("Copying will first delete the subfolders on: 2 drives holding "
                                           "data -\x1F\n\r\n   " +
                                           e + "  [MUSIC] \n   " + f + " \n\nYes: "))
        << FHost.Questions.first().toStdString();
    EXPECT_FALSE(FList->AnyFramesExecuting(nullptr));

    // With answer 7 every row starts, none deletes subfolders, and each one completes.
    FHost.Answers = {7};
    FList->CopyAllDrives(book.get());
    EXPECT_EQ(FHost.Questions.size(), 2);
    for (TDriveFrame* frame : FList->Frames())
        EXPECT_TRUE(frame->JobRunning());
    for (TDriveFrame* frame : FList->Frames()) {
        EXPECT_FALSE(frame->ExecStates().Contains(dsDeletingDirs));
        WaitIdle(frame);
        EXPECT_EQ(frame->DriveState(), dsComplete);
    }
}

TEST_F(DriveListTest, RowDroppedOnAProjectIsAttachedWhenItMayTakeIt) {
    const auto book = MakeBook();
    const QString e = Stick("e", qint64(8) << 30);
    const QString f = Stick("f", qint64(8) << 30);
    FList->InitFrames({e.chopped(1), f.chopped(1)});
    for (TDriveFrame* frame : FList->Frames())
        WaitIdle(frame);
    TDriveFrame* row = FList->FindFrame(e);
    TDriveFrame* disabled = FList->FindFrame(f);
    disabled->SetProjectIndex(0);
    // Wraps bytes as a row drag under the list's own MIME type.
    const auto drag = [](const QByteArray& bytes) {
        auto data = std::make_unique<QMimeData>();
        data->setData(TDriveList::RowDragMimeType, bytes);
        return data;
    };
    // A drop is refused in three cases: from a disabled row, from hand-made bytes not produced by
    // RowDragData, and onto a project with a critical error.
    EXPECT_FALSE(FList->CanAcceptDroppedRow(*drag(TDriveList::RowDragData(*disabled)), book.get()));
    EXPECT_FALSE(FList->CanAcceptDroppedRow(*drag("1:" + e.toUtf8()), book.get()));
    book->CriticalError = true;
    EXPECT_FALSE(FList->CanAcceptDroppedRow(*drag(TDriveList::RowDragData(*row)), book.get()));
    book->CriticalError = false;
    ASSERT_TRUE(FList->CanAcceptDroppedRow(*drag(TDriveList::RowDragData(*row)), book.get()));
    FList->AttachDroppedRow(*drag(TDriveList::RowDragData(*row)), book.get());
    EXPECT_EQ(row->Project(), book.get());
    // Only the dropped row is attached; the disabled row keeps no project.
    EXPECT_EQ(disabled->Project(), nullptr);
    WaitIdle(row);
}

TEST_F(DriveListTest, DisabledDrivesComeBackDisabled) {
    // The '|' in the folder name checks that the stored form of disabled drives keeps such a path
    // whole.
    const QString odd = Folder("odd|name");
    const QString plain = Stick("e", qint64(8) << 30);
    FList->AddFrames({odd}, 1);
    FList->InitFrames({plain.chopped(1)});
    FList->FindFrame(odd)->SetProjectIndex(0);
    const QString stored = FList->GetDisabledDrives();

    // A fresh list rebuilds the rows before it is given the stored text, the order in which a
    // restart would apply it.
    FList = std::make_unique<TDriveList>(FHost);
    FList->AddFrames({odd}, 1);
    FList->InitFrames({plain.chopped(1)});
    FList->SetDisabledDrives(stored);
    EXPECT_EQ(FList->FindFrame(odd)->ConnectState(), csDisabled);
    // Only the drive disabled before storing comes back disabled.
    EXPECT_EQ(FList->FindFrame(plain)->ConnectState(), csConnectable);
    for (TDriveFrame* frame : FList->Frames())
        WaitIdle(frame);
}

} // namespace

// The window's Add Image: the image becomes a row and stays attached while the row lives, through
// a refresh too, and is detached whichever way the row goes.
TEST_F(ImageRowTest, ImageStaysAttachedWhileItsRowLives) {
    // Each way of removing the row must detach the image: removing its volume, ejecting it, or
    // replacing the whole list.
    const struct {
        const char* Name;
        std::function<void(TDriveFrame*)> Remove;
    } ways[] = {
        {"its volume removed", [this](TDriveFrame* row) { FList->RemoveFrames({row->Drive().chopped(1)}); }},
        {"ejected", [](TDriveFrame* row) { row->EjectDriveActionClick(); }},
        {"the list closed", [this](TDriveFrame*) { FList = std::make_unique<TDriveList>(FHost); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        // The image file is named after the way, spaces turned to hyphens, e.g. "ejected.img".
        const QString image = FDir.Write(QString::fromLatin1(way.Name).replace(u' ', u'-') + ".img", "image");
        TDriveFrame* row = FList->AddImage(image);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(*FAttached, QStringList{image});
        EXPECT_TRUE(FHost.MainLog.contains("Image " + image + " attached as /dev/loop7 at " +
                                           row->Drive().chopped(1)));
        EXPECT_EQ(row->DriveType(), dtRemovable);
        WaitIdle(row);

        // A refresh must keep the same row object for the image, not rebuild it.
        FList->RefreshActionClick();
        WaitIdle(row);
        ASSERT_EQ(FList->Frames().size(), 1u);
        EXPECT_EQ(FList->Frames().front(), row) << "a refresh rebuilt the image's row";
        EXPECT_TRUE(FList->IsImageRow(row));

        // A second attach of the same file is refused; the error names the drive that already
        // holds it, and the image list is unchanged.
        EXPECT_EQ(FList->AddImage(image), nullptr) << "one file attached twice";
        ASSERT_FALSE(FHost.Errors.isEmpty());
        EXPECT_EQ(FHost.Errors.last(), image + " is attached already, as " + row->Drive());
        EXPECT_EQ(*FAttached, QStringList{image});

        way.Remove(row);
        // The release of the row is queued, so events must run before the detach shows in
        // FAttached.
        SettleEvents();
        EXPECT_TRUE(FAttached->isEmpty());
        EXPECT_TRUE(FList->Frames().empty());
    }
}

// A blank image is formatted for the first open project that asks for a format; with none, it is
// refused with its reason in the main log and on screen, and gets no row.
TEST_F(ImageRowTest, BlankImageTakesTheFormatOfAnOpenProjectOrIsRefused) {
    // The blank image is 4096 zero bytes. With no open project it is offered no file system, so
    // the hook refuses it.
    const QString blank = FDir.Write("blank.img", QByteArray(4096, '\0'));
    EXPECT_EQ(FList->AddImage(blank), nullptr);
    EXPECT_TRUE(FList->Frames().empty());
    EXPECT_EQ(FHost.Errors, QStringList{blank + " holds no file system"});
    EXPECT_EQ(FHost.MainLog.last(), "Add Image " + blank + " [FAILED] - " + blank + " holds no file system");

    // "Plain" asks for no format, so it is passed over. "Formatted" uses initialisation 3 with
    // ntfs, which reaches the hook as "NTFS".
    MakeBook("Plain");
    const auto formatted = MakeBook("Formatted");
    formatted->FInitializeDrive = 3;
    formatted->FFileSystem = "ntfs";
    ASSERT_NE(FList->AddImage(blank), nullptr);
    EXPECT_EQ(FBlankFileSystems, QStringList({"", "NTFS"}));
}
