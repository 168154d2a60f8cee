#include <QAction>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "DriveList.h"
#include "DriveListFrame.h"
#include "HostServices.h"
#include "HostTools.h"
#include "IDeviceEvents.h"
#include "IFormatRunner.h"
#include "IVolumeServices.h"
#include "MainCopyForm.h"
#include "MainLog.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "QelTranslate.h"
#include "ScriptedProjectHost.h"
#include "ShellFixture.h"
#include "VelmoCopyDataMod.h"

// The window on the system's disk service, built as the program builds it: the host's volume
// services, device events and format runner, with image files standing for sticks.
namespace {

const QByteArray Bom("\xEF\xBB\xBF");

class RealDrivesWindow : public ShellTest {
protected:
    void SetUp() override {
        if (const QString why = DiskServiceUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
        OpenMainLog(QStringLiteral("0.0.0.0"));
        FVolumes = CreateHostVolumeServices();
        FFormats = CreateHostFormatRunner();
        FForm = std::make_unique<TMainCopyForm>(CreateHostDeviceEvents(), FProjectHost, *FVolumes,
                                                QStringLiteral("1.2.3.4"));
        FForm->SetFormatRunner(*FFormats);
    }
    void TearDown() override {
        if (FForm)
            FForm->ForceShutdownAllThreads(10000);
        FForm.reset();
    }

    static QString LoopDevicesOf(const QString& image) {
        QProcess losetup;
        losetup.start(QStringLiteral("losetup"), {QStringLiteral("-j"), image});
        losetup.waitForFinished();
        return QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    }

    TScriptedProjectHost FProjectHost;
    std::unique_ptr<IVolumeServices> FVolumes;
    std::unique_ptr<IFormatRunner> FFormats;
    std::unique_ptr<TMainCopyForm> FForm;
};

// An image added in the window is formatted by its row's job: the row sees its volume vanish for
// the format and come back elsewhere, takes neither for a pulled stick or a new one, follows it,
// and ends Complete with every file as the source has it. Closing the window detaches the image.
TEST_F(RealDrivesWindow, ImageRowIsFormattedFollowsItsVolumeAndEndsComplete) {
    const QStringList names = {"01 Start.mp3", "02 Middle.mp3", "03 End.mp3"};
    const QList<QByteArray> contents = {QByteArray(300000, 's'), QByteArray("middle").repeated(5000), "end"};
    for (int i = 0; i < names.size(); ++i)
        FTemp.Write("src/Book/" + names[i], contents[i]);
    const QString projectFile = FTemp.Write(
        "Window.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Window\r\nOnlyExts=mp3\r\n"
                                "VerifyFileMD5=3\r\nInitializeDrive=3\r\nFileSystem=ext4\r\n"
                                "DriveVolume=WINDOW\r\nSetDriveVolume=1\r\n\r\n"
                                "[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
    TServiceImage made;
    ASSERT_EQ(made.Make("ext4", "BEFORE", 64), QString());
    TProjectFrame* panel = FForm->ProjectList()->OpenProjectFromFile(projectFile);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->GetProject()->CriticalError);

    TDriveList& rows = FForm->DriveList()->List();
    TDriveFrame* row = rows.AddImage(made.Image());
    ASSERT_NE(row, nullptr) << MainLogTexts().join('\n').toStdString();
    const QString before = row->Drive();
    const QString device = row->MountPoint();
    ASSERT_TRUE(device.startsWith("/dev/loop")) << device.toStdString();
    panel->findChild<QAction*>(QStringLiteral("AttachAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&rows] { return !rows.AnyJobRunning(); }, 60000));
    ASSERT_EQ(row->Project(), panel->GetProject());

    FDialogs.Answers = {mrYes, mrYes, mrYes};
    row->CopyActionClick();
    ASSERT_TRUE(QTest::qWaitFor([&rows] { return !rows.AnyJobRunning(); }, 180000));
    const std::string log = row->DeviceLog().join('\n').toStdString();
    ASSERT_EQ(rows.Frames().size(), 1u) << "the remounted volume got a row of its own\n" << log;
    EXPECT_EQ(rows.Frames().front(), row);
    EXPECT_EQ(row->DriveState(), dsComplete) << log;
    EXPECT_NE(row->Drive(), before) << "the service mounted the new file system in the same folder";
    EXPECT_TRUE(QFileInfo(row->Drive()).isDir()) << row->Drive().toStdString();
    for (int i = 0; i < names.size(); ++i) {
        // The project's player takes the files of a single folder to the root.
        QFile copied(row->Drive() + names[i]);
        ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << copied.fileName().toStdString();
        EXPECT_EQ(copied.readAll(), contents[i]) << names[i].toStdString();
    }
    const TProbedVolume probed = ProbeVolume(device);
    EXPECT_EQ(probed.Type, "ext4");
    EXPECT_EQ(probed.Label, "WINDOW");
    // The device events did report the volume leaving its first folder; the row ignored it.
    bool removalSeen = false;
    for (const QString& line : MainLogTexts())
        removalSeen = removalSeen || (line.startsWith(before.chopped(1) + ": ") && line.contains(" removed"));
    EXPECT_TRUE(removalSeen) << MainLogTexts().join('\n').toStdString();

    EXPECT_FALSE(LoopDevicesOf(made.Image()).isEmpty());
    FForm.reset();
    EXPECT_EQ(LoopDevicesOf(made.Image()), QString()) << "the closed window left the image attached";
}

} // namespace
