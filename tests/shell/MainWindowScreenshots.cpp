/*
 * Writes PNG pictures of the main window for the documentation, and only when `DNX_SCREENSHOT_DIR`
 * is set. The fixture uses the host's real volume services and loads settings, language and the
 * main log as the window expects. One test opens the shipped example projects, links them to three
 * temporary destination folders, copies them and grabs the window in each operating mode. The
 * other grabs the empty first screen. Both fix the window size and log height, so the pictures do
 * not depend on stored layout.
 */
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveListFrame.h"
#include "FakeDeviceEvents.h"
#include "HostServices.h"
#include "IVolumeServices.h"
#include "MainCopyForm.h"
#include "MainLog.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "QelTranslate.h"
#include "ScriptedProjectHost.h"
#include "ShellFixture.h"
#include "VelmoCopyDataMod.h"

namespace {

class MainWindowScreenshots : public ShellTest {
protected:
    MainWindowScreenshots() {
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
        OpenMainLog(QStringLiteral("0.0.0.0"));
    }
    TScriptedProjectHost FProjectHost;
    // Real volume services are used instead of fakes, so the destination rows describe folders of
    // this machine.
    std::unique_ptr<IVolumeServices> FVolumes = CreateHostVolumeServices();
};

} // namespace

// Pictures of the main window with the example project and a second one, three destination
// folders of this machine copied, in each operating mode, for the documentation; runs only when
// DNX_SCREENSHOT_DIR names the folder to write them to.
TEST_F(MainWindowScreenshots, TwoProjectsThreeFoldersInEachMode) {
    const QString folder = qEnvironmentVariable("DNX_SCREENSHOT_DIR");
    // Without the environment variable the test is skipped, not failed.
    if (folder.isEmpty())
        GTEST_SKIP() << "DNX_SCREENSHOT_DIR is not set";
    // The example projects are looked for in the `examples` folder beside the test program's own
    // folder.
    const QString examples =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../examples"));
    QStringList destinations;
    for (const char* name : {"Player A", "Player B", "Player C"}) {
        // Each destination ends in a slash and is created before rows are added for it.
        destinations << FTemp.File(QStringLiteral("dest/") + QLatin1String(name)) + u'/';
        QDir().mkpath(destinations.last());
    }

    TMainCopyForm form(std::make_unique<TFakeDeviceEvents>(), FProjectHost, *FVolumes,
                       QStringLiteral("0.1.0.0"));
    TProjectListFrame& projects = *form.ProjectList();
    TProjectFrame* example = projects.OpenProjectFromFile(examples + QStringLiteral("/Example.dnxcopy"));
    ASSERT_NE(example, nullptr);
    ASSERT_FALSE(example->GetProject()->FSourceList.empty()) << examples.toStdString();
    TProjectFrame* songs = projects.OpenProjectFromFile(examples + QStringLiteral("/audio/Songs"));
    ASSERT_NE(songs, nullptr);

    TDriveList& rows = form.DriveList()->List();
    rows.AddFrames(destinations, 1);
    ASSERT_EQ(rows.Frames().size(), 3u);
    // Two rows take the example project and one takes the songs project, so both panels show
    // linked destinations.
    rows.Frames()[0]->SetProject(example->SharedProject());
    rows.Frames()[1]->SetProject(example->SharedProject());
    rows.Frames()[2]->SetProject(songs->SharedProject());
    // Attaching starts checks on the rows; copying waits until none is running.
    ASSERT_TRUE(QTest::qWaitFor([&rows] { return !rows.AnyJobRunning(); }, 60000));
    // One Yes answer is queued for a question the copies may ask.
    FDialogs.Answers = {mrYes};
    rows.CopyAllDrives(example->GetProject());
    rows.CopyAllDrives(songs->GetProject());
    ASSERT_TRUE(QTest::qWaitFor([&rows] { return !rows.AnyJobRunning(); }, 120000));

    form.show();
    // The offscreen screen is smaller than the window; the stored layout would be clamped to it.
    form.resize(1180, 720);
    form.SetLogPanelHeight(150);
    form.ShowDeviceLog(rows.Frames()[0]);
    QDir().mkpath(folder);
    // Each entry pairs a file-name part with the member function that selects that mode.
    const struct {
        const char* name;
        void (TMainCopyForm::*select)();
    } modes[] = {{"standard", &TMainCopyForm::SetStandardMode},
                 {"fast-copy", &TMainCopyForm::SetFastCopyMode},
                 {"fast-verify", &TMainCopyForm::SetFastVerifyMode}};
    for (const auto& mode : modes) {
        (form.*mode.select)();
        // After each mode change, the test waits for any row work to end and lets events settle
        // before grabbing.
        ASSERT_TRUE(QTest::qWaitFor([&rows] { return !rows.AnyJobRunning(); }, 120000));
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1/main-window-%2.png").arg(folder, QLatin1String(mode.name));
        EXPECT_TRUE(form.grab().toImage().save(file)) << file.toStdString();
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
    // The window is left in the standard mode, so the stored settings do not keep a fast mode.
    form.SetStandardMode();
}

// The window as a newcomer first sees it: no project, no destination.
TEST_F(MainWindowScreenshots, TheFirstScreen) {
    const QString folder = qEnvironmentVariable("DNX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "DNX_SCREENSHOT_DIR is not set";
    TMainCopyForm form(std::make_unique<TFakeDeviceEvents>(), FProjectHost, *FVolumes,
                       QStringLiteral("0.1.0.0"));
    form.show();
    form.resize(1180, 720);
    form.SetLogPanelHeight(150);
    QCoreApplication::processEvents();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/main-window-first-screen.png");
    EXPECT_TRUE(form.grab().toImage().save(file)) << file.toStdString();
    EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
}
