/*
 * Tests the main copy window as a whole. Each test builds a window with `CreateForm`, which
 * supplies fake device events, a scripted project host and fake volume services. It then drives
 * the window through its actions, signals, dialogs and closing, and checks the settings, the main
 * log, panel colours and named child widgets. The window's questions are recorded in
 * `FDialogs.Asked` and answered in turn from `FDialogs.Answers`, so a test scripts its answers
 * before the action that asks. Projects a test opens go into the shared `OpenProjects()` list and
 * must leave it before they are deleted.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "DestinationJobs.h"
#include "DisabledDrives.h"
#include "DriveList.h"
#include "DriveListFrame.h"
#include "DestinationHost.h"
#include "FakeDeviceEvents.h"
#include "FakeFormatRunner.h"
#include "FakeVolumeServices.h"
#include "MainCopyForm.h"
#include "MainFormLayout.h"
#include "MainLog.h"
#include "OpenProjects.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "EnvironmentGuard.h"
#include "QelApplication.h"
#include "QelIniFiles.h"
#include "QelTranslate.h"
#include "ScriptedProjectHost.h"
#include "ShellFixture.h"
#include "VelmoCopyDataMod.h"

namespace {

// Workers that end a while after they are asked to stop, or never.
class TFakeJobs : public IDestinationJobs {
public:
    // The window sees work in progress until `Running` is cleared, which only the timer started by
    // `ShutDownAllThreads` does.
    bool AnyJobRunning() const override { return Running; }
    // Each call is counted. When `EndsWhenAsked` is set, `Running` drops 50 ms later on the event
    // loop, so a window that waits for its workers must keep events running to see them end. With
    // `EndsWhenAsked` false the jobs never end.
    void ShutDownAllThreads() override {
        ++ShutDownCalls;
        if (EndsWhenAsked)
            QTimer::singleShot(50, [this] { Running = false; });
    }
    // The jobs start out running, so closing a window that holds them always meets running work.
    bool Running = true;
    bool EndsWhenAsked = true;
    int ShutDownCalls = 0;
};

class MainFormTest : public ShellTest {
protected:
    // Loads settings, sets the language from the settings file and opens the main log, so that
    // `GetMesg` texts and `MainLogTexts` work before any window exists.
    MainFormTest() {
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
        OpenMainLog(QStringLiteral("0.0.0.0"));
    }
    // Each project leaves the shared open list before it is deleted, so later tests never find a
    // freed project in `OpenProjects()`.
    ~MainFormTest() override {
        for (TVelmoProject* project : FProjects)
            OpenProjects().Remove(project);
        qDeleteAll(FProjects);
    }

    // The raw pointer is taken before ownership moves into the window, so tests can fire `Arrive`
    // and `Remove`. It points into the window made last and is valid only while that window lives.
    std::unique_ptr<TMainCopyForm> CreateForm() {
        auto events = std::make_unique<TFakeDeviceEvents>();
        FEvents = events.get();
        return std::make_unique<TMainCopyForm>(std::move(events), FProjectHost, FVolumes,
                                               QStringLiteral("1.2.3.4"));
    }
    // Projects are numbered from 0 on each call; `FProjects` owns them and the shared list only
    // refers to them.
    void OpenSomeProjects(int count) {
        for (int i = 0; i < count; ++i) {
            FProjects << new TVelmoProject(QStringLiteral("Project %1").arg(i));
            OpenProjects().Add(FProjects.last());
        }
    }
    // The mode colour is read from the palette's `Window` role of the child with that object name.
    static QColor Background(QWidget& form, const char* name) {
        return form.findChild<QWidget*>(QLatin1String(name))->palette().color(QPalette::Window);
    }
    // Actions are looked up by object name and triggered directly, as a menu click would.
    static void Trigger(QWidget& form, const char* action) {
        form.findChild<QAction*>(QLatin1String(action))->trigger();
    }

    // The host, volumes and events outlive every window made by `CreateForm`, which is given
    // references to them.
    TScriptedProjectHost FProjectHost;
    TFakeVolumeServices FVolumes;
    TFakeDeviceEvents* FEvents = nullptr;
    QList<TVelmoProject*> FProjects;
};

} // namespace

// Without a runner every format step of the window's jobs would fail.
TEST_F(MainFormTest, RowsFormatThroughTheRunnerGiven) {
    const auto form = CreateForm();
    // A fresh window hands no runner to the drive list's host; `SetFormatRunner` stores the
    // runner's address, so the pointer compared is the test's own object.
    EXPECT_EQ(form->DriveList()->List().Host().FormatRunner(), nullptr);
    TFakeFormatRunner runner;
    form->SetFormatRunner(runner);
    EXPECT_EQ(form->DriveList()->List().Host().FormatRunner(), &runner);
}

TEST_F(MainFormTest, FastModesNeedExactlyOneOpenProject) {
    // `answers` are the scripted replies, `asked` are the message numbers expected as questions,
    // and `mode` is the `OperatingMode` that should result.
    struct Case {
        const char* action;
        int projects;
        QList<int> answers;
        QList<int> asked;
        int mode;
    } cases[] = {
        {"FastCopyModeAction", 0, {}, {2002}, 0},         {"FastCopyModeAction", 2, {}, {2002}, 0},
        {"FastCopyModeAction", 1, {mrCancel}, {2003}, 0}, {"FastCopyModeAction", 1, {mrOk}, {2003}, 1},
        {"FastVerifyModeAction", 2, {}, {2002}, 0},       {"FastVerifyModeAction", 1, {}, {}, 2},
    };
    // Zero or two open projects refuse either fast mode with message 2002. With one project, Fast
    // Copy asks message 2003 and switches to mode 1 only on `mrOk`, while Fast Verify switches to
    // mode 2 without asking.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " with " + std::to_string(c.projects) + " projects");
        // Each case opens its own projects before the window is built, so the window sees exactly
        // that count.
        OpenSomeProjects(c.projects);
        auto form = CreateForm();
        // The record of questions outlives a case, so it is cleared before the action under test.
        FDialogs.Asked.clear();
        FDialogs.Answers = c.answers;
        Trigger(*form, c.action);

        QStringList asked;
        for (const auto& question : FDialogs.Asked)
            asked << question.first;
        QStringList expected;
        // The expected questions are built through `GetMesg`, so the comparison follows whatever
        // language is loaded.
        for (int n : c.asked)
            expected << GetMesg(n);
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(Settings().OperatingMode, c.mode);
        const QAction* checked =
            form->findChild<QAction*>(QLatin1String(c.mode == 0 ? "StandardModeAction" : c.action));
        EXPECT_TRUE(checked->isChecked());
        EXPECT_EQ(Background(*form, "MenuPanel"), ModeColors(c.mode).Light);
        // The cleanup at the end of each case leaves no projects open and the mode at 0, so the
        // next case starts from scratch.
        for (TVelmoProject* project : FProjects)
            OpenProjects().Remove(project);
        qDeleteAll(FProjects);
        FProjects.clear();
        Settings().OperatingMode = 0;
    }
}

TEST_F(MainFormTest, FastModeTogglesBackAndEndsWhenTheApplicationLosesFocus) {
    OpenSomeProjects(1);
    auto form = CreateForm();
    QSignalSpy modes(form.get(), &TMainCopyForm::OperatingModeChanged);
    FDialogs.Answers = {mrOk};
    Trigger(*form, "FastCopyModeAction");
    // While Fast Copy is on, the log header shows this colour.
    EXPECT_EQ(Background(*form, "LogHeaderPanel"), QColor(255, 69, 0));
    // Triggering the fast mode that is already on returns to the standard mode, 0.
    Trigger(*form, "FastCopyModeAction");
    EXPECT_EQ(Settings().OperatingMode, 0);

    Trigger(*form, "FastVerifyModeAction");
    EXPECT_EQ(Settings().OperatingMode, 2);
    // Losing application focus is simulated by sending `ApplicationDeactivate` to the application;
    // this alone ends Fast Verify.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(Settings().OperatingMode, 0);
    EXPECT_EQ(Background(*form, "DriveListFrame1"), QColor(236, 255, 232));

    QList<int> seen;
    for (const QList<QVariant>& signal : modes)
        seen << signal.at(0).toInt();
    // Every change emits `OperatingModeChanged` once, giving 1, 0, 2, 0: two fast modes, each
    // followed by a return to standard.
    EXPECT_EQ(seen, (QList<int>{1, 0, 2, 0}));
    const QStringList log = MainLogTexts();
    EXPECT_EQ(log.filter(QStringLiteral("Fast Copy Mode selected")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Fast Verify Mode selected")).size(), 1);
    // Both returns to standard are logged, one by the toggle and one by the loss of focus.
    EXPECT_EQ(log.filter(QStringLiteral("Standard Mode selected")).size(), 2);
}

TEST_F(MainFormTest, VolumeNoticesAreLoggedAndPassedOnAfterwards) {
    auto form = CreateForm();
    QSignalSpy arrived(form.get(), &TMainCopyForm::DrivesArrived);
    QSignalSpy removed(form.get(), &TMainCopyForm::DrivesRemoved);
    // The volume notice is logged at once, path by path, while the event is still being handled.
    FEvents->Arrive({QStringLiteral("/media/op/STICK"), QStringLiteral("/media/op/CARD")});
    EXPECT_TRUE(MainLogTexts().contains(QStringLiteral("/media/op/STICK: volume inserted")));
    EXPECT_TRUE(MainLogTexts().contains(QStringLiteral("/media/op/CARD: volume inserted")));
    EXPECT_EQ(arrived.count(), 0) << "handed on only after the notice has returned";
    // `DrivesArrived` comes later from the event loop, so `wait` has to spin it. The paths arrive
    // together and in the order given.
    ASSERT_TRUE(arrived.wait());
    EXPECT_EQ(arrived.at(0).at(0).toStringList(),
              (QStringList{QStringLiteral("/media/op/STICK"), QStringLiteral("/media/op/CARD")}));

    // Removals follow the same pattern: the log line first, then the `DrivesRemoved` signal later.
    FEvents->Remove({QStringLiteral("/media/op/STICK")});
    EXPECT_TRUE(MainLogTexts().contains(QStringLiteral("/media/op/STICK: volume removed")));
    ASSERT_TRUE(removed.wait());
    EXPECT_EQ(removed.at(0).at(0).toStringList(), QStringList{QStringLiteral("/media/op/STICK")});
}

TEST_F(MainFormTest, DebugModeShowsTheMainLogFromTheStartAndFollowsIt) {
    // With `Debug` set to 1, the log panel is open from creation and shows the main log instead of
    // the error log.
    Settings().Debug = 1;
    auto form = CreateForm();
    ASSERT_TRUE(form->LogShown());
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("LogHeaderLabel"))->text(),
              QStringLiteral("Message Log - DNXCopy"));
    // The memo holds the main log's lines joined with newlines.
    EXPECT_EQ(form->LogMemoText(), MainLog()->Lines().join(u'\n'));
    AddMainLog(QStringLiteral("Refresh selected"));
    // Each new main-log line is appended as it is added; a space comes before the text, after
    // whatever the line starts with.
    EXPECT_TRUE(form->LogMemoText().endsWith(QStringLiteral(" Refresh selected")));
    EXPECT_TRUE(QFile::exists(MainLog()->FileName())) << "debug mode writes the file after every line";

    // Once the panel is closed, the memo stops following the main log.
    form->findChild<QToolButton*>(QStringLiteral("LogCloseButton"))->click();
    EXPECT_FALSE(form->LogShown());
    AddMainLog(QStringLiteral("Later"));
    EXPECT_FALSE(form->LogMemoText().contains(QStringLiteral("Later")));
}

TEST_F(MainFormTest, LogMemoLineEditing) {
    auto form = CreateForm();
    EXPECT_FALSE(form->LogShown());
    // Outside debug mode the panel is hidden, and the memo holds only an `ERROR LOG:` heading
    // line.
    EXPECT_EQ(form->LogMemoText(), QStringLiteral("ERROR LOG:\n"));
    form->InitLogMemo(QStringLiteral("copy started\nfile 1"));
    // `UpdateLogMemo` extends the last line: the two leading spaces and the trailing space of `"
    // [OK] "` end up as a single separating space.
    form->UpdateLogMemo(QStringLiteral("  [OK] "));
    EXPECT_EQ(form->LogMemoText(), QStringLiteral("copy started\nfile 1 [OK]"));
    form->AddLogMemo(QStringLiteral("file 2"));
    EXPECT_EQ(form->LogMemoText(), QStringLiteral("copy started\nfile 1 [OK]\nfile 2"));
    // `RemoveLogMemo` drops the last line. Removing more lines than exist leaves an empty text and
    // does not fail.
    form->RemoveLogMemo();
    EXPECT_EQ(form->LogMemoText(), QStringLiteral("copy started\nfile 1 [OK]"));
    form->RemoveLogMemo();
    form->RemoveLogMemo();
    EXPECT_EQ(form->LogMemoText(), QString());
}

TEST_F(MainFormTest, LayoutIsRestoredWithinLimitsAndStoredAtClose) {
    TQelIniFile& file = SettingsFile();
    const QString section = QStringLiteral("MainCopyForm");
    // The stored values lie outside the screen: Left 5000 is too far right, Top -40 is above the
    // top, and a VSplitter of 10 is narrow.
    file.WriteInteger(section, QStringLiteral("Left"), 5000);
    file.WriteInteger(section, QStringLiteral("Top"), -40);
    file.WriteInteger(section, QStringLiteral("Width"), 900);
    file.WriteInteger(section, QStringLiteral("Height"), 500);
    file.WriteInteger(section, QStringLiteral("VSplitter"), 10);
    // A destination present at start keeps its disabled state; one that is gone is forgotten.
    const QString stick = FTemp.Write(QStringLiteral("media/a/x"), "x").section(u'/', 0, -2);
    TFakeVolume volume;
    volume.Mount.MountPoint = stick;
    FVolumes.Mount(volume);
    // The second disabled path is never mounted, so it should be dropped when the window loads.
    file.WriteString(section, QStringLiteral("DisabledDrives"),
                     JoinDisabledDrives({stick + u'/', FTemp.File(QStringLiteral("media/b/"))}));
    auto form = CreateForm();
    form->show();
    const QSize desktop = form->screen()->availableGeometry().size();
    // Left 5000 is pulled back to three quarters of the available width, for example 960 on a
    // 1280-wide screen, and Top -40 is raised to 0.
    EXPECT_EQ(form->x(), desktop.width() * 3 / 4);
    EXPECT_EQ(form->y(), 0);
    EXPECT_EQ(form->size(), QSize(std::min(900, desktop.width()), std::min(500, desktop.height())));
    // The stored splitter of 10 is not kept; the project list becomes an eighth of the window, 112
    // for a window 900 wide.
    EXPECT_EQ(form->ProjectListWidth(), form->width() / 8);
    EXPECT_EQ(MainLogTexts().filter(QStringLiteral("Application Settings - Language: English; ")).size(), 1);

    // Closing stores the layout into the settings; `StoreSettings` then writes them out, and the
    // file is read back independently.
    EXPECT_TRUE(form->close());
    StoreSettings();
    const TQelIniFile stored(SettingsPath());
    EXPECT_EQ(stored.ReadInteger(section, QStringLiteral("Left"), -1), form->x());
    EXPECT_EQ(stored.ReadInteger(section, QStringLiteral("Width"), -1), form->width());
    EXPECT_EQ(stored.ReadInteger(section, QStringLiteral("VSplitter"), -1), form->width() / 8);
    EXPECT_EQ(stored.ReadInteger(section, QStringLiteral("HSplitter"), -1), form->LogPanelHeight());
    // Only the destination that was present when the window started keeps its disabled state.
    EXPECT_EQ(stored.ReadString(section, QStringLiteral("DisabledDrives"), {}),
              JoinDisabledDrives({stick + u'/'}));
}

TEST_F(MainFormTest, ClosingWithRunningJobsAsksStopsAndWaits) {
    TFakeJobs jobs;
    auto form = CreateForm();
    form->SetDestinationJobs(&jobs);
    form->show();

    // With jobs running, closing asks message 2004 as a Yes/No question. Answering No keeps the
    // window open and leaves the jobs alone.
    FDialogs.Answers = {mrNo};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(jobs.ShutDownCalls, 0);
    ASSERT_EQ(FDialogs.Asked.size(), 1);
    EXPECT_EQ(FDialogs.Asked[0].first, GetMesg(2004));
    EXPECT_EQ(FDialogs.Asked[0].second, qmtYesNo);

    FDialogs.Answers = {mrYes};
    // Yes stops the jobs once, and `close` returns only after `Running` has dropped on the 50 ms
    // timer.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(jobs.ShutDownCalls, 1);
    EXPECT_FALSE(jobs.Running) << "closed before the workers ended";

    jobs.Running = true;
    FDialogs.Asked.clear();
    // Without a jobs object nothing counts as running, so closing asks nothing.
    form->SetDestinationJobs(nullptr);
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(FDialogs.Asked.isEmpty()) << "nothing runs: no question";
}

TEST_F(MainFormTest, WaitForWorkersIsBounded) {
    TFakeJobs jobs;
    jobs.EndsWhenAsked = false;
    auto form = CreateForm();
    form->SetDestinationJobs(&jobs);
    // The workers never end here, yet the call returns after asking them to stop once, bounded by
    // its argument.
    form->ForceShutdownAllThreads(100);
    EXPECT_EQ(jobs.ShutDownCalls, 1);
    EXPECT_TRUE(jobs.Running);
}

TEST_F(MainFormTest, OnlyExistingProjectFilesAreOpenedFromParameters) {
    const QString project = FTemp.Write(QStringLiteral("p/Tales.dnxcopy"), "[VelmoCopy Project Options]\n");
    const QString older = FTemp.Write(QStringLiteral("p/Old.VELMO"), "[VelmoCopy Project Options]\n");
    const QString other = FTemp.Write(QStringLiteral("p/notes.txt"), "x\n");
    FTemp.Write(QStringLiteral("p/folder.dnxcopy/inside"), "x\n");
    auto form = CreateForm();
    QSignalSpy opened(form.get(), &TMainCopyForm::OpenProjectFromFile);
    // Only existing files with a project extension, in any letter case, are opened. The missing
    // file, the `.txt`, the folder named like a project and the option are skipped, and the order
    // given is kept.
    form->ReceiveParameters({project, FTemp.File(QStringLiteral("p/missing.dnxcopy")), other, older,
                             FTemp.File(QStringLiteral("p/folder.dnxcopy")), QStringLiteral("--help")});
    QStringList names;
    for (const QList<QVariant>& signal : opened)
        names << signal.at(0).toString();
    EXPECT_EQ(names, (QStringList{project, older}));
    QStringList listed;
    // Each opened file also appears as a panel in the project list, in the same order as the
    // signals.
    for (TProjectFrame* frame : form->ProjectList()->Frames())
        listed << frame->GetProject()->FFileName;
    EXPECT_EQ(listed, names);
}

TEST_F(MainFormTest, ClosingAsksAboutChangedProjectsBeforeRunningJobs) {
    TFakeJobs jobs;
    auto form = CreateForm();
    form->SetDestinationJobs(&jobs);
    form->ProjectList()->CreateProject(QStringLiteral("Changed"), {}, {})->GetProject()->Modified = true;
    form->show();

    // Unsaved projects are asked about first, with message 2020 naming the project. Cancel stops
    // the close before any question about jobs.
    FDialogs.Answers = {mrCancel};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(FDialogs.Asked.size(), 1);
    EXPECT_EQ(FDialogs.Asked[0].first, FormatMesg(2020, {QStringLiteral("Changed")}));
    EXPECT_EQ(jobs.ShutDownCalls, 0);

    // No passes the unsaved project and Yes confirms stopping the jobs. The earlier question is
    // still recorded, so the jobs question is at index 2.
    FDialogs.Answers = {mrNo, mrYes};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(FDialogs.Asked.value(2).first, GetMesg(2004));
    EXPECT_EQ(jobs.ShutDownCalls, 1);
}

// Ended by the system, not the operator: nobody answers, so nothing is asked; the jobs stop as on
// closing, and the changes nobody saved are named in the main log.
TEST_F(MainFormTest, ClosingUnattendedAsksNothingStopsTheJobsAndNamesUnsavedProjects) {
    TFakeJobs jobs;
    auto form = CreateForm();
    form->SetDestinationJobs(&jobs);
    form->ProjectList()->CreateProject(QStringLiteral("Changed"), {}, {})->GetProject()->Modified = true;
    form->show();

    // The reason given is quoted in the main log. The window hides without asking, and stops and
    // waits for the jobs as a normal close does.
    form->CloseUnattended(QStringLiteral("SIGTERM"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(FDialogs.Asked.isEmpty());
    EXPECT_EQ(jobs.ShutDownCalls, 1);
    EXPECT_FALSE(jobs.Running) << "closed before the workers ended";
    const QStringList log = MainLogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("SIGTERM received: ending as on closing the window")));
    EXPECT_TRUE(log.contains(QStringLiteral("Project Changed has changes that were not saved")));
}

TEST_F(MainFormTest, FastModesLockTheProjectListAndClosingAProjectEndsThem) {
    auto form = CreateForm();
    TProjectFrame* frame = form->ProjectList()->CreateProject(QStringLiteral("Only"), {}, {});
    const auto* newAction = form->findChild<QAction*>(QStringLiteral("NewProjectAction"));
    const auto* openAction = form->findChild<QAction*>(QStringLiteral("OpenProjectAction"));
    const auto* addFolderButton =
        form->DriveList()->findChild<QPushButton*>(QStringLiteral("AddFolderButton"));
    // Fast Verify with one project locks new, open, add-folder and add-image, along with the drive
    // list button tied to its action.
    Trigger(*form, "FastVerifyModeAction");
    EXPECT_FALSE(newAction->isEnabled());
    EXPECT_FALSE(openAction->isEnabled());
    EXPECT_FALSE(form->DriveList()->AddFolderAction->isEnabled());
    EXPECT_FALSE(addFolderButton->isEnabled()) << "the button follows its action";
    EXPECT_FALSE(form->DriveList()->AddImageAction->isEnabled());

    // The frame is freed on the event loop, so events are processed before checking. Closing the
    // last project returns to standard and unlocks everything.
    frame->findChild<QAction*>(QStringLiteral("CloseAction"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->ProjectList()->Frames().isEmpty());
    EXPECT_EQ(Settings().OperatingMode, 0);
    EXPECT_TRUE(newAction->isEnabled());
    EXPECT_TRUE(openAction->isEnabled());
    EXPECT_TRUE(form->DriveList()->AddFolderAction->isEnabled());
    EXPECT_TRUE(addFolderButton->isEnabled());
    EXPECT_TRUE(form->DriveList()->AddImageAction->isEnabled());
}

TEST_F(MainFormTest, ConfirmedSettingsAreLoggedAndCancelledOnesAreNot) {
    auto form = CreateForm();
    for (const bool confirm : {false, true}) {
        // The settings dialog runs modally inside `Trigger`; a zero timer fires from its event
        // loop, edits the dialog and closes it.
        QTimer::singleShot(0, [confirm] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QCheckBox*>(QStringLiteral("HideAbsentDrivesBox"))->setChecked(true);
            dialog
                ->findChild<QPushButton*>(confirm ? QStringLiteral("OkButton")
                                                  : QStringLiteral("CancelButton"))
                ->click();
        });
        Trigger(*form, "SettingsAction");
        // Only OK stores the changed checkbox: the first pass cancels and leaves it false, the
        // second confirms and sets it.
        EXPECT_EQ(Settings().HideAbsentDrives, confirm);
    }
    const QStringList log = MainLogTexts();
    // Opening the dialog is logged both times, but only the confirmed pass logs the updated
    // settings line, which is the last line.
    EXPECT_EQ(log.count(QStringLiteral("Settings selected")), 2);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Application Settings updated - Language: English;")));
    EXPECT_TRUE(log.last().contains(QStringLiteral("Hide Absent Drives: On")));
}

TEST_F(MainFormTest, ChangingTheLanguageRenamesWhatIsOnScreenAtOnce) {
    const QString program = FTemp.File(QStringLiteral("program"));
    QDir().mkpath(program);
    // A temporary program folder holds the real English file plus a small Pirate file, and the
    // environment variable points the program at it.
    ASSERT_TRUE(QFile::copy(ProgFilesDir() + QStringLiteral("/English.lng"),
                            program + QStringLiteral("/English.lng")));
    FTemp.Write(QStringLiteral("program/Pirate.lng"),
                "[Objects]\n"
                "ProjectListFrame1.ListLabelCount=Ships (%s)\n"
                "DriveListFrame1.ListLabel=Ports\n"
                "MainCopyForm.AddFolderAction=Add Port|Moor in a port\n");
    const TEnvironmentGuard programDir("DNXCOPY_PROGRAM_DIR", program.toUtf8());
    auto form = CreateForm();
    form->ProjectList()->CreateProject(QStringLiteral("Only"), {}, {});
    const auto* projects = form->ProjectList()->findChild<QLabel*>(QStringLiteral("ListLabel"));
    const auto* drives = form->DriveList()->findChild<QLabel*>(QStringLiteral("ListLabel"));
    const auto* addFolder = form->DriveList()->findChild<QPushButton*>(QStringLiteral("AddFolderButton"));
    // The English captions are checked first, so the later check proves the text changed on screen
    // without rebuilding the window.
    EXPECT_EQ(projects->text(), QStringLiteral("Projects (1)"));
    EXPECT_EQ(drives->text(), QStringLiteral("Drives"));

    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox*>(QStringLiteral("LanguageCombo"))
            ->setCurrentText(QStringLiteral("Pirate"));
        dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    Trigger(*form, "SettingsAction");
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("Pirate"));
    EXPECT_EQ(projects->text(), QStringLiteral("Ships (1)"));
    EXPECT_EQ(drives->text(), QStringLiteral("Ports"));
    EXPECT_EQ(addFolder->text(), QStringLiteral("Add Port"));
    EXPECT_EQ(addFolder->toolTip(), QStringLiteral("Moor in a port"));
    // The language is set back so later tests that share the settings see English again.
    SetLanguage(QStringLiteral("English"), SettingsFile());
}

TEST_F(MainFormTest, DestinationRowsArriveAttachToPanelsAndShowTheirLogs) {
    const QString music = FTemp.Write(QStringLiteral("music/a.mp3"), "ID3").section(u'/', 0, -2);
    quint64 device = 10;
    // Each mounted fake volume gets its own folder, a device number counting up from 10, and the
    // folder's last name as its label.
    const auto mount = [this, &device](const QString& name) {
        const QString point = FTemp.Write(name + QStringLiteral("/.keep"), "").section(u'/', 0, -2);
        TFakeVolume volume;
        volume.Mount = {point, QStringLiteral("/dev/sd") + QString::number(device), device, true};
        ++device;
        volume.FreeSpace = TDiskFreeSpace{4096, 1 << 20, 1 << 19};
        volume.Information = TVolumeInformation{name.section(u'/', -1), 7, QStringLiteral("FAT32"), {}};
        FVolumes.Mount(volume);
        return point;
    };
    // The first volume is mounted before the window exists, so it is listed at start. The second
    // reaches the list only through an arrival notice.
    const QString first = mount(QStringLiteral("media/ONE"));
    auto form = CreateForm();
    TDriveList& rows = form->DriveList()->List();
    ASSERT_EQ(rows.Frames().size(), 1u);

    const QString second = mount(QStringLiteral("media/TWO"));
    QSignalSpy arrived(form.get(), &TMainCopyForm::DrivesArrived);
    FEvents->Arrive({second});
    ASSERT_TRUE(arrived.wait());
    ASSERT_EQ(rows.Frames().size(), 2u);

    TProjectFrame* panel = form->ProjectList()->CreateProject(QStringLiteral("Songs"), music, {});
    QAction* attach = panel->findChild<QAction*>(QStringLiteral("AttachAction"));
    EXPECT_TRUE(attach->isEnabled());
    // Attaching links every destination row to the project and turns on the panel's Detach action.
    attach->trigger();
    for (const TDriveFrame* row : rows.Frames())
        EXPECT_EQ(row->Project(), panel->GetProject()) << row->Drive().toStdString();
    EXPECT_TRUE(panel->findChild<QAction*>(QStringLiteral("DetachAction"))->isEnabled());
    // Attaching checks each destination against the project; the panel waits for that.
    ASSERT_TRUE(QTest::qWaitFor([&rows] { return !rows.AnyJobRunning(); }, 30000));

    TDriveFrame* shown = rows.Frames().front();
    // Showing a row's log puts the row's drive into the header and its lines into the memo, with
    // CRLF turned into plain newlines.
    form->ShowDeviceLog(shown);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("LogHeaderLabel"))->text(),
              QStringLiteral("Message Log - ") + shown->Drive());
    EXPECT_EQ(form->LogMemoText(),
              shown->DeviceLog().join(u'\n').replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // While a row's log is shown, lines added to the main log stay out of the memo.
    AddMainLog(QStringLiteral("Not for the row's log"));
    EXPECT_FALSE(form->LogMemoText().contains(QStringLiteral("Not for the row's log")));

    // No answers the question about closing the project, the `processEvents` call lets the panel
    // be freed, and every row then has no project.
    FDialogs.Answers = {mrNo};
    panel->findChild<QAction*>(QStringLiteral("CloseAction"))->trigger();
    QCoreApplication::processEvents();
    for (const TDriveFrame* row : rows.Frames())
        EXPECT_EQ(row->Project(), nullptr) << "closing the project detaches its rows";
}
