/*
 * Tests the project editor dialog TProjectForm through its named child widgets. Each test loads a
 * TVelmoProject with EditProject, works the controls, drops files or clicks buttons as a user
 * would, and then reads back either the copy the editor works on (TempProject) or the real project
 * after accept or reject. The ProjectEditor fixture adds three helpers: lookup by object name,
 * player choice by the combo's item data, and drag and drop. Speech tests give the form a
 * TSpeechDataModule over a fake engine through TProjectFormServices; the one that also installs it
 * globally with SetSpeechClips clears it again at its end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QUrl>

#include "EditorFixture.h"
#include "EditorTabBar.h"
#include "FakeSpeechEngine.h"
#include "FileSpecModel.h"
#include "ProjectForm.h"
#include "ProjectPrint.h"
#include "QelIniFiles.h"
#include "RadioGroup.h"
#include "SpeechModule.h"
#include "SpeechClips.h"
#include "VelmoCopyDataMod.h"

namespace {

// Fixture whose helpers drive the form the way the desktop would, on top of the editor fixture's
// source folder FSources.
class ProjectEditor : public TEditorFixture {
protected:
    // A missing widget is recorded as a failure naming it, but null is still returned, so a caller
    // that uses it at once crashes after that message.
    template <typename T> T* Find(TProjectForm& form, const char* name) {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Players are picked by the code stored as item data, not by the shown text, which follows the
    // interface language. ASSERT_GE returns only from this helper, so on an unknown code the test
    // goes on with the previous player.
    void ChoosePlayer(TProjectForm& form, const char* code) {
        auto* combo = Find<QComboBox>(form, "TargetDeviceCombo");
        const int index = combo->findData(QString::fromLatin1(code));
        ASSERT_GE(index, 0) << code;
        combo->setCurrentIndex(index);
    }
    // Drops paths onto the editor as the desktop's file manager does.
    void Drop(TProjectForm& form, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        // The drag-enter is sent first and must be accepted, as in a real drag. Only then is the
        // drop sent, with the same file URLs; a refused enter returns from Drop before any drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
    }
};

// Every line the project file would hold, but the folder last browsed.
QStringList SavedWithoutLastFolder(const TVelmoProject& project) {
    // The file name only gives the save a location. Lines starting with LastSourceDir= are
    // removed, so two saves compare equal even if the browsed folder changed between them.
    QStringList lines = project.SaveToLines(QStringLiteral("/tmp/compare.dnxcopy"));
    lines.erase(
        std::remove_if(lines.begin(), lines.end(),
                       [](const QString& l) { return l.startsWith(QStringLiteral("LastSourceDir=")); }),
        lines.end());
    return lines;
}

} // namespace

// Starts from the Custom player, which locks nothing, so every later disabled control is one the
// chosen player locked.
TEST_F(ProjectEditor, ChoosingAPlayerImposesItsOptionsAndLocksTheOthers) {
    TVelmoProject project(QStringLiteral("Stories"));
    project.FTargetPlayer = QStringLiteral("Custom");
    TProjectForm form;
    form.EditProject(project);
    auto* levels = Find<QComboBox>(form, "MultiLevelFoldersCombo");
    auto* sequence = Find<QCheckBox>(form, "SequenceFileNamesBox");
    auto* topFolder = Find<QCheckBox>(form, "ProjectAsTopFolderBox");
    auto* onlyExts = Find<QLineEdit>(form, "OnlyExtsEdit");
    auto* spaceFree = Find<QSpinBox>(form, "DestinationSpaceFreeEdit");
    EXPECT_TRUE(levels->isEnabled()) << "the custom player locks nothing";

    // TALESBOX imposes folder level index 1, sequence file names, only mp3 files and 16 for space
    // free, and disables each of those controls. The top-folder box goes disabled too, because
    // sequence numbers are on, while the title-tag box stays open.
    ChoosePlayer(form, "TALESBOX");
    EXPECT_EQ(form.TempProject().FTargetPlayer, QStringLiteral("TALESBOX"));
    EXPECT_FALSE(levels->isEnabled());
    EXPECT_EQ(levels->currentIndex(), 1);
    EXPECT_TRUE(sequence->isChecked());
    EXPECT_FALSE(sequence->isEnabled());
    EXPECT_FALSE(topFolder->isEnabled()) << "sequence numbers are on";
    EXPECT_EQ(onlyExts->text(), QStringLiteral("mp3"));
    EXPECT_FALSE(onlyExts->isEnabled());
    EXPECT_EQ(spaceFree->value(), 16);
    EXPECT_FALSE(spaceFree->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(form, "StripTitleTagsBox")->isEnabled());

    // VOXREADER picks drive initialisation item 3 and exFAT, so the exFAT allocation group shows
    // with 32K and the FAT group hides, the label is cut to 11 characters, and the project becomes
    // its own top folder.
    ChoosePlayer(form, "VOXREADER");
    EXPECT_EQ(Find<TRadioGroup>(form, "InitializeDriveGroup")->ItemIndex(), 3);
    EXPECT_EQ(Find<TRadioGroup>(form, "FilesystemGroup")->ItemText(), QStringLiteral("exFAT"));
    auto* exfat = Find<TRadioGroup>(form, "AllocationSizeEXFATGroup");
    EXPECT_FALSE(exfat->isHidden());
    EXPECT_EQ(exfat->ItemText(), QStringLiteral("32K"));
    EXPECT_TRUE(Find<TRadioGroup>(form, "AllocationSizeFATGroup")->isHidden());
    EXPECT_EQ(Find<QLineEdit>(form, "DriveVolumeEdit")->maxLength(), 11);
    EXPECT_TRUE(topFolder->isChecked());
    EXPECT_EQ(levels->currentIndex(), 1);

    // This player shows the structure combo. Picking its second entry replaces the level index
    // with the structure's own value 2, clears the top-folder box and stores FTargetStruct 1 in
    // the edited copy.
    auto* structure = Find<QComboBox>(form, "TargetStructCombo");
    EXPECT_FALSE(structure->isHidden());
    structure->setCurrentIndex(1);
    EXPECT_EQ(levels->currentIndex(), 2) << "the structure's own value";
    EXPECT_FALSE(topFolder->isChecked());
    EXPECT_EQ(form.TempProject().FTargetStruct, 1);
}

// With the Custom player the digit-count radios stay visible but disabled while the sequence box
// is off. Checking it enables them, locks the top-folder box and sets FSequenceFileNames in the
// edited copy.
TEST_F(ProjectEditor, SequenceRadiosFollowTheirBox) {
    TVelmoProject project(QStringLiteral("Radios"));
    project.FTargetPlayer = QStringLiteral("Custom");
    TProjectForm form;
    form.EditProject(project);
    auto* sequence = Find<QCheckBox>(form, "SequenceFileNamesBox");
    auto* six = Find<QRadioButton>(form, "SixDigitRadio");
    EXPECT_FALSE(six->isHidden()) << "visible while the box may be checked";
    EXPECT_FALSE(six->isEnabled());
    sequence->click();
    EXPECT_TRUE(six->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(form, "ProjectAsTopFolderBox")->isEnabled());
    EXPECT_TRUE(form.TempProject().FSequenceFileNames);
}

// A new project has no file spec, so its first tab is bold and nothing is counted yet.
TEST_F(ProjectEditor, SourcesDroppedOrAddedThroughTheGridChangeThePlan) {
    const QStringList tracks = MakeAlbum(12);
    TVelmoProject project(QStringLiteral("Album"));
    TProjectForm form;
    form.EditProject(project);
    EXPECT_TRUE(form.findChild<TEditorTabBar*>()->TabBold(0)) << "no file spec yet";
    EXPECT_EQ(form.TempProject().FSourceFileCount, 0);

    // Dropping all twelve tracks of one folder yields a single row with the wildcard Track*.mp3
    // instead of twelve rows. The plan then counts 12 files, the grid shows 12 in the files
    // column, and the first tab is no longer bold.
    Drop(form, tracks);
    ASSERT_EQ(form.TempProject().FFileSpecList.size(), 1u) << "twelve of twelve become one wildcard";
    EXPECT_EQ(form.FileSpecs().Cell(0, TFileSpecModel::fcSource),
              FSources.File(QStringLiteral("album/Track*.mp3")));
    EXPECT_EQ(form.TempProject().FSourceFileCount, 12);
    EXPECT_EQ(form.FileSpecs().Cell(0, TFileSpecModel::fcFiles), QStringLiteral("12"));
    EXPECT_FALSE(form.findChild<TEditorTabBar*>()->TabBold(0));

    // A second drop adds one file, so 13 in all, and the grid then reports three rows.
    Drop(form, {FSources.File(QStringLiteral("other"))});
    EXPECT_EQ(form.TempProject().FSourceFileCount, 13);
    EXPECT_EQ(form.FileSpecs().rowCount(), 3);

    // The album row is made current and moved down, which puts the dropped file's row first.
    // RemoveButton takes the current row, which followed the album to its new place, so 1 file is
    // left.
    auto* grid = form.findChild<QAbstractItemView*>(QStringLiteral("StringGrid1"));
    grid->setCurrentIndex(form.FileSpecs().index(0, 0));
    Find<QPushButton>(form, "DownButton")->click();
    EXPECT_EQ(form.FileSpecs().Cell(0, TFileSpecModel::fcSource), FSources.File(QStringLiteral("other")));
    Find<QPushButton>(form, "RemoveButton")->click();
    EXPECT_EQ(form.TempProject().FSourceFileCount, 1) << "the album's row was the current one";
    // None of these edits reaches the real project before OK.
    EXPECT_TRUE(project.FFileSpecList.empty()) << "the real project waits for OK";
}

// Every kind of edit is made (title, a box, the player, a voice picked and tried, a dropped
// source) and then rejected. The saved lines, the Modified flag and the speech module's voice must
// all be as they were.
TEST_F(ProjectEditor, CancelLeavesTheProjectAsItWas) {
    MakeAlbum(3);
    auto engine = std::make_unique<TFakeSpeechEngine>();
    engine->FVoices = {{QStringLiteral("Alpha"), {{QStringLiteral("en"), 5}}},
                       {QStringLiteral("Beta"), {{QStringLiteral("de"), 5}}}};
    TSpeechDataModule speech(std::move(engine),
                             {FSources.File(QStringLiteral("clips")), {QStringLiteral("en")}, {}});
    speech.LoadVoiceList();
    TVelmoProject project(QStringLiteral("Kept"));
    project.AddFileSpec(FSources.File(QStringLiteral("album")), QStringLiteral("Album"),
                        QStringLiteral("first"));
    project.FVoiceName = QStringLiteral("Alpha");
    // Notes keep their line breaks as {#13}{#10} in the project, as the OK test below shows for
    // the form's text.
    project.FProjectNotes = QStringLiteral("one{#13}{#10}two");
    // Modified is cleared, so any change that leaked out of the form would show as true.
    project.Modified = false;
    const QStringList before = SavedWithoutLastFolder(project);

    TProjectFormServices services;
    services.Speech = &speech;
    TProjectForm form(services);
    form.EditProject(project);
    Find<QLineEdit>(form, "TitleEdit")->setText(QStringLiteral("Changed"));
    Find<QCheckBox>(form, "StripTitleTagsBox")->click();
    ChoosePlayer(form, "VOXREADER");
    Find<QListWidget>(form, "VoiceListBox")->setCurrentRow(1);
    // Trying a voice sets it on the shared speech module, so reject has to give Alpha back.
    Find<QPushButton>(form, "TestVoiceButton")->click();
    Drop(form, {FSources.File(QStringLiteral("other"))});
    EXPECT_EQ(form.TempProject().FVoiceName, QStringLiteral("Beta"));
    form.reject();

    EXPECT_EQ(SavedWithoutLastFolder(project), before);
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(speech.GetVoiceName(), QStringLiteral("Alpha")) << "the voice tried goes back";
}

// The first voice of the list is not the interface language's; the engine notes the voice of
// every clip it renders.
TEST_F(ProjectEditor, ClipsAreInTheVoiceTheEditorShows) {
    // Two tracks, so planning renders two spoken clips when tracks are spoken by name.
    MakeAlbum(2);
    auto engine = std::make_unique<TFakeSpeechEngine>();
    // A reference kept before the engine is moved into the module lets the test read what it
    // rendered.
    TFakeSpeechEngine& voices = *engine;
    engine->FVoices = {{QStringLiteral("Afrikaans"), {{QStringLiteral("af"), 5}}},
                       {QStringLiteral("English"), {{QStringLiteral("en"), 5}}}};
    TSpeechDataModule speech(std::move(engine),
                             {FSources.File(QStringLiteral("clips")), {QStringLiteral("en")}, {}});
    speech.LoadVoiceList();
    // Installs the module as the global clip source that planning uses; cleared at the end of the
    // test.
    SetSpeechClips(&speech);
    TVelmoProject project(QStringLiteral("Voices"));
    project.AddFileSpec(FSources.File(QStringLiteral("album")), QStringLiteral("Album"), QString());
    project.FSpeakTracksByName = true;
    project.FSpeechFileType = 1;
    // Another project's plan left its voice selected.
    speech.SetVoiceName(QStringLiteral("Afrikaans"));
    // The project has no voice, so both track clips use voice 1 (English, for the en setup) even
    // though Afrikaans was left selected.
    project.UpdateSourceList();
    EXPECT_EQ(voices.FRenderedVoices, QList<int>({1, 1})) << "a project without a voice speaks the default";

    TProjectFormServices services;
    services.Speech = &speech;
    {
        TProjectForm form(services);
        form.EditProject(project);
        auto* list = Find<QListWidget>(form, "VoiceListBox");
        ASSERT_NE(list->currentItem(), nullptr);
        // The list shows English, the voice the clips were made in, and not the module's current
        // Afrikaans.
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("English"));
        list->setCurrentRow(0);
        // The render logs are emptied just before OK, so only the clips that OK makes are counted.
        voices.FRendered.clear();
        voices.FRenderedVoices.clear();
        form.accept();
    }
    // Choosing row 0 and OK stores Afrikaans and remakes both clips with voice 0.
    EXPECT_EQ(project.FVoiceName, QStringLiteral("Afrikaans"));
    EXPECT_EQ(voices.FRendered.size(), 2);
    EXPECT_EQ(voices.FRenderedVoices, QList<int>({0, 0})) << "OK remakes the project's clips in its voice";
    SetSpeechClips(nullptr);
}

TEST_F(ProjectEditor, SpeechCaptionsNameTheTextFilesThePlanReads) {
    TProjectForm form;
    EXPECT_TRUE(
        Find<QCheckBox>(form, "SpeakFoldersFromTextBox")->text().endsWith(QStringLiteral(" ($.speak)")));
    EXPECT_TRUE(
        Find<QCheckBox>(form, "SpeakTracksFromTextBox")->text().endsWith(QStringLiteral(" (<track>.speak)")));
}

// OK copies each control into the real project, turns the notes' line breaks into {#13}{#10}, and
// plans the real project.
TEST_F(ProjectEditor, OkStoresTheControlsIntoTheProject) {
    MakeAlbum(2);
    TVelmoProject project(QStringLiteral("Before"));
    project.Modified = false;
    TProjectForm form;
    form.EditProject(project);
    Find<QLineEdit>(form, "TitleEdit")->setText(QStringLiteral("After"));
    Find<QPlainTextEdit>(form, "NotesMemo")->setPlainText(QStringLiteral("line one\nline two"));
    ASSERT_FALSE(Find<QCheckBox>(form, "WriteManifestBox")->isChecked());
    Find<QCheckBox>(form, "WriteManifestBox")->setChecked(true);
    ChoosePlayer(form, "PEBBLE2");
    Drop(form, {FSources.File(QStringLiteral("album"))});
    // The probe box is still unchecked after the player change and the drop, so checking it here
    // shows the field is stored on OK.
    EXPECT_FALSE(Find<QCheckBox>(form, "ProbeCapacityBox")->isChecked());
    Find<QCheckBox>(form, "ProbeCapacityBox")->setChecked(true);
    form.accept();

    EXPECT_EQ(project.FProjectTitle, QStringLiteral("After"));
    EXPECT_TRUE(project.FProbeCapacity);
    EXPECT_EQ(project.FProjectNotes, QStringLiteral("line one{#13}{#10}line two"));
    EXPECT_EQ(project.FTargetPlayer, QStringLiteral("PEBBLE2"));
    EXPECT_TRUE(project.FWriteManifest);
    ASSERT_EQ(project.FFileSpecList.size(), 1u);
    // The dropped album plans to its two files, with the same check results as the edited copy,
    // and Modified is set.
    EXPECT_EQ(project.FSourceFileCount, 2) << "the real project is planned on OK";
    EXPECT_EQ(project.FCheckResultList, form.TempProject().FCheckResultList);
    EXPECT_TRUE(project.Modified);
}

// The Custom player with drive initialisation item 3 and a label to set, so the label edit is live
// for every file system.
TEST_F(ProjectEditor, TheVolumeLabelLimitFollowsTheFileSystem) {
    TVelmoProject project(QStringLiteral("Label"));
    project.FTargetPlayer = QStringLiteral("Custom");
    project.FInitializeDrive = 3;
    project.FSetDriveVolume = true;
    TProjectForm form;
    form.EditProject(project);
    auto* label = Find<QLineEdit>(form, "DriveVolumeEdit");
    auto* fileSystems = Find<TRadioGroup>(form, "FilesystemGroup");
    struct TCase {
        int Item;
        int Limit;
    };
    // Items 3, 4, 1 and 0 in that order, so the limit is seen going from 11 to 32 and back.
    for (const TCase c : {TCase{3, 11}, TCase{4, 32}, TCase{1, 11}, TCase{0, 32}}) {
        fileSystems->Item(c.Item)->click();
        EXPECT_EQ(label->maxLength(), c.Limit) << fileSystems->Item(c.Item)->text().toStdString();
    }
    // Item 2 is a FAT file system. Typing leaves the text as entered and only raises the warning
    // once the asterisk is typed.
    fileSystems->Item(2)->click();
    label->clear();
    QTest::keyClicks(label, QStringLiteral("TONES"));
    EXPECT_FALSE(form.VolumeLabelWarning());
    QTest::keyClicks(label, QStringLiteral("*"));
    EXPECT_TRUE(form.VolumeLabelWarning()) << "FAT labels take no asterisk";
    EXPECT_EQ(label->text(), QStringLiteral("TONES*")) << "the text stays as typed";
}

// Only https, http and mailto links clicked in the rules view reach the OpenLink service; file,
// javascript and smb links are dropped.
TEST_F(ProjectEditor, RulesViewOpensOnlyWebAndMailLinks) {
    QList<QUrl> opened;
    TProjectFormServices services;
    services.OpenLink = [&](const QUrl& url) { opened << url; };
    TProjectForm form(services);
    auto* rules = Find<QTextBrowser>(form, "TargetDeviceRules");
    for (const char* link : {"https://example.org/player", "http://example.org", "mailto:help@example.org",
                             "file:///etc/passwd", "javascript:alert(1)", "smb://server/share"})
        emit rules->anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/player")),
                                   QUrl(QStringLiteral("http://example.org")),
                                   QUrl(QStringLiteral("mailto:help@example.org"))}));
}

// Each GoTo action carries its Shift+Ctrl shortcut and makes its tab current. The tab widget's
// accessible name becomes that tab's text with a full stop.
TEST_F(ProjectEditor, TabShortcutsGoToTheirTabs) {
    TVelmoProject project(QStringLiteral("Tabs"));
    TProjectForm form;
    form.EditProject(project);
    auto* tabs = Find<QTabWidget>(form, "PageControl1");
    const struct {
        const char* Action;
        const char* Keys;
        int Tab;
    } cases[] = {{"GoToFiles", "Shift+Ctrl+F", 0},         {"GoToDevice", "Shift+Ctrl+V", 1},
                 {"GoToAnnouncements", "Shift+Ctrl+A", 2}, {"GoToSpeech", "Shift+Ctrl+T", 3},
                 {"GoToOptions", "Shift+Ctrl+O", 4},       {"GoToDetails", "Shift+Ctrl+D", 6},
                 {"GoToCopy", "Shift+Ctrl+C", 7},          {"GoToNotes", "Shift+Ctrl+N", 8}};
    for (const auto& c : cases) {
        auto* action = Find<QAction>(form, c.Action);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.Keys))) << c.Action;
        action->trigger();
        EXPECT_EQ(tabs->currentIndex(), c.Tab) << c.Action;
        EXPECT_EQ(tabs->accessibleName(), tabs->tabText(c.Tab) + u'.');
    }
    // Index 5 has no action and stays hidden while the project has no changes.
    EXPECT_FALSE(tabs->isTabVisible(5)) << "no changes, no changes tab";
}

// The print button is enabled exactly when the printer host reports a printer; the stub's dialog
// always refuses.
TEST_F(ProjectEditor, PrintingIsOfferedOnlyWithAPrinter) {
    class THost : public IPrinterHost {
    public:
        explicit THost(bool has) : FHas(has) {}
        bool HasPrinter() const override { return FHas; }
        bool ExecPrintDialog(QPrinter&, QWidget*) override { return false; }
        bool FHas;
    };
    for (bool has : {true, false}) {
        THost host(has);
        TProjectFormServices services;
        services.Printer = &host;
        TProjectForm form(services);
        EXPECT_EQ(Find<QPushButton>(form, "PrintButton")->isEnabled(), has);
    }
}

// The album folder holds two mp3 files and one jpg, so the Custom player with no type filter plans
// three.
TEST_F(ProjectEditor, TypingFileTypesPlansOnceWhenTheEditIsLeft) {
    MakeAlbum(2);
    FSources.Write(QStringLiteral("album/cover.jpg"), "picture");
    TVelmoProject project(QStringLiteral("Types"));
    project.FTargetPlayer = QStringLiteral("Custom");
    project.AddFileSpec(FSources.File(QStringLiteral("album")), QString(), QString());
    TProjectForm form;
    form.EditProject(project);
    EXPECT_EQ(form.TempProject().FSourceFileCount, 3);
    auto* types = Find<QLineEdit>(form, "OnlyExtsEdit");
    types->setFocus();
    QTest::keyClicks(types, QStringLiteral("mp3"));
    // Keystrokes alone do not replan.
    EXPECT_EQ(form.TempProject().FSourceFileCount, 3) << "no plan for each key";
    // Return commits the edit: FOnlyExts becomes mp3 and one plan drops the jpg, leaving 2.
    QTest::keyClick(types, Qt::Key_Return);
    EXPECT_EQ(form.TempProject().FOnlyExts, QStringLiteral("mp3"));
    EXPECT_EQ(form.TempProject().FSourceFileCount, 2);
}

// All nine tabs, bold as the plan may make them, are whole on the bar without scroll arrows.
TEST_F(ProjectEditor, EveryTabIsReadableAtTheDefaultAndTheSmallestSize) {
    TVelmoProject project(QStringLiteral("Tabs"));
    TProjectForm form;
    form.EditProject(project);
    form.show();
    // Every tab is made visible and bold, so the widest bar is the one measured.
    auto* tabs = Find<TEditorPageControl>(form, "PageControl1");
    TEditorTabBar* bar = tabs->Bar();
    QFont bold = bar->font();
    bold.setBold(true);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabVisible(i, true);
        bar->SetTabStyle(i, true, {});
    }
    // Checked at the default size and at the minimum size; processEvents lets the resize lay out
    // the bar.
    for (const QSize size : {form.size(), form.minimumSize()}) {
        form.resize(size);
        QApplication::processEvents();
        const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            EXPECT_TRUE(bar->rect().contains(tab)) << tabs->tabText(i).toStdString() << " at " << where;
            // Each tab must be at least as wide as its bold text, with the mnemonic ampersand
            // removed, plus 8 pixels.
            EXPECT_GE(tab.width(), QFontMetrics(bold).horizontalAdvance(tabs->tabText(i).remove(u'&')) + 8)
                << tabs->tabText(i).toStdString() << " at " << where;
        }
    }
}

// The tree opens on the project's source folder even where many folders come before it.
TEST_F(ProjectEditor, TheFolderTreeOpensOnTheSourceFolder) {
    // Sixty sibling folders a00 to a59 sort before z, so the source folder's row lies far below
    // the first screenful unless the tree scrolls to it.
    for (int i = 0; i < 60; ++i)
        QDir().mkpath(FSources.File(QStringLiteral("deep/a%1").arg(i, 2, 10, QChar(u'0'))));
    FSources.Write(QStringLiteral("deep/z/Book/01.mp3"), "audio");
    TVelmoProject project(QStringLiteral("Tree"));
    project.AddFileSpec(FSources.File(QStringLiteral("deep/z/Book")), QStringLiteral("Book"), QString());
    TProjectForm form;
    form.EditProject(project);
    form.show();
    auto* tree = Find<QTreeView>(form, "ShellTreeView1");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    // The folders load in the background, and every folder loaded may move the rows.
    QTest::qWait(500);
    EXPECT_EQ(model->filePath(tree->currentIndex()), FSources.File(QStringLiteral("deep/z/Book")));
    const QRect row = tree->visualRect(tree->currentIndex());
    // The current row must lie wholly inside the viewport.
    EXPECT_TRUE(row.top() >= 0 && row.bottom() < tree->viewport()->height())
        << "row at " << row.y() << " of " << tree->viewport()->height();
}

TEST_F(ProjectEditor, TheLayoutIsStoredOnClosingAndComesBackInsideTheScreen) {
    TVelmoProject project(QStringLiteral("Layout"));
    const QString section = QStringLiteral("ProjectForm");
    // Left -500 and Top 100000 lie outside any screen, and a VSplitter of 5 is tiny.
    SettingsFile().WriteInteger(section, QStringLiteral("Left"), -500);
    SettingsFile().WriteInteger(section, QStringLiteral("Top"), 100000);
    SettingsFile().WriteInteger(section, QStringLiteral("VSplitter"), 5);
    {
        TProjectForm form;
        form.EditProject(project);
        form.show();
        // The stored position is pulled back: x is 0 and the top lies within three quarters of the
        // available height.
        EXPECT_EQ(form.geometry().x(), 0);
        const QSize screen = form.screen()->availableSize();
        EXPECT_LE(form.geometry().y(), screen.height() * 3 / 4);
        auto* files = Find<QSplitter>(form, "FilesSplitter");
        const int total = files->sizes().value(0) + files->sizes().value(1);
        // The source panel keeps at least an eighth of the files splitter.
        EXPECT_GE(files->sizes().value(0), total / 8) << "the source panel keeps an eighth at least";
        form.reject();
    }
    // The layout is written on closing, so after reject all seven keys exist and VSplitter is
    // above the 5 stored before.
    for (const char* key : {"Left", "Top", "Width", "Height", "VSplitter", "HSplitter", "PSplitter"})
        EXPECT_TRUE(SettingsFile().ValueExists(section, QString::fromLatin1(key))) << key;
    EXPECT_GE(SettingsFile().ReadInteger(section, QStringLiteral("VSplitter"), 0), 5 + 1);
    // The section is erased, so later tests open the form with no stored layout.
    SettingsFile().EraseSection(section);
}
