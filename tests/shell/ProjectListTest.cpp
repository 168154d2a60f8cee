/*
 * Tests the project list frame and its panels on their own, without the main window. A fake
 * destinations object takes the place of the drive rows: tests set what it reports per project,
 * and it records each command as text. A scripted host stands in for the editor and the open, save
 * and print dialogs, and fake volume services supply drive labels. The shared folder is redirected
 * to a temporary directory, so template projects exist only when a test writes them. The tests
 * cover opening files, folders and templates, panel descriptions, how actions follow the
 * destinations, closing, and linking by drag.
 */
#include <stdexcept>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "EnvironmentGuard.h"
#include "FakeVolumeServices.h"
#include "MainFormLayout.h"
#include "MainLog.h"
#include "OpenProjects.h"
#include "OptionsSummary.h"
#include "PlanTotals.h"
#include "ProjectDestinations.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "ProjectListRules.h"
#include "QelTranslate.h"
#include "Reports.h"
#include "ScriptedProjectHost.h"
#include "ShellFixture.h"
#include "VelmoCopyDataMod.h"

namespace {

// Only the fake destinations recognise this format, so a drag carrying it stands for a destination
// row.
const QByteArray RowMimeType = "application/x-test-row";

// Rows as the panels see them: answers set by the test, commands recorded.
class TFakeDestinations : public IProjectDestinations {
public:
    // Each answer is true only for projects the test placed in the matching list; `Connectable`
    // applies to all projects at once.
    bool AnyFramesConnectable() const override { return Connectable; }
    bool AnyFramesConnected(const TVelmoProject* p) const override { return Connected.contains(p); }
    bool AnyFramesDetachable(const TVelmoProject* p) const override { return Detachable.contains(p); }
    bool AnyFramesCopyable(const TVelmoProject* p) const override { return Copyable.contains(p); }
    bool AnyFramesExecuting(const TVelmoProject* p) const override { return Executing.contains(p); }
    // Commands are recorded as the command word plus the project's title, so tests can compare
    // whole call sequences.
    void AttachAllDrives(TVelmoProject* p) override { Calls << QStringLiteral("Attach ") + p->FProjectTitle; }
    void CopyAllDrives(TVelmoProject* p) override { Calls << QStringLiteral("Copy ") + p->FProjectTitle; }
    void CancelAllDrives(TVelmoProject* p) override { Calls << QStringLiteral("Cancel ") + p->FProjectTitle; }
    void DisconnectFromProject(TVelmoProject* p) override {
        Calls << QStringLiteral("Disconnect ") + p->FProjectTitle;
    }
    void AutoAllDrives(TVelmoProject* p) override { Calls << QStringLiteral("Auto ") + p->FProjectTitle; }
    void UpdateProjectLists() override { Calls << QStringLiteral("UpdateProjectLists"); }
    // A row is accepted by format alone, whatever the project is.
    bool CanAcceptDroppedRow(const QMimeData& data, const TVelmoProject*) const override {
        return data.hasFormat(QLatin1String(RowMimeType));
    }
    // Records the row payload and the target project, for example "Row 1 to Linked".
    void AttachDroppedRow(const QMimeData& data, TVelmoProject* p) override {
        Calls << QString::fromUtf8(data.data(QLatin1String(RowMimeType))) + QStringLiteral(" to ") +
                     p->FProjectTitle;
    }

    bool Connectable = false;
    QList<const TVelmoProject*> Connected, Detachable, Copyable, Executing;
    QStringList Calls;
};

class ProjectListTest : public ShellTest {
protected:
    // `FSharedDir` is declared first, so the redirected shared folder is in place before any later
    // member or the list reads it.
    ProjectListTest() : FSharedDir("DNXCOPY_SHARED_DIR", FTemp.File(QStringLiteral("shared")).toUtf8()) {
        LoadSettings();
        SetLanguage(QString(), SettingsFile());
        OpenMainLog(QStringLiteral("0.0.0.0"));
        FList = std::make_unique<TProjectListFrame>(FHost, FVolumes);
        // The list sends its row commands and queries to the fake instead of to real drive rows.
        FList->SetDestinations(&FDestinations);
        FList->resize(240, 600);
    }

    // Writes a project file with its options section and title, then the files section with the
    // given lines, using CRLF line ends.
    QString WriteProject(const QString& name, const QString& title, const QString& files = {}) const {
        return FTemp.Write(name, ("\xEF\xBB\xBF[VelmoCopy Project Options]\r\nProjectTitle=" + title +
                                  "\r\n[VelmoCopy Project Files]\r\n" + files)
                                     .toUtf8());
    }
    // The folder gets one track so that it exists and has a file to plan.
    QString Folder(const QString& name) const {
        FTemp.Write(name + QStringLiteral("/track.mp3"), "ID3");
        return FTemp.File(name);
    }
    static QAction* Action(TProjectFrame* frame, const char* name) {
        return frame->findChild<QAction*>(QLatin1String(name));
    }
    static QColor PanelColour(TProjectFrame* frame) {
        return frame->findChild<QFrame*>(QStringLiteral("Panel1"))->palette().color(QPalette::Window);
    }
    // Separators become "-", and disabled entries get " (disabled)" after their text.
    static QStringList MenuTexts(const QMenu* menu) {
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text() + (action->isEnabled() ? "" : " (disabled)"));
        return texts;
    }
    QStringList Titles() const {
        QStringList titles;
        for (TProjectFrame* frame : FList->Frames())
            titles << frame->GetProject()->FProjectTitle;
        return titles;
    }

    TEnvironmentGuard FSharedDir;
    TScriptedProjectHost FHost;
    TFakeVolumeServices FVolumes;
    TFakeDestinations FDestinations;
    std::unique_ptr<TProjectListFrame> FList;
};

} // namespace

TEST_F(ProjectListTest, ProjectFilesAreRecognisedByExtensionInAnyCase) {
    const struct {
        const char* name;
        bool project;
    } cases[] = {{"a.dnxcopy", true},    {"X.VELMO", true}, {"b.DnxCopy", true},
                 {"c.velmo.bak", false}, {"d.mp3", false},  {"dnxcopy", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TProjectListFrame::IsProjectFile(QLatin1String(c.name)), c.project) << c.name;
}

TEST_F(ProjectListTest, OpeningTheSameFileTwiceFlashesTheOpenPanel) {
    const QString file = WriteProject(QStringLiteral("a.dnxcopy"), QStringLiteral("Tales"));
    TProjectFrame* first = FList->OpenProjectFromFile(file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetProject()->FProjectTitle, QStringLiteral("Tales"));
    EXPECT_FALSE(first->Loading());
    EXPECT_EQ(PanelColour(first), ModeColors(0).Light);
    EXPECT_TRUE(OpenProjects().Items().contains(first->GetProject()));

    // Opening a file that is already open returns its panel instead of a second one, and flashes
    // that panel.
    EXPECT_EQ(FList->OpenProjectFromFile(file), first);
    EXPECT_EQ(FList->Frames().size(), 1);
    // The flash shows the deep mode colour at once; when `FlashTimer` stops, the light colour
    // returns.
    EXPECT_EQ(PanelColour(first), ModeColors(0).Deep) << "the flash starts at once";
    const QTimer* timer = first->findChild<QTimer*>(QStringLiteral("FlashTimer"));
    ASSERT_TRUE(QTest::qWaitFor([timer] { return !timer->isActive(); }));
    EXPECT_EQ(PanelColour(first), ModeColors(0).Light);
    EXPECT_EQ(FList->CaptionText(), QStringLiteral("Projects (1)"));
}

TEST_F(ProjectListTest, DroppedPathsGatherIntoOneNewProject) {
    const QString folder = Folder(QStringLiteral("Books/Tale"));
    const QString tracks[] = {FTemp.Write(QStringLiteral("loose/1.mp3"), "1"),
                              FTemp.Write(QStringLiteral("loose/2.mp3"), "2")};

    // A folder given with a trailing slash starts a gathering project, titled with the folder's
    // path and with the folder's last name as drive volume.
    TProjectFrame* gathering = FList->OpenProjectFromFile(folder + u'/');
    ASSERT_NE(gathering, nullptr);
    EXPECT_EQ(gathering->GetProject()->FProjectTitle, folder);
    EXPECT_EQ(gathering->GetProject()->FDriveVolume, QStringLiteral("Tale"));
    for (const QString& track : tracks)
        EXPECT_EQ(FList->OpenProjectFromFile(track), gathering);
    ASSERT_EQ(gathering->GetProject()->FFileSpecList.size(), 3u);
    EXPECT_EQ(gathering->GetProject()->FFileSpecList[2]->GetSourceSpec(), tracks[1]);
    // Three file specs give three target files, so the plan was built again after each addition.
    EXPECT_EQ(gathering->GetProject()->TargetFileCount(), 3) << "the plan was rebuilt";

    // Opening a project file ends the gathering: the next drop starts a new project.
    FList->OpenProjectFromFile(WriteProject(QStringLiteral("b.dnxcopy"), QStringLiteral("Other")));
    TProjectFrame* next = FList->OpenProjectFromFile(tracks[0]);
    ASSERT_NE(next, gathering);
    EXPECT_EQ(next->GetProject()->FProjectTitle, tracks[0]);
    // A single track does not name a drive volume.
    EXPECT_EQ(next->GetProject()->FDriveVolume, QString());
    EXPECT_EQ(FList->Frames().size(), 3);
    EXPECT_EQ(FList->Frames().last(), next) << "new panels go below the others";
}

TEST_F(ProjectListTest, DroppedDriveRootIsNamedAfterItsLabel) {
    const QString labelled = Folder(QStringLiteral("media/STICK"));
    const QString unlabelled = Folder(QStringLiteral("media/CARD"));
    TFakeVolume stick;
    stick.Mount.MountPoint = labelled;
    stick.Information = TVolumeInformation{QStringLiteral("STORY"), 1, QStringLiteral("FAT32"), {}};
    FVolumes.Mount(stick);
    TFakeVolume card;
    card.Mount.MountPoint = unlabelled;
    FVolumes.Mount(card);

    // A mounted volume's label gives both the title and the drive volume; an unlabelled root keeps
    // its path as title.
    TProjectFrame* story = FList->OpenProjectFromFile(labelled);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->GetProject()->FProjectTitle, QStringLiteral("STORY"));
    EXPECT_EQ(story->GetProject()->FDriveVolume, QStringLiteral("STORY"));

    // Creating another project in between ends any gathering, so the unlabelled root starts its
    // own project.
    FList->CreateProject(QStringLiteral("Break"), {}, {});
    TProjectFrame* plain = FList->OpenProjectFromFile(unlabelled);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetProject()->FProjectTitle, unlabelled);
}

TEST_F(ProjectListTest, IdenticalNewProjectIsDiscarded) {
    const QString folder = Folder(QStringLiteral("music"));
    TProjectFrame* master = FList->CreateProject(QStringLiteral("STICK"), folder, QStringLiteral("STICK"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetProject()->FInitializeDrive, 3);
    EXPECT_EQ(master->GetProject()->TargetFileCount(), 1);
    EXPECT_EQ(master->objectName(), QStringLiteral("ProjectFrame1"));

    // Titles tell projects apart only while both are untitled.
    master->GetProject()->FProjectUntitled = false;
    // A project with the same title, source and volume as an open one is dropped and returns null,
    // and the shared open list stays at one.
    EXPECT_EQ(FList->CreateProject(QStringLiteral("STICK"), folder, QStringLiteral("STICK")), nullptr);
    EXPECT_EQ(FList->Frames().size(), 1);
    EXPECT_EQ(OpenProjects().Items().size(), 1);
    TProjectFrame* other = FList->CreateProject(QStringLiteral("Other"), folder, QString());
    ASSERT_NE(other, nullptr);
    // Object names keep counting up, so the second panel is `ProjectFrame2`.
    EXPECT_EQ(other->objectName(), QStringLiteral("ProjectFrame2"));
}

TEST_F(ProjectListTest, TemplateMenuListsTemplatesAndTheArchive) {
    // The fixed part is message 1840, a separator, and message 1841 shown disabled with ": " after
    // it.
    const QStringList fixed = {GetMesg(1840), QStringLiteral("-"),
                               GetMesg(1841) + QStringLiteral(": (disabled)")};
    FList->UpdateNewProjectMenu();
    EXPECT_EQ(MenuTexts(FList->NewProjectMenu()), fixed);

    WriteProject(QStringLiteral("shared/Template Projects/Archive/Old.dnxcopy"), QStringLiteral("Old"));
    // An archive folder adds a separator and message 1842 followed by an ellipsis.
    FList->UpdateNewProjectMenu();
    EXPECT_EQ(MenuTexts(FList->NewProjectMenu()),
              (fixed + QStringList{QStringLiteral("-"), GetMesg(1842) + "..."}));

    WriteProject(QStringLiteral("shared/Template Projects/Kids & Tales.DNXCOPY"), QStringLiteral("Kids"));
    FTemp.Write(QStringLiteral("shared/Template Projects/readme.txt"), "x");
    FList->UpdateNewProjectMenu();
    const QStringList texts = MenuTexts(FList->NewProjectMenu());
    // Three fixed entries, one template, a separator and the archive make six. Non-project files
    // such as the readme are ignored.
    ASSERT_EQ(texts.size(), 6);
    // The ampersand is doubled in the caption, since Qt menus treat a single `&` as a shortcut
    // marker; the entry's data keeps the file name unchanged.
    EXPECT_EQ(texts[3], QStringLiteral("Kids && Tales"));
    EXPECT_EQ(FList->NewProjectMenu()->actions()[3]->data().toString(),
              QStringLiteral("Kids & Tales.DNXCOPY"));
}

TEST_F(ProjectListTest, NewProjectsFromTheButtonATemplateAndTheArchive) {
    const QString kids =
        WriteProject(QStringLiteral("shared/Template Projects/Kids.dnxcopy"), QStringLiteral("Kids"));
    WriteProject(QStringLiteral("shared/Template Projects/Archive/Old.dnxcopy"), QStringLiteral("Old"));
    FList->UpdateNewProjectMenu();
    // Entries 0, 3 and 5 are the plain New Project entry, the template and the archive.
    const QList<QAction*> items = FList->NewProjectMenu()->actions();

    // A null action stands for the button itself and makes a plain new project, like entry 0.
    FList->NewProjectActionExecute(nullptr);
    FList->NewProjectActionExecute(items[0]);
    FList->NewProjectActionExecute(items[3]);
    FList->NewProjectActionExecute(items[3]);
    FList->NewProjectActionExecute(items[5]);

    const QStringList titles = Titles();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("New Project (")));
    EXPECT_NE(titles[0], titles[1]);
    EXPECT_TRUE(FList->Frames()[2]->GetProject()->FTemplate);
    // The same template opened twice gives two panels with different titles.
    EXPECT_NE(titles[2], titles[3]) << "a template opens as often as asked, numbered";
    EXPECT_EQ(FHost.Edits, 4) << "each new project goes to the editor";
    // The archive entry makes no project; it asks the host to open the archive folder.
    EXPECT_EQ(FHost.OpenDirs, QStringList{FTemp.File(QStringLiteral("shared/Template Projects/Archive/"))});

    const QStringList log = MainLogTexts();
    EXPECT_EQ(log.filter(QStringLiteral("New Project selected")).size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("New Template Project \"Kids\" selected")));
    EXPECT_TRUE(log.contains(QStringLiteral("Open Template Archive selected")));
    // Templates get no file name to be found by, so opening a template file later is not mistaken
    // for an open project.
    EXPECT_EQ(FList->FindProjectByFileName(kids), nullptr) << "templates are never found as open files";
}

TEST_F(ProjectListTest, OpenDialogRemembersFolders) {
    const QString file = WriteProject(QStringLiteral("projects/Tales.dnxcopy"), QStringLiteral("Tales"));
    Settings().OpenProjectDir = QStringLiteral("/start");
    // An empty answer stands for a cancelled dialog, which opens nothing.
    FHost.OpenAnswers = {QString(), file};
    FList->OpenProjectActionExecute();
    EXPECT_TRUE(FList->Frames().isEmpty()) << "cancelled";
    FList->OpenProjectActionExecute();
    EXPECT_EQ(FHost.OpenDirs, (QStringList{QStringLiteral("/start"), QStringLiteral("/start")}));
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("Tales")});
    // Both dialogs start in the stored folder. After a file is opened, the open folder and then
    // the save folder become the file's folder.
    EXPECT_EQ(Settings().OpenProjectDir, FTemp.File(QStringLiteral("projects")));
    EXPECT_EQ(Settings().SaveProjectDir, Settings().OpenProjectDir);
    // Opened files are not sent to the editor; only new projects are.
    EXPECT_EQ(FHost.Edits, 0);
}

TEST_F(ProjectListTest, LoadErrorKeepsThePanelAndEndsLoading) {
    const QString folder = FTemp.File(QStringLiteral("broken.dnxcopy"));
    Folder(QStringLiteral("broken.dnxcopy"));
    // A folder named like a project file makes loading throw `EProjectError`, yet its panel stays,
    // no longer loading, and the lists are updated.
    EXPECT_THROW(FList->OpenProjectFromFile(folder), EProjectError);
    ASSERT_EQ(FList->Frames().size(), 1);
    EXPECT_FALSE(FList->Frames()[0]->Loading());
    EXPECT_TRUE(FDestinations.Calls.contains(QStringLiteral("UpdateProjectLists")));
}

TEST_F(ProjectListTest, PanelDescribesItsProject) {
    const QString file = WriteProject(QStringLiteral("p/Tales.dnxcopy"), QStringLiteral("Tales"),
                                      QStringLiteral("music/*.* | =\r\n"));
    Folder(QStringLiteral("p/music"));
    TProjectFrame* frame = FList->OpenProjectFromFile(file);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->TitleText(), QStringLiteral("Tales"));
    TVelmoProject& project = *frame->GetProject();
    EXPECT_TRUE(frame->DescriptionHtml().startsWith(
        PlanTotalsText(1, project.FTargetDirCount, 0, 0, project.TargetFileSize(), 0, true, false)));
    EXPECT_TRUE(frame->DescriptionHtml().endsWith(ProjectOptionsSummaryWithReports(project, {true, false})));
    // The plan's changes and unsaved edits show at the end of the description.
    project.FChangeResultList << QStringLiteral("Added x");
    project.Modified = true;
    // Plan changes add message 1630 in orange after "; ", and unsaved edits add a bold star at the
    // end.
    frame->LoadProjectControls();
    EXPECT_TRUE(frame->DescriptionHtml().contains(QStringLiteral("; ") +
                                                  WrapInColour(GetMesg(1630), ReportOrange, true)));
    EXPECT_TRUE(frame->DescriptionHtml().endsWith(QStringLiteral(" <b>*</b>")));
    const QWidget* panel = frame->findChild<QWidget*>(QStringLiteral("Panel1"));
    // The accessible description starts with the title, a full stop and CRLF.
    EXPECT_TRUE(panel->accessibleDescription().startsWith(QStringLiteral("Tales.\r\n")));
    EXPECT_FALSE(frame->findChild<QToolButton*>(QStringLiteral("ExploreButton"))->isHidden());

    // While loading, the description is only message 1811 and Edit is disabled.
    frame->SetLoading(true);
    EXPECT_EQ(frame->DescriptionHtml(), GetMesg(1811));
    EXPECT_FALSE(Action(frame, "EditAction")->isEnabled());
    frame->SetLoading(false);
    EXPECT_TRUE(Action(frame, "EditAction")->isEnabled());
}

// With no project open, the list offers what a newcomer can do: the actions of the menu panel,
// the example project and the projects opened last.
TEST_F(ProjectListTest, AnEmptyListOffersWhatToDo) {
    const TEnvironmentGuard program("DNXCOPY_PROGRAM_DIR", FTemp.File(QStringLiteral("program")).toUtf8());
    FTemp.Write(QStringLiteral("program/examples/Example.dnxcopy"),
                "\xEF\xBB\xBF[VelmoCopy Project Options]\r\nProjectTitle=Example\r\n");
    const QString tales = WriteProject(QStringLiteral("p/Tales.dnxcopy"), QStringLiteral("Tales"));
    // `UpdateLanguage` builds the welcome panel with the program folder now redirected, so the
    // example button finds the example file.
    FList->UpdateLanguage();
    FList->show();
    const auto* welcome = FList->findChild<QWidget*>(QStringLiteral("WelcomePanel"));
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    const auto button = [&](const char* name) {
        return welcome->findChild<QAbstractButton*>(QLatin1String(name));
    };
    ASSERT_NE(button("WelcomeNewButton"), nullptr);
    // The welcome buttons reuse the list's own New and Open actions, and New also carries the
    // template menu.
    EXPECT_EQ(static_cast<QToolButton*>(button("WelcomeNewButton"))->defaultAction(),
              FList->findChild<QAction*>(QStringLiteral("NewProjectAction")));
    EXPECT_EQ(static_cast<QToolButton*>(button("WelcomeNewButton"))->menu(), FList->NewProjectMenu());
    EXPECT_EQ(static_cast<QToolButton*>(button("WelcomeOpenButton"))->defaultAction(),
              FList->findChild<QAction*>(QStringLiteral("OpenProjectAction")));
    // Nothing has been opened yet, so there are no recent-project buttons.
    EXPECT_TRUE(welcome->findChildren<QAbstractButton*>(QStringLiteral("WelcomeRecentButton")).isEmpty());

    button("WelcomeExampleButton")->click();
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("Example")});
    EXPECT_FALSE(welcome->isVisible());

    // Closing both projects empties the list, which brings the welcome panel back with both files
    // as recent buttons, the one opened last first.
    FList->Frames().first()->findChild<QAction*>(QStringLiteral("CloseAction"))->trigger();
    FList->OpenProjectFromFile(tales);
    FList->Frames().last()->findChild<QAction*>(QStringLiteral("CloseAction"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FList->Frames().isEmpty());
    EXPECT_TRUE(welcome->isVisible());
    const QList<QAbstractButton*> recent =
        welcome->findChildren<QAbstractButton*>(QStringLiteral("WelcomeRecentButton"));
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0]->toolTip(), tales) << "the one opened last comes first";
    recent[0]->click();
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("Tales")});
}

TEST_F(ProjectListTest, TitlesShowAsWritten) {
    const QString title = QStringLiteral("<b>Tales</b> &amp; more");
    TProjectFrame* frame = FList->OpenProjectFromFile(WriteProject(QStringLiteral("t.dnxcopy"), title));
    ASSERT_NE(frame, nullptr);
    const auto* label = frame->findChild<QLabel*>(QStringLiteral("TitleLabel"));
    EXPECT_EQ(label->text(), title);
    // The label is plain text, so markup in a title shows as written. The tooltip is HTML that
    // escapes it, and converting it back yields the same title.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    QTextDocument tip;
    tip.setHtml(label->toolTip());
    EXPECT_EQ(tip.toPlainText(), title);
}

TEST_F(ProjectListTest, ClosingAsksAboutChangesThenFreesThePanelLater) {
    TProjectFrame* kept = FList->CreateProject(QStringLiteral("Kept"), {}, {});
    TProjectFrame* closing = FList->CreateProject(QStringLiteral("Closing"), {}, {});
    kept->GetProject()->Modified = true;
    closing->GetProject()->Modified = true;
    QSignalSpy standard(FList.get(), &TProjectListFrame::StandardModeRequested);

    // With unsaved changes, Cancel keeps the panel open.
    FDialogs.Answers = {mrCancel};
    Action(closing, "CloseAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(FList->Frames().size(), 2) << "Cancel keeps the project";

    FDialogs.Answers = {mrNo};
    Action(closing, "CloseAction")->trigger();
    // After No, the panel is freed later from the event loop, so it is still listed until events
    // run.
    EXPECT_EQ(FList->Frames().size(), 2) << "freed later, not inside its own handler";
    QCoreApplication::processEvents();
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("Kept")});
    // Closing a project asks for the standard mode once, disconnects the project's rows and
    // refreshes the lists last.
    EXPECT_EQ(standard.count(), 1);
    EXPECT_TRUE(FDestinations.Calls.contains(QStringLiteral("Disconnect Closing")));
    EXPECT_EQ(FDestinations.Calls.last(), QStringLiteral("UpdateProjectLists"));
    EXPECT_EQ(OpenProjects().Items().size(), 1);
    EXPECT_EQ(FList->CaptionText(), QStringLiteral("Projects (1)"));
    EXPECT_TRUE(MainLogTexts().contains(QStringLiteral("Close Closing selected")));

    FList->CreateProject(QStringLiteral("Third"), {}, {})->GetProject()->Modified = true;
    FDialogs.Asked.clear();
    FDialogs.Answers = {mrCancel};
    // `OkToClose` stops at the first refusal, so the panel after it is not asked. Two No answers
    // then let both unsaved panels close.
    EXPECT_FALSE(FList->OkToClose());
    EXPECT_EQ(FDialogs.Asked.size(), 1) << "the panels after a refusal are not asked";
    FDialogs.Answers = {mrNo, mrNo};
    EXPECT_TRUE(FList->OkToClose());
}

TEST_F(ProjectListTest, PanelFollowsItsDestinations) {
    TProjectFrame* frame = FList->CreateProject(QStringLiteral("Busy"), {}, {});
    const TVelmoProject* project = frame->GetProject();
    const struct {
        bool connectable, connected, detachable, copyable, executing, critical;
        TProjectIndicators expected;
    } cases[] = {
        // Close, Edit, Attach, Detach, Copy, Cancel, ShowAttach
        {false, false, false, false, false, false, {true, true, false, false, false, false, true}},
        {true, false, false, false, false, false, {true, true, true, false, false, false, true}},
        {true, false, false, false, false, true, {true, true, false, false, false, false, true}},
        {false, true, true, true, false, false, {true, true, false, true, true, false, false}},
        {false, true, false, false, true, false, {false, false, false, false, false, true, false}},
    };
    // Each case sets what the destinations report plus the project's critical error, refreshes the
    // indicators, and compares the enabled actions and the panel colour.
    for (const auto& c : cases) {
        FDestinations.Connectable = c.connectable;
        // `QList{project}` deduces a list of const project pointers, matching the fake's fields.
        FDestinations.Connected = c.connected ? QList{project} : QList<const TVelmoProject*>{};
        FDestinations.Detachable = c.detachable ? QList{project} : QList<const TVelmoProject*>{};
        FDestinations.Copyable = c.copyable ? QList{project} : QList<const TVelmoProject*>{};
        FDestinations.Executing = c.executing ? QList{project} : QList<const TVelmoProject*>{};
        frame->GetProject()->CriticalError = c.critical;
        FList->UpdateProjectIndicators();
        const TProjectIndicators& e = c.expected;
        SCOPED_TRACE(::testing::Message() << "connectable " << c.connectable << " executing " << c.executing
                                          << " critical " << c.critical);
        EXPECT_EQ(Action(frame, "CloseAction")->isEnabled(), e.Close);
        EXPECT_EQ(Action(frame, "EditAction")->isEnabled(), e.Edit);
        EXPECT_EQ(Action(frame, "AttachAction")->isEnabled(), e.Attach);
        EXPECT_EQ(Action(frame, "DetachAction")->isEnabled(), e.Detach);
        EXPECT_EQ(Action(frame, "CopyAction")->isEnabled(), e.Copy);
        EXPECT_EQ(Action(frame, "CancelAction")->isEnabled(), e.Cancel);
        EXPECT_EQ(frame->findChild<QToolButton*>(QStringLiteral("AttachButton"))->defaultAction(),
                  Action(frame, e.ShowAttach ? "AttachAction" : "DetachAction"));
        // Only while executing does the panel turn orange; otherwise it keeps the standard mode's
        // light colour.
        EXPECT_EQ(PanelColour(frame), c.executing ? QColor(255, 184, 96) : ModeColors(0).Light);
    }

    // While it copies, neither its close command nor its shortcut closes it, and Edit is ignored.
    Action(frame, "CloseAction")->trigger();
    frame->EditActionExecute();
    QCoreApplication::processEvents();
    EXPECT_EQ(FList->Frames().size(), 1);
    EXPECT_EQ(FHost.Edits, 0);
    // Updating the source list while it copies asks nothing.
    frame->UpdateSourceList();
    EXPECT_TRUE(FDialogs.Asked.isEmpty());
}

TEST_F(ProjectListTest, PanelCommandsReachTheRowsAndTheHost) {
    const QString music = Folder(QStringLiteral("music"));
    TProjectFrame* frame = FList->CreateProject(QStringLiteral("Songs"), music, {});
    FDestinations.Connectable = true;
    FDestinations.Connected = FDestinations.Detachable = FDestinations.Copyable = {frame->GetProject()};
    FList->UpdateProjectIndicators();
    // Each action reaches the destinations as one recorded call, in the order triggered.
    for (const char* action : {"AttachAction", "CopyAction", "DetachAction"})
        Action(frame, action)->trigger();
    frame->CancelActionExecute();
    EXPECT_EQ(FDestinations.Calls,
              (QStringList{QStringLiteral("Attach Songs"), QStringLiteral("Copy Songs"),
                           QStringLiteral("Disconnect Songs"), QStringLiteral("Cancel Songs")}));

    Action(frame, "ExploreAction")->trigger();
    EXPECT_EQ(FHost.OpenedFolders, QStringList{music});
    EXPECT_TRUE(MainLogTexts().contains(QStringLiteral("Explore project source ") + music + " selected"));
    QDir(music).removeRecursively();
    // Explore hands a folder to the host only while it exists; otherwise nothing is opened.
    Action(frame, "ExploreAction")->trigger();
    EXPECT_EQ(FHost.OpenedFolders.size(), 1) << "a folder that is gone is not handed on";

    Action(frame, "PrintAction")->trigger();
    EXPECT_EQ(FHost.Prints, 1);

    FDestinations.Calls.clear();
    // After an accepted edit, the lists are refreshed before the rows are set to auto, and the
    // panel ends not loading.
    FHost.EditAnswer = true;
    Action(frame, "EditAction")->trigger();
    EXPECT_EQ(FDestinations.Calls,
              (QStringList{QStringLiteral("UpdateProjectLists"), QStringLiteral("Auto Songs")}));
    EXPECT_FALSE(frame->Loading());

    const QString saved = FTemp.File(QStringLiteral("saved/Songs.dnxcopy"));
    QDir().mkpath(FTemp.File(QStringLiteral("saved")));
    FHost.SaveAnswers = {saved};
    // Saving takes the host's answer as the new file name, after exactly one proposal.
    Action(frame, "SaveAction")->trigger();
    EXPECT_EQ(frame->GetProject()->FFileName, saved);
    EXPECT_EQ(FHost.SaveProposals.size(), 1);
    for (const char* word : {"Attach", "Copy", "Detach", "Cancel", "Print", "Edit", "Save"})
        EXPECT_TRUE(MainLogTexts().contains(QLatin1String(word) + QStringLiteral(" Songs selected"))) << word;
}

TEST_F(ProjectListTest, PanelsAndRowsLinkByDragging) {
    TProjectFrame* frame = FList->CreateProject(QStringLiteral("Linked"), {}, {});
    // Drag data refers to an open project; text that matches no open project yields null.
    const QByteArray data = ProjectDragData(frame->GetProject());
    EXPECT_EQ(ProjectFromDragData(data), frame->GetProject());
    EXPECT_EQ(ProjectFromDragData("12:34"), nullptr);

    FList->show();
    QMimeData row;
    row.setData(QLatin1String(RowMimeType), "Row 1");
    const QPoint centre = frame->rect().center();
    // A drag carrying the row format is accepted, and dropping it hands the row to the fake with
    // this project.
    QDragEnterEvent enter(centre, Qt::LinkAction, &row, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::LinkAction, &row, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    EXPECT_EQ(FDestinations.Calls, QStringList{QStringLiteral("Row 1 to Linked")});

    // A project with a critical error refuses the drag at entry.
    frame->GetProject()->CriticalError = true;
    QDragEnterEvent refused(centre, Qt::LinkAction, &row, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &refused);
    EXPECT_FALSE(refused.isAccepted()) << "a project with a critical error takes no row";

    const QString title = frame->GetProject()->FProjectTitle;
    // Deleting the panel closes its project, so the same drag data no longer resolves.
    delete frame;
    EXPECT_EQ(ProjectFromDragData(data), nullptr) << title.toStdString() << " is closed";
}
