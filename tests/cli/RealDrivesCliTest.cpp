#include <QDir>
#include <QFile>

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

    static QString TableState(const TRun& r, const QString& dest) {
        for (const QString& line : QString::fromUtf8(r.Out).split('\n'))
            if (line.startsWith(dest + ' '))
                return line.mid(dest.size()).simplified().section(' ', 0, 0);
        return {};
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

} // namespace
