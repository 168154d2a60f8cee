#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include "CliFixture.h"
#include "HostTools.h"

// The capacity probe on drives of our own: a counterfeit one made by tests/fakedrive (a FUSE file
// that claims more than it stores, wrapping every offset) attached as a loop device, and honest
// image files.
namespace {

constexpr qint64 MiB = 1024 * 1024;

// What a command prints after "Real capacity:", in bytes; -1 when it printed none.
qint64 RealCapacity(const TRun& run) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Real capacity: +(\\d+) bytes")).match(QString::fromUtf8(run.Out));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QByteArray FileHash(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// An image file with random bytes here and there over its whole size and holes between.
QString MakeFilledImage(const TTempDir& dir, qint64 size) {
    const QString path = dir.File(QStringLiteral("honest.img"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    for (qint64 at = 0; at < size; at += 7 * MiB + 4096) {
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.seek(at);
        file.write(chunk.left(int(std::min<qint64>(chunk.size(), size - at))));
    }
    return path;
}

// The counterfeit drive mounted in a temporary folder, its file attached as a loop device.
// Everything is undone when the object goes.
class TCounterfeitDrive {
public:
    ~TCounterfeitDrive() {
        // Every loop device on the file is ours, also one a failed run left attached.
        QProcess attached;
        attached.start(QStringLiteral("losetup"), {QStringLiteral("-n"), QStringLiteral("-O"),
                                                   QStringLiteral("NAME"), QStringLiteral("-j"), File()});
        attached.waitForFinished(30000);
        for (const QString& loop :
             QString::fromLocal8Bit(attached.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), loop.trimmed()});
        if (FProcess.state() != QProcess::NotRunning) {
            if (!RunTool(QStringLiteral("fusermount3"), {QStringLiteral("-u"), FDir.Path()}).isEmpty())
                RunTool(QStringLiteral("fusermount3"), {QStringLiteral("-uz"), FDir.Path()});
            FProcess.waitForFinished(10000);
        }
    }

    // Empty on success, else why not.
    QString Start(qint64 claimed, qint64 stored) {
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral(DNX_FAKEDRIVE_PATH),
                       {QStringLiteral("--claimed=%1").arg(claimed),
                        QStringLiteral("--stored=%1").arg(stored), FDir.Path(), QStringLiteral("-f"),
                        QStringLiteral("-s")});
        QElapsedTimer clock;
        clock.start();
        while (QFileInfo(File()).size() != claimed) {
            if (FProcess.state() == QProcess::NotRunning || clock.elapsed() > 10000)
                return QStringLiteral("the fake drive did not come up: ") +
                       QString::fromLocal8Bit(FProcess.readAll());
            QThread::msleep(50);
        }
        return {};
    }

    QString Attach() {
        QProcess losetup;
        // Reads must reach the fake, not a cache of the loop driver's own.
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"),
                                                  QStringLiteral("--direct-io=off"), File()});
        if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
            return QStringLiteral("no loop device: ") +
                   QString::fromLocal8Bit(losetup.readAllStandardError());
        FLoop = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        return {};
    }

    QString File() const { return FDir.File(QStringLiteral("drive.img")); }
    QString Loop() const { return FLoop; }

private:
    TTempDir FDir;
    QProcess FProcess;
    QString FLoop;
};

QString FuseUnavailable() {
    if (const QString why = MountingUnavailable(); !why.isEmpty())
        return why;
    if (!QFile::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("this machine offers no FUSE");
    return {};
}

class ProbeCli : public CliTest {};

TEST_F(ProbeCli, FindsTheCounterfeitAndItsRealSize) {
    if (const QString why = FuseUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TCounterfeitDrive drive;
    ASSERT_EQ(drive.Start(512 * MiB, 48 * MiB), QString());
    ASSERT_EQ(drive.Attach(), QString());
    const TRun probe = Run({"probe", drive.Loop()});
    EXPECT_EQ(probe.ExitCode, 5) << probe.Out.toStdString() << probe.Err.toStdString();
    EXPECT_TRUE(probe.Out.contains("Claimed capacity: 536870912 bytes (0.54 GB)")) << probe.Out.toStdString();
    EXPECT_TRUE(probe.Out.contains("Result:           counterfeit")) << probe.Out.toStdString();
    EXPECT_NEAR(double(RealCapacity(probe)), double(48 * MiB), 0.05 * 48 * MiB) << probe.Out.toStdString();
}

TEST_F(ProbeCli, HonestImagePassesAndKeepsItsBytes) {
    const QString image = MakeFilledImage(FDir, 256 * MiB);
    ASSERT_FALSE(image.isEmpty());
    const QByteArray before = FileHash(image);
    const TRun probe = Run({"probe", image});
    EXPECT_EQ(probe.ExitCode, 0) << probe.Out.toStdString() << probe.Err.toStdString();
    EXPECT_TRUE(probe.Out.contains("Result:           genuine")) << probe.Out.toStdString();
    EXPECT_EQ(RealCapacity(probe), 256 * MiB);
    EXPECT_TRUE(probe.Out.contains("Time taken:")) << probe.Out.toStdString();
    EXPECT_EQ(FileHash(image), before);
}

// Nothing is written on what is not a whole drive apart from everything else, and the refusal
// names why.
TEST_F(ProbeCli, RefusesWhatItMustNotWrite) {
    const TRun folder = Run({"probe", FDir.Path()});
    EXPECT_EQ(folder.ExitCode, 1);
    EXPECT_TRUE(folder.Err.contains("is neither a drive nor an image file")) << folder.Err.toStdString();
    const TRun missing = Run({"probe", FDir.File("missing.img")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_TRUE(missing.Err.contains("No such file")) << missing.Err.toStdString();

    if (const QString why = MountingUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TMountedImage mounted;
    ASSERT_EQ(mounted.Format("mkfs.ext4", {"-q"}, 16), QString());
    ASSERT_EQ(mounted.AttachLoop(), QString());
    // Read-only, so that the file system itself changes nothing of the image.
    ASSERT_EQ(mounted.Mount("mount", {"-o", "ro"}), QString());
    const QByteArray before = FileHash(mounted.Image());
    const TRun loop = Run({"probe", mounted.LoopDevice()});
    EXPECT_EQ(loop.ExitCode, 1);
    EXPECT_TRUE(loop.Err.contains("has a volume mounted at " + mounted.MountPoint().toUtf8()))
        << loop.Err.toStdString();
    const TRun image = Run({"probe", mounted.Image()});
    EXPECT_EQ(image.ExitCode, 1);
    EXPECT_TRUE(image.Err.contains("is attached as " + mounted.LoopDevice().toUtf8()))
        << image.Err.toStdString();
    ASSERT_EQ(mounted.Unmount(), QString());
    EXPECT_EQ(FileHash(mounted.Image()), before);
}

// A project that asks for the probe refuses the counterfeit before it writes anything.
TEST_F(ProbeCli, ProjectWithTheProbeRefusesTheCounterfeit) {
    if (const QString why = FuseUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (const QString why = DiskServiceUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TCounterfeitDrive drive;
    ASSERT_EQ(drive.Start(512 * MiB, 48 * MiB), QString());
    // A file system that stays within what the drive stores, as a counterfeit's does when it is new.
    ASSERT_EQ(RunTool("mkfs.ext4", {"-q", "-F", "-E", "nodiscard", drive.File(), "32M"}), QString());
    FDir.Write("src/Book/01 Start.mp3", QByteArray(300000, 's'));
    const QString project = FDir.Write(
        "Tales.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\nOnlyExts=mp3\r\n"
                               "InitializeDrive=2\r\nProbeCapacity=1\r\n\r\n"
                               "[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
    const TRun copy = Run({"copy", "--yes", "--log", FDir.File("copy.log"), project, drive.File()});
    EXPECT_EQ(copy.ExitCode, 1) << copy.Out.toStdString() << copy.Err.toStdString();
    EXPECT_EQ(TableState(copy, drive.File()), "Failed") << copy.Out.toStdString();
    EXPECT_TRUE(
        copy.Out.contains("[FAILED] Counterfeit drive: it claims 536870912 bytes (0.54 GB) but stores only "
                          "50331648 bytes (0.05 GB)"))
        << copy.Out.toStdString();
    QProcess debugfs;
    debugfs.start("debugfs", {"-R", "ls -l /", drive.File()});
    ASSERT_TRUE(debugfs.waitForFinished(30000));
    const QByteArray listing = debugfs.readAllStandardOutput();
    EXPECT_TRUE(listing.contains("lost+found")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("Book")) << listing.toStdString();
}

} // namespace
