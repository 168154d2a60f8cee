#include <csignal>
#include <iostream>

#include <QElapsedTimer>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "CliFixture.h"
#include "HostTools.h"

// The tool on image files attached and mounted by the system's disk service, as sticks are.
namespace {

const QByteArray Marker = QByteArray("MARKER-BLOCK-0123456789-").repeated(4000);

struct TFileSystemCase {
    const char* Mkfs;
    const char* Shown;
};

const TFileSystemCase FileSystems[] = {{"ext4", "ext4"}, {"exfat", "exFAT"}, {"ntfs", "NTFS"}};

class RealDrivesCli : public CliTest {
protected:
    QString FProject;

    void SetUp() override {
        if (const QString why = DiskServiceUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        FDir.Write("src/Book/01 Start.mp3", QByteArray(300000, 's'));
        FDir.Write("src/Book/02 Middle.mp3", Marker);
        FDir.Write("src/Book/03 End.mp3", "end");
        FProject =
            FDir.Write("Tales.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\n"
                                              "OnlyExts=mp3\r\nVerifyFileMD5=3\r\nInitializeDrive=0\r\n\r\n"
                                              "[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
    }
};

// A block changed on the medium after the copy is found, whatever the file system's driver
// keeps cached above the device.
TEST_F(RealDrivesCli, VerifyReadsTheMediumNotACache) {
    for (const TFileSystemCase& fs : FileSystems) {
        SCOPED_TRACE(fs.Mkfs);
        TServiceImage stick;
        ASSERT_EQ(stick.Make(fs.Mkfs, "TALES", 64), QString());
        ASSERT_EQ(stick.Attach(), QString());
        ASSERT_EQ(stick.Mount(), QString());
        const TRun copy = Run({"copy", "--log", FDir.File("copy.log"), FProject, stick.MountPoint()});
        ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
        ASSERT_EQ(TableState(copy, stick.MountPoint()), "Complete");

        ASSERT_EQ(stick.Damage(Marker.left(200)), QString());
        const TRun verify = Run({"verify", "--log", FDir.File("verify.log"), FProject, stick.MountPoint()});
        EXPECT_EQ(verify.ExitCode, 1) << verify.Out.toStdString();
        EXPECT_EQ(TableState(verify, stick.MountPoint()), "Different") << verify.Out.toStdString();
        EXPECT_TRUE(verify.Out.contains("02 Middle.mp3 - has different file content"))
            << verify.Out.toStdString();
        // The log says how the medium was reached.
        EXPECT_TRUE(verify.Out.contains("Read back from the medium")) << verify.Out.toStdString();
    }
}

// Whether the kernel here has the driver the disk service mounts the type with (NTFS through
// its FUSE driver).
bool ServiceMounts(const QString& mkfs) {
    QFile filesystems("/proc/filesystems");
    if (!filesystems.open(QIODevice::ReadOnly))
        return false;
    const QString driver = mkfs == "ntfs" ? "fuseblk" : mkfs;
    for (const QString& line : QString::fromLatin1(filesystems.readAll()).split('\n'))
        if (line.section('\t', -1) == driver)
            return true;
    return false;
}

// The project's label reaches the medium on every file system: those that take it only while not
// mounted are unmounted for it, and the copy goes on wherever the service mounts them again.
TEST_F(RealDrivesCli, LabelIsWrittenOnTheMedium) {
    FProject = FDir.Write("Labelled.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\n"
                                                    "OnlyExts=mp3\r\nVerifyFileMD5=3\r\nInitializeDrive=0\r\n"
                                                    "DriveVolume=NEWBOOK\r\nSetDriveVolume=1\r\n\r\n"
                                                    "[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
    for (const TFileSystemCase& fs : FileSystems) {
        SCOPED_TRACE(fs.Mkfs);
        if (!ServiceMounts(fs.Mkfs)) {
            // exFAT takes a label only unmounted, and the service cannot mount it again here.
            std::cout << fs.Mkfs << ": not run here, the disk service cannot mount it on this machine\n";
            continue;
        }
        TServiceImage stick;
        ASSERT_EQ(stick.Make(fs.Mkfs, "OLD", 64), QString());
        ASSERT_EQ(stick.Attach(), QString());
        ASSERT_EQ(stick.Mount(), QString());
        const TRun copy = Run({"copy", "--log", FDir.File("copy.log"), FProject, stick.MountPoint()});
        EXPECT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
        EXPECT_EQ(TableState(copy, stick.MountPoint()), "Complete") << copy.Out.toStdString();
        EXPECT_TRUE(copy.Out.contains("Volume label \"NEWBOOK\" [OK]")) << copy.Out.toStdString();
        EXPECT_EQ(ProbeVolume(stick.Device()).Label, "NEWBOOK");
    }
}

// Where the tool may not drop a device's buffers (no CAP_SYS_ADMIN, as for a desktop user), the
// verify takes the stick's file system off and mounts it again through the disk service, and so
// still finds a block changed beneath the FUSE driver's cache.
TEST_F(RealDrivesCli, VerifyWithoutTheRightToDropBuffersMountsTheStickAgain) {
    // Loop devices stand for sticks only when the settings say so; only a stick is mounted again.
    FDir.Write("user/DNXCopy.ini", "[DNXCopy Options]\r\nOfferLoopDevices=1\r\n");
    TServiceImage stick;
    ASSERT_EQ(stick.Make("ntfs", "TALES", 64), QString());
    ASSERT_EQ(stick.Attach(), QString());
    ASSERT_EQ(stick.Mount(), QString());
    const TRun copy = Run({"copy", "--log", FDir.File("copy.log"), FProject, stick.MountPoint()});
    ASSERT_EQ(TableState(copy, stick.MountPoint()), "Complete") << copy.Out.toStdString();
    ASSERT_EQ(stick.Damage(Marker.left(200)), QString());

    FLauncher = {"setpriv", "--inh-caps=-sys_admin", "--bounding-set=-sys_admin", "--"};
    const TRun verify = Run({"verify", "--log", FDir.File("verify.log"), FProject, stick.MountPoint()});
    EXPECT_EQ(verify.ExitCode, 1) << verify.Out.toStdString() << verify.Err.toStdString();
    EXPECT_EQ(TableState(verify, stick.MountPoint()), "Different") << verify.Out.toStdString();
    EXPECT_TRUE(verify.Out.contains(
        ("Read back from the medium: buffers of " + stick.Device() + " written out and dropped [FAILED]")
            .toUtf8()))
        << verify.Out.toStdString();
    EXPECT_TRUE(verify.Out.contains(
        ("Read back from the medium: " + stick.Device() + " unmounted and mounted again [OK]").toUtf8()))
        << verify.Out.toStdString();
}

// A stick formatted by the job gets the file system and the label the project asks for, and the
// copy goes on wherever the service mounts the new file system.
TEST_F(RealDrivesCli, FormatWithFileSystemAndLabel) {
    // Loop devices stand for sticks only when the settings say so; a format needs a stick.
    FDir.Write("user/DNXCopy.ini", "[DNXCopy Options]\r\nOfferLoopDevices=1\r\n");
    const struct {
        const char* FileSystem;
        const char* Type; // as blkid names it
    } cases[] = {{"ext4", "ext4"}, {"NTFS", "ntfs"}, {"FAT32", "vfat"}, {"exFAT", "exfat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileSystem);
        const QString project = FDir.Write(
            QString("Format %1.dnxcopy").arg(c.FileSystem),
            Bom +
                "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\nOnlyExts=mp3\r\nVerifyFileMD5=3\r\n"
                "InitializeDrive=3\r\nFileSystem=" +
                QByteArray(c.FileSystem) +
                "\r\nDriveVolume=FORMATTED\r\nSetDriveVolume=1\r\n\r\n"
                "[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
        TServiceImage stick;
        ASSERT_EQ(stick.Make("ext4", "", 64), QString());
        ASSERT_EQ(stick.Attach(), QString());
        ASSERT_EQ(stick.Mount(), QString());
        const TRun copy = Run({"copy", "--yes", "--log", FDir.File("copy.log"), project, stick.MountPoint()});
        EXPECT_EQ(ProbeVolume(stick.Device()).Type, c.Type) << copy.Out.toStdString();
        if (!ServiceMounts(c.Type)) {
            // The job formats, then cannot mount the new file system: it says so and fails.
            EXPECT_EQ(copy.ExitCode, 1);
            EXPECT_TRUE(copy.Out.contains("The formatted volume could not be mounted again"))
                << copy.Out.toStdString();
            std::cout << c.FileSystem
                      << ": only the format ran here, the disk service cannot mount it on this machine\n";
            continue;
        }
        EXPECT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
        EXPECT_EQ(TableState(copy, stick.MountPoint()), "Complete") << copy.Out.toStdString();
        EXPECT_EQ(ProbeVolume(stick.Device()).Label, "FORMATTED");
        EXPECT_TRUE(copy.Out.contains("is mounted again at ")) << copy.Out.toStdString();
    }
}

// An image file given as a destination is a drive for the run: a blank one is formatted as the
// project asks, labelled, copied onto, verified and detached again.
TEST_F(RealDrivesCli, BlankImageBecomesAFormattedLabelledCopy) {
    const QString project =
        FDir.Write("Image.dnxcopy",
                   Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\nOnlyExts=mp3\r\n"
                         "VerifyFileMD5=3\r\nInitializeDrive=3\r\nFileSystem=NTFS\r\nDriveVolume=MASTER\r\n"
                         "SetDriveVolume=1\r\n\r\n[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
    const QString image = FDir.File("blank.img");
    {
        QFile blank(image);
        ASSERT_TRUE(blank.open(QIODevice::WriteOnly) && blank.resize(64 << 20));
    }
    const TRun copy = Run({"copy", "--yes", "--log", FDir.File("copy.log"), project, image});
    EXPECT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    EXPECT_EQ(TableState(copy, image), "Complete") << copy.Out.toStdString();
    const TProbedVolume made = ProbeVolume(image);
    EXPECT_EQ(made.Type, "ntfs");
    EXPECT_EQ(made.Label, "MASTER");
    // Detached: no loop device holds the image any more.
    QProcess losetup;
    losetup.start("losetup", {"-j", image});
    ASSERT_TRUE(losetup.waitForFinished());
    EXPECT_EQ(losetup.readAllStandardOutput(), QByteArray());

    // The image holds the project byte for byte: a verify on its own says so.
    const TRun verify = Run({"verify", "--content", "--log", FDir.File("verify.log"), project, image});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out.toStdString() << verify.Err.toStdString();

    // An image without a file system is refused when the project asks for no format.
    const TRun refused = Run({"verify", "--log", FDir.File("refused.log"), FProject,
                              FDir.Write("empty.img", QByteArray(1 << 20, '\0'))});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_TRUE(refused.Err.contains("holds no file system, and the project asks for no format"))
        << refused.Err.toStdString();
}

// A stick pulled out while its job copies ends Failed, with the reason and the log kept, never as
// an empty slot; the tool says so in its exit code.
TEST_F(RealDrivesCli, StickPulledDuringTheCopyEndsFailed) {
    for (int i = 0; i < 40; ++i)
        FDir.Write(QString("src/Book/Part %1.mp3").arg(i, 2, 10, QChar('0')),
                   QByteArray(1 << 20, char('a' + i % 26)));
    TServiceImage stick;
    ASSERT_EQ(stick.Make("ext4", "PULLED", 128), QString());
    ASSERT_EQ(stick.Attach(), QString());
    ASSERT_EQ(stick.Mount(), QString());
    const QString mountPoint = stick.MountPoint();

    QProcess tool;
    tool.setProcessEnvironment(Environment({}));
    tool.start(DNX_CLI_PATH, {"copy", "--log", FDir.File("copy.log"), FProject, mountPoint});
    QByteArray out;
    while (!out.contains("Copy \"") && tool.waitForReadyRead(30000))
        out += tool.readAllStandardOutput();
    ASSERT_TRUE(out.contains("Copy \"")) << out.toStdString();
    ASSERT_EQ(stick.Pull(), QString());
    ASSERT_TRUE(tool.waitForFinished(60000));
    out += tool.readAllStandardOutput();
    const TRun run{tool.exitCode(), out, tool.readAllStandardError()};
    EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_EQ(TableState(run, mountPoint), "Failed") << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("removed during ")) << run.Out.toStdString();
}

// A station run of the tool, read line by line while it waits for drives.
class TStation {
public:
    TStation(const QProcessEnvironment& env, const QStringList& args) {
        FTool.setProcessEnvironment(env);
        FTool.start(DNX_CLI_PATH, QStringList{"station"} + args);
        WaitFor([this] { return FErr.contains("Waiting for drives"); });
    }
    ~TStation() {
        if (FTool.state() != QProcess::NotRunning) {
            FTool.kill();
            FTool.waitForFinished();
        }
    }
    // Reads what the tool says until the condition holds or a minute passed.
    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000 && FTool.state() != QProcess::NotRunning) {
            FTool.waitForReadyRead(100);
            FOut += FTool.readAllStandardOutput();
            FErr += FTool.readAllStandardError();
        }
        return done();
    }
    // The event line of the device in that state, with its reason; empty when there is none.
    bool HasEvent(const QString& device, const QString& state) const {
        return !Event(device, state).isEmpty();
    }
    QString Event(const QString& device, const QString& state) const {
        for (const QString& line : QString::fromUtf8(FOut).split('\n')) {
            const QStringList fields = line.split("  ");
            if (fields.size() >= 4 && fields[2] == device && fields[3] == state)
                return line;
        }
        return {};
    }
    // Ctrl-C, then the exit code.
    int Interrupt() {
        // Never kill(0): that would reach the tests' own process group.
        if (const qint64 pid = FTool.processId(); pid > 0)
            ::kill(pid_t(pid), SIGINT);
        return Finished();
    }
    // Waits for the tool to end on its own; its exit code.
    int Finished() {
        EXPECT_TRUE(FTool.waitForFinished(60000));
        FOut += FTool.readAllStandardOutput();
        FErr += FTool.readAllStandardError();
        return FTool.exitCode();
    }
    std::string Said() const { return (FOut + FErr).toStdString(); }

private:
    QProcess FTool;
    QByteArray FOut;
    QByteArray FErr;
};

// What of the book is missing or different in the folder; empty when it holds every source file
// byte for byte.
QString BookDifference(const TTempDir& dir, const QString& root) {
    for (const char* name : {"01 Start.mp3", "02 Middle.mp3", "03 End.mp3"}) {
        QFile copy(root + "/" + name);
        if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != dir.Read(QString("src/Book/") + name))
            return copy.fileName() + " " +
                   QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ");
    }
    return {};
}

// A station started with no drives takes each image attached while it runs, copies and verifies
// it, and reports a line per drive; Ctrl-C ends it with every drive Complete.
TEST_F(RealDrivesCli, StationWorksEachArrivingDrive) {
    FDir.Write("user/DNXCopy.ini", "[DNXCopy Options]\r\nOfferLoopDevices=1\r\nMountInsertedDrives=1\r\n");
    const QString report = FDir.File("runs.csv");
    // Drives of other work on this machine are left alone.
    TStation station(Environment({}),
                     {"--new-only", "--report", report, "--log", FDir.File("station.log"), FProject});
    TServiceImage sticks[3];
    for (TServiceImage& stick : sticks) {
        ASSERT_EQ(stick.Make("ext4", "", 32), QString());
        ASSERT_EQ(stick.Attach(), QString());
        ASSERT_TRUE(station.WaitFor([&] { return station.HasEvent(stick.Device(), "Complete"); }))
            << station.Said();
    }
    EXPECT_EQ(station.Interrupt(), 0) << station.Said();
    QFile csv(report);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << station.Said();
    for (const TServiceImage& stick : sticks) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QByteArray& l) {
            return l.contains("," + stick.Device().toUtf8() + ",");
        });
        ASSERT_NE(line, lines.end()) << stick.Device().toStdString();
        EXPECT_TRUE(line->contains(",stick.img,")) << line->toStdString();
        EXPECT_TRUE(line->contains(",Complete,3,")) << line->toStdString();
        const QStringList mounted = MountPointsOf(stick.Device());
        ASSERT_FALSE(mounted.isEmpty());
        EXPECT_EQ(BookDifference(FDir, mounted.first()).toStdString(), "") << stick.Device().toStdString();
    }
}

// A drive pulled out mid-copy is a Failed line with its reason; the station goes on with the next
// drive, ends by itself once the drives asked for are Complete, and its exit code says that not
// every drive ended Complete.
TEST_F(RealDrivesCli, StationGoesOnAfterAPulledDrive) {
    for (int i = 0; i < 40; ++i)
        FDir.Write(QString("src/Book/Part %1.mp3").arg(i, 2, 10, QChar('0')),
                   QByteArray(1 << 20, char('a' + i % 26)));
    FDir.Write("user/DNXCopy.ini", "[DNXCopy Options]\r\nOfferLoopDevices=1\r\nMountInsertedDrives=1\r\n");
    TStation station(Environment({}), {"--new-only", "--max", "1", "--report", FDir.File("runs.csv"), "--log",
                                       FDir.File("station.log"), FProject});
    TServiceImage pulled;
    ASSERT_EQ(pulled.Make("ext4", "", 128), QString());
    ASSERT_EQ(pulled.Attach(), QString());
    ASSERT_TRUE(station.WaitFor([&] { return station.HasEvent(pulled.Device(), "Copying"); }))
        << station.Said();
    ASSERT_EQ(pulled.Pull(), QString());
    ASSERT_TRUE(station.WaitFor([&] { return station.HasEvent(pulled.Device(), "Failed"); }))
        << station.Said();
    EXPECT_TRUE(station.Event(pulled.Device(), "Failed").contains("removed during")) << station.Said();

    TServiceImage next;
    ASSERT_EQ(next.Make("ext4", "", 128), QString());
    ASSERT_EQ(next.Attach(), QString());
    EXPECT_TRUE(station.WaitFor([&] { return station.HasEvent(next.Device(), "Complete"); }))
        << station.Said();
    EXPECT_EQ(station.Finished(), 1) << station.Said();
}

} // namespace
