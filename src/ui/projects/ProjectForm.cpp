/*
 * Edits a project through a working copy. The controls are filled from the project, and every user
 * change stores all the controls into FTempProject, plans its sources again and refreshes the grid
 * totals, reports and tab captions through LoadProjectFileTotals. ControlsAreLoading, raised by
 * TLoadingScope, keeps the handlers quiet while code fills the controls. On OK, done stores the
 * controls into the real project and copies the plan results from the copy; any other close keeps
 * only the last source folder. File specs come from the folder tree, the file list or a drop; they
 * pass through the queue and its merge into the grid model, which the plan reads back.
 */
#include "ProjectForm.h"

#include <numeric>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>

#include "EditorGeometry.h"
#include "EditorRules.h"
#include "DetailFileListFrame.h"
#include "EditorTabBar.h"
#include "FileSpecGrid.h"
#include "FileSpecMerge.h"
#include "FileSpecModel.h"
#include "MainLog.h"
#include "PlanTotals.h"
#include "PlayerList.h"
#include "PrintSizeForm.h"
#include "ProjectPrint.h"
#include "QelApplication.h"
#include "QelHint.h"
#include "QelIniFiles.h"
#include "QelLogHooks.h"
#include "QelMsgDlg.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "QelTranslateUi.h"
#include "RadioGroup.h"
#include "Reports.h"
#include "ScratchSpeechClips.h"
#include "SpeechModule.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"
#include "WordLists.h"

namespace {

// Settings section for the form's place, size and splitters; its object text also heads the window
// caption.
const QString LayoutSection = QStringLiteral("ProjectForm");

// Raises a loading counter for its lifetime, also when an exception passes.
class TLoadingScope {
public:
    // Scopes nest: LoadProjectControls raises the counter to 1 and the UpdateProjectControls it
    // calls raises it to 2. Handlers test only whether it is above zero.
    explicit TLoadingScope(int& counter) : FCounter(counter) { ++FCounter; }
    ~TLoadingScope() { --FCounter; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    int& FCounter;
};

// The folder itself when it exists, else its nearest existing parent; the program's folder at the
// root or for an empty path.
QString NearestExistingFolder(QString folder) {
    // "/music/gone/deeper", where only "/music" exists, becomes "/music/gone" and then "/music". A
    // bare relative name has "." as its parent, so it ends empty and falls back to the program's
    // folder.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder || parent == QStringLiteral("."))
            folder.clear();
        else
            folder = parent;
    }
    if (folder.isEmpty() || folder == QStringLiteral("/"))
        return ProgFilesDir();
    return folder;
}

// The first line whose name before "=" matches, letter case and spaces aside, is rewritten with
// this spelling: " abc = 0" with ABC and 1 becomes "ABC=1". With no match, the pair is appended.
void SetNameValue(QStringList& lines, const QString& name, const QString& value) {
    for (QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return;
        }
    }
    lines << name + u'=' + value;
}

// RulesLinkClicked ignores any other scheme, file included.
bool LinkMayOpen(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https") ||
           scheme == QStringLiteral("mailto");
}

QString ProgressLine(int percent) {
    QString line = GetMesg(1540) + QStringLiteral("...");
    // Zero or less leaves the percent out. 42 gives message 1540, "..." and " 42%", escaped for
    // the HTML label.
    if (percent > 0)
        line += u' ' + QString::number(percent) + u'%';
    return QStringLiteral("<font color=\"blue\"><b>") + line.toHtmlEscaped() + QStringLiteral("</b></font>");
}

} // namespace

TProjectForm::TProjectForm(const TProjectFormServices& services, QWidget* parent)
    : QDialog(parent), FServices(services),
      FTempProject(std::make_unique<TVelmoProject>(QStringLiteral("*"))),
      FFileSpecQueue(std::make_unique<TFileSpecQueue>()) {
    // The scratch clips use the injected speech module, or else the global clips.
    FScratchClips = std::make_unique<TScratchSpeechClips>(FServices.Speech != nullptr ? *FServices.Speech
                                                                                      : SpeechClips());
    if (FServices.Speech != nullptr)
        FVoiceAtStart = FServices.Speech->GetVoiceName();
    // The scope lasts the whole constructor, including ConnectHandlers and its first
    // PageControl1Change.
    const TLoadingScope loading(ControlsAreLoading);
    CreateComponents();
    TranslateComponent(this);
    PageControl1->setCurrentWidget(FilesSheet);
    ShowArchivedPlayersBox->setChecked(ShowArchivedPlayers());
    if (FServices.Speech != nullptr)
        VoiceListBox->addItems(FServices.Speech->VoiceList());
    TestVoiceButton->setEnabled(VoiceListBox->count() > 0);
    LoadRewriteRulesList();
    // The system host is made only when none is injected. FSystemPrinter owns it, while FPrinter
    // points at whichever host is used.
    if (FServices.Printer == nullptr)
        FSystemPrinter = CreateSystemPrinterHost();
    FPrinter = FServices.Printer != nullptr ? FServices.Printer : FSystemPrinter.get();
    PrintButton->setEnabled(FPrinter->HasPrinter());
    // The detail list reads the working copy, not the project being edited.
    DetailFileList->SetProject(FTempProject.get());
    ConnectHandlers();
}

TProjectForm::~TProjectForm() = default;

void TProjectForm::ConnectHandlers() {
    // Makes one slot per sender, and each one ends in CheckBoxClick. That call does nothing while
    // loading, and otherwise stores all the controls and plans again.
    const auto shared = [this](QObject* sender) { return [this, sender] { CheckBoxClick(sender); }; };
    // setChecked does not emit clicked, so filling these boxes and radios from a project or player
    // starts no plan.
    for (QCheckBox* box :
         {FolderAnnouncementsBox, FolderEndSignalsBox, TrackAnnouncementsBox, TrackEndSignalsBox,
          SpeakProjectTitleBox, SpeakFoldersByNameBox, SpeakFoldersFromTextBox, SpeakTracksByNameBox,
          SpeakTracksFromTextBox, SequenceFileNamesBox, AllInOneFolderBox, ProjectAsTopFolderBox,
          IncludeHiddenFilesBox, IncludeEmptyDirsBox, OnlyExtsNotRootBox, StripTitleTagsBox, DriveVolumeBox})
        connect(box, &QCheckBox::clicked, this, shared(box));
    for (QRadioButton* radio : {SpeakProjectTitleAtTopRadio, SpeakProjectTitleInTrackRadio,
                                SpeakAllFoldersByNameRadio, SpeakTrackFoldersByNameRadio, SixDigitRadio,
                                ThreeDigitRadio, SequenceBeforeRadio, SequenceOnlyRadio})
        connect(radio, &QRadioButton::clicked, this, shared(radio));
    for (TRadioGroup* group : {SpeechFileTypeGroup, InitializeDriveGroup, FilesystemGroup})
        connect(group, &TRadioGroup::Clicked, this, shared(group));
    // activated comes only from the user's choice, never from setCurrentIndex.
    for (QComboBox* combo : {MultiLevelFoldersCombo, SourceRewriteRulesCombo, TargetRewriteRulesCombo})
        connect(combo, &QComboBox::activated, this, shared(combo));
    // editingFinished comes on Enter or when the edit loses focus.
    for (QLineEdit* edit :
         {FolderAnnouncementsEdit, FolderEndSignalEdit, TrackAnnouncementsEdit, TrackEndSignalEdit})
        connect(edit, &QLineEdit::editingFinished, this, shared(edit));
    // A large project takes a noticeable time to plan: typing restarts the wait, and the plan
    // follows when typing pauses or the edit is left.
    FTypingTimer.setSingleShot(true);
    // Typing "mp3" quickly plans once, 400 ms after the last key.
    FTypingTimer.setInterval(400);
    connect(&FTypingTimer, &QTimer::timeout, this, shared(OnlyExtsEdit));
    connect(OnlyExtsEdit, &QLineEdit::textEdited, &FTypingTimer, qOverload<>(&QTimer::start));
    connect(OnlyExtsEdit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the edit plans only while a plan is still pending, so it never plans twice and
        // never plans when nothing was typed.
        if (!FTypingTimer.isActive())
            return;
        FTypingTimer.stop();
        CheckBoxClick(OnlyExtsEdit);
    });
    connect(VoiceListBox, &QListWidget::currentRowChanged, this, shared(VoiceListBox));
    connect(CheckButton, &QPushButton::clicked, this, shared(CheckButton));

    // currentIndexChanged also comes from code. TargetDeviceComboChange weighs it against the
    // remembered indexes and the loading counter.
    connect(TargetDeviceCombo, &QComboBox::currentIndexChanged, this,
            [this] { TargetDeviceComboChange(TargetDeviceCombo); });
    connect(TargetStructCombo, &QComboBox::currentIndexChanged, this,
            [this] { TargetDeviceComboChange(TargetStructCombo); });
    connect(ShowArchivedPlayersBox, &QCheckBox::clicked, this, &TProjectForm::ShowArchivedPlayersBoxClick);
    connect(ArchivePlayerBox, &QCheckBox::clicked, this, &TProjectForm::ArchivePlayerBoxClick);
    connect(TargetDeviceRules, &QTextBrowser::anchorClicked, this, &TProjectForm::RulesLinkClicked);
    connect(DriveVolumeEdit, &QLineEdit::textEdited, this, &TProjectForm::CheckVolumeLabel);
    connect(DriveVolumeEdit, &QLineEdit::editingFinished, this, shared(DriveVolumeEdit));
    // The tooltip mirrors the title, so a title too long to see in the edit can still be read.
    connect(TitleEdit, &QLineEdit::textChanged, TitleEdit, &QLineEdit::setToolTip);
    // Notes only recolour the tab captions and start no plan.
    connect(NotesMemo, &QPlainTextEdit::textChanged, this, &TProjectForm::UpdateTabCaptions);
    connect(TestVoiceButton, &QPushButton::clicked, this, &TProjectForm::TestVoiceButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TProjectForm::PrintButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(FolderAnnouncementsButton, &QToolButton::clicked, this,
            [this] { ChooseFolder(FolderAnnouncementsEdit); });
    connect(TrackAnnouncementsButton, &QToolButton::clicked, this,
            [this] { ChooseFolder(TrackAnnouncementsEdit); });
    connect(FolderEndSignalButton, &QToolButton::clicked, this,
            [this] { ChooseSignalFile(FolderEndSignalEdit); });
    connect(TrackEndSignalButton, &QToolButton::clicked, this,
            [this] { ChooseSignalFile(TrackEndSignalEdit); });

    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                const QString folder = FolderModel->filePath(current);
                // A folder the user picks ends the centring on FTreeFolder, so later background
                // loads leave the tree where the user scrolled it.
                if (folder != FTreeFolder)
                    FTreeFolder.clear();
                ShellListView1->setRootIndex(FileModel->setRootPath(folder));
            });
    // Folders load and sort in the background; each one above the current folder moves it down.
    // The view takes the new rows first.
    connect(FolderModel, &QFileSystemModel::layoutChanged, this, &TProjectForm::KeepTreeFolderInView,
            Qt::QueuedConnection);
    connect(FolderModel, &QFileSystemModel::rowsInserted, this, &TProjectForm::KeepTreeFolderInView,
            Qt::QueuedConnection);
    // These record the view focused last, which decides what Add takes.
    for (QWidget* source : {static_cast<QWidget*>(ShellTreeView1), static_cast<QWidget*>(ShellListView1),
                            static_cast<QWidget*>(StringGrid1)})
        source->installEventFilter(this);
    connect(AddButton, &QPushButton::clicked, this, &TProjectForm::AddButtonClick);
    connect(NewButton, &QPushButton::clicked, this, [this] {
        // An empty source fills the entry row, and a new entry row is appended and selected.
        // StoreIntoProject later skips the empty row.
        AddFileSpec(QString());
        LoadProjectFileTotals(*FTempProject, false);
    });
    connect(RemoveButton, &QPushButton::clicked, this,
            [this] { RemoveFileSpec(StringGrid1->currentIndex().row()); });
    connect(UpButton, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentIndex().row();
        // On row 0 the swap with -1 fails and nothing happens. Down from the last spec fails the
        // same way, since the entry row holds no source.
        SwapFileSpec(row, row - 1);
    });
    connect(DownButton, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentIndex().row();
        SwapFileSpec(row, row + 1);
    });
    connect(StringGrid1, &TFileSpecGrid::CellCommitted, this, &TProjectForm::GridCellCommitted);
    connect(StringGrid1, &TFileSpecGrid::RowDropped, this, &TProjectForm::MoveFileSpec);
    connect(StringGrid1, &TFileSpecGrid::ShowRowSource, this, [this](int row) {
        const QString source = FFileSpecModel->Cell(row, TFileSpecModel::fcSource);
        // Enter or a double-click shows the nearest existing folder of the row's source; a row
        // without a source shows nothing.
        if (!source.isEmpty())
            ShowFolderInTree(NearestExistingFolder(FTempProject->ResolveSourcePath(source)));
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TProjectForm::PageControl1Change);
    // currentChanged fires only on a change, so the start page is named once here.
    PageControl1Change(PageControl1->currentIndex());
    for (QSplitter* splitter : {FilesSplitter, SourceSplitter, DeviceSplitter})
        connect(splitter, &QSplitter::splitterMoved, this, &TProjectForm::ApplySplitterClamps);
}

void TProjectForm::PageControl1Change(int index) {
    // A balloon hint, such as the volume label warning, belongs to the page being left.
    if (QelHintModule() != nullptr)
        QelHintModule()->HideBalloonHint();
    // After a page change, Add does nothing until a view is focused again.
    FLastSelectedControl = nullptr;
    // Screen readers name the tab control after the tab shown.
    PageControl1->setAccessibleName(PageControl1->tabText(index).remove(u'&') + u'.');
    PageControl1->setAccessibleDescription(PageControl1->tabToolTip(index));
    if (index == etDetails)
        DetailFileList->DetailsSheetShow();
}

bool TProjectForm::eventFilter(QObject* watched, QEvent* event) {
    // Focus arriving at a watched object is recorded, and the event still goes on to the base.
    if (event->type() == QEvent::FocusIn)
        FLastSelectedControl = qobject_cast<QWidget*>(watched);
    return QDialog::eventFilter(watched, event);
}

// ---- Loading and storing

void TProjectForm::EditProject(TVelmoProject& project) {
    // Opening the same project again keeps the edits made so far. The copy takes the project's
    // file name before the controls are loaded.
    if (FProject == &project)
        return;
    FProject = &project;
    FTempProject->SetFileName(project.FFileName);
    LoadProjectControls(project);
}

void TProjectForm::UpdateCaption(const TVelmoProject& project) {
    QString caption = GetObjectText(LayoutSection);
    // An unnamed project shows the base caption alone; otherwise " - " and the file name follow
    // it.
    if (!project.FFileName.isEmpty())
        caption += QStringLiteral(" - ") + project.FFileName;
    setWindowTitle(caption);
}

QString TProjectForm::FolderToShow(const TVelmoProject& project) {
    // The first spec's source wins. Without specs, the project's last folder is used, or else the
    // one in the settings.
    if (!project.FFileSpecList.empty())
        return NearestExistingFolder(
            project.ResolveSourcePath(project.FFileSpecList.front()->GetSourceSpec()));
    const QString last = project.FLastSourceDir.isEmpty() ? Settings().LastSourceDir : project.FLastSourceDir;
    return NearestExistingFolder(last);
}

void TProjectForm::ShowFolderInTree(const QString& folder) {
    const QString path = QDir::fromNativeSeparators(folder);
    // Only paths that start with "/" after separator conversion are shown; others are ignored.
    if (!path.startsWith(u'/'))
        return;
    const QModelIndex index = FolderModel->index(path);
    if (!index.isValid())
        return;
    // Set before the tree's current index changes, so the tree's currentChanged handler finds the
    // same folder and keeps the centring.
    FTreeFolder = path;
    ShellTreeView1->setCurrentIndex(index);
    KeepTreeFolderInView();
    ShellListView1->setRootIndex(FileModel->setRootPath(path));
}

void TProjectForm::KeepTreeFolderInView() {
    // Centres only while FTreeFolder is set; a folder picked by the user clears it.
    if (!FTreeFolder.isEmpty())
        ShellTreeView1->scrollTo(ShellTreeView1->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TProjectForm::LoadProjectControls(TVelmoProject& project) {
    const TLoadingScope loading(ControlsAreLoading);
    UpdateCaption(project);
    TitleEdit->setText(project.FProjectTitle);
    ShowFolderInTree(FolderToShow(project));
    // The device list comes first, because the structure list is read for the current device.
    LoadTargetDeviceList(project.FTargetPlayer);
    FTargetStructIndex = project.FTargetStruct;
    UpdatePlayerStructList(project.FTargetStruct);

    FolderAnnouncementsBox->setChecked(project.FFolderAnnouncements);
    FolderAnnouncementsEdit->setText(project.FFolderAnnouncementsDir);
    FolderEndSignalsBox->setChecked(project.FFolderEndSignals);
    FolderEndSignalEdit->setText(project.FFolderEndSignalFile);
    TrackAnnouncementsBox->setChecked(project.FTrackAnnouncements);
    TrackAnnouncementsEdit->setText(project.FTrackAnnouncementsDir);
    TrackEndSignalsBox->setChecked(project.FTrackEndSignals);
    TrackEndSignalEdit->setText(project.FTrackEndSignalFile);
    SpeakProjectTitleBox->setChecked(project.FSpeakProjectTitle);
    (project.FSpeakProjectTitleAtTop ? SpeakProjectTitleAtTopRadio : SpeakProjectTitleInTrackRadio)
        ->setChecked(true);
    SpeakFoldersByNameBox->setChecked(project.FSpeakFoldersByName);
    (project.FSpeakAllFoldersByName ? SpeakAllFoldersByNameRadio : SpeakTrackFoldersByNameRadio)
        ->setChecked(true);
    SpeakFoldersFromTextBox->setChecked(project.FSpeakFoldersFromText);
    SpeakTracksByNameBox->setChecked(project.FSpeakTracksByName);
    SpeakTracksFromTextBox->setChecked(project.FSpeakTracksFromText);
    SpeechFileTypeGroup->SetItemIndex(project.FSpeechFileType);
    // The voice the clips are made with; it reaches the project when stored.
    const QList<QListWidgetItem*> voices =
        VoiceListBox->findItems(VoiceUsedBy(project), Qt::MatchFixedString);
    if (!voices.isEmpty())
        VoiceListBox->setCurrentItem(voices.first());
    else if (VoiceListBox->count() > 0)
        VoiceListBox->setCurrentRow(0);

    // A stored 7 shows as index 4, the last item.
    MultiLevelFoldersCombo->setCurrentIndex(std::clamp(project.FMultiLevelFolders, 0, 4));
    SequenceFileNamesBox->setChecked(project.FSequenceFileNames);
    (project.FSixDigitSequence ? SixDigitRadio : ThreeDigitRadio)->setChecked(true);
    (project.FSequenceBefore ? SequenceBeforeRadio : SequenceOnlyRadio)->setChecked(true);
    AllInOneFolderBox->setChecked(project.FAllInOneFolder);
    ProjectAsTopFolderBox->setChecked(project.FProjectAsTopFolder);
    IncludeHiddenFilesBox->setChecked(project.FIncludeHiddenFiles);
    IncludeEmptyDirsBox->setChecked(project.FIncludeEmptyDirs);
    OnlyExtsEdit->setText(project.FOnlyExts);
    OnlyExtsNotRootBox->setChecked(project.FOnlyExtsNotRoot);
    StripTitleTagsBox->setChecked(project.FStripTitleTags);
    DestinationSpaceFreeEdit->setValue(project.FDestinationSpaceFree);
    DestinationSpaceWarnEdit->setValue(project.FDestinationSpaceWarn);
    MaxDriveSizeEdit->setValue(project.FMaxDriveSize);
    // A rule set no longer listed is found as -1, which shows the empty first item.
    SourceRewriteRulesCombo->setCurrentIndex(
        std::max(0, SourceRewriteRulesCombo->findText(project.FSourceRewriteRules)));
    TargetRewriteRulesCombo->setCurrentIndex(
        std::max(0, TargetRewriteRulesCombo->findText(project.FTargetRewriteRules)));

    InitializeDriveGroup->SetItemIndex(project.FInitializeDrive);
    DriveVolumeEdit->setText(project.FDriveVolume);
    DriveVolumeBox->setChecked(project.FSetDriveVolume);
    FilesystemGroup->SetItemIndex(ItemIndexOf(FileSystemItems(), project.FFileSystem));
    AllocationSizeFATGroup->SetItemIndex(ItemIndexOf(AllocationSizeItems(1), project.FAllocationSize));
    AllocationSizeEXFATGroup->SetItemIndex(ItemIndexOf(AllocationSizeItems(3), project.FAllocationSize));
    AllocationSizeNTFSGroup->SetItemIndex(ItemIndexOf(AllocationSizeItems(4), project.FAllocationSize));
    TestDestinationDriveBox->setChecked(project.FTestDestinationDrive);
    ProbeCapacityBox->setChecked(project.FProbeCapacity);
    OverwriteFilesGroup->SetItemIndex(project.FOverwriteFiles);
    VerifyDontHaltBox->setChecked(project.FVerifyDontHalt);
    VerifyFileTimeBox->setChecked(project.FVerifyFileTime);
    DontVerifyOnAttachBox->setChecked(project.FDontVerifyOnAttach);
    VerifyFileHashGroup->SetItemIndex(project.FVerifyFileHash);
    WriteManifestBox->setChecked(project.FWriteManifest);
    EjectAfterCopyBox->setChecked(project.FEjectAfterCopy);
    // This mirrors StoreProjectControls, which turns line breaks into CR LF and escapes them.
    NotesMemo->setPlainText(UnescapeLineBreaks(project.FProjectNotes));

    // The model comes last. UpdateProjectControls then stores every control into the copy and
    // plans it, so the copy starts equal to the project loaded.
    FFileSpecModel->LoadFromProject(project);
    UpdateProjectControls(false, false, false);
    // The saved page is taken only when it is in range and visible; the Changes page stays hidden
    // while there is no report.
    if (project.LastUsedPage >= 0 && project.LastUsedPage < PageControl1->count() &&
        PageControl1->isTabVisible(project.LastUsedPage))
        PageControl1->setCurrentIndex(project.LastUsedPage);
    if (PageControl1->currentIndex() == etDetails)
        DetailFileList->DetailsSheetShow();
}

void TProjectForm::StoreProjectFolders(TVelmoProject& project) {
    // With no folder current nothing is stored, and the earlier folders stay.
    const QString folder = FolderModel->filePath(ShellTreeView1->currentIndex());
    if (folder.isEmpty())
        return;
    project.FLastSourceDir = folder;
    Settings().LastSourceDir = folder;
}

void TProjectForm::StoreProjectControls(TVelmoProject& project, bool recalculateSpeech) {
    // The last step stores the specs and plans them, which may throw. Each caller catches
    // std::exception and reports it through ReportStoreError.
    project.FProjectTitle = TitleEdit->text();
    StoreProjectFolders(project);

    project.FFolderAnnouncements = FolderAnnouncementsBox->isChecked();
    project.FFolderAnnouncementsDir = FolderAnnouncementsEdit->text();
    project.FFolderEndSignals = FolderEndSignalsBox->isChecked();
    project.FFolderEndSignalFile = FolderEndSignalEdit->text();
    project.FTrackAnnouncements = TrackAnnouncementsBox->isChecked();
    project.FTrackAnnouncementsDir = TrackAnnouncementsEdit->text();
    project.FTrackEndSignals = TrackEndSignalsBox->isChecked();
    project.FTrackEndSignalFile = TrackEndSignalEdit->text();
    project.FSpeakProjectTitle = SpeakProjectTitleBox->isChecked();
    project.FSpeakProjectTitleAtTop = SpeakProjectTitleAtTopRadio->isChecked();
    project.FSpeakFoldersByName = SpeakFoldersByNameBox->isChecked();
    project.FSpeakAllFoldersByName = SpeakAllFoldersByNameRadio->isChecked();
    project.FSpeakFoldersFromText = SpeakFoldersFromTextBox->isChecked();
    project.FSpeakTracksByName = SpeakTracksByNameBox->isChecked();
    project.FSpeakTracksFromText = SpeakTracksFromTextBox->isChecked();
    // No radio checked reads -1, which is stored as 0.
    project.FSpeechFileType = std::max(0, SpeechFileTypeGroup->ItemIndex());
    if (const QListWidgetItem* voice = VoiceListBox->currentItem()) {
        // The change time is set only when planning and when the voice differs, letter case aside,
        // from the one the project speaks with. For an unknown stored name that is the default
        // voice, so choosing it counts as no change.
        if (recalculateSpeech && voice->text().compare(VoiceUsedBy(project), Qt::CaseInsensitive) != 0)
            project.FVoiceChangeTime = Now();
        project.FVoiceName = voice->text();
    }

    // With no device selected, the code is "Custom".
    project.SetTargetPlayer(CurrentPlayerCode(), CurrentPlayerStruct());

    project.FMultiLevelFolders = MultiLevelFoldersCombo->currentIndex();
    project.FSequenceFileNames = SequenceFileNamesBox->isChecked();
    project.FSixDigitSequence = SixDigitRadio->isChecked();
    project.FSequenceBefore = SequenceBeforeRadio->isChecked();
    project.FAllInOneFolder = AllInOneFolderBox->isChecked();
    project.FProjectAsTopFolder = ProjectAsTopFolderBox->isChecked();
    project.FIncludeHiddenFiles = IncludeHiddenFilesBox->isChecked();
    project.FIncludeEmptyDirs = IncludeEmptyDirsBox->isChecked();
    project.FOnlyExts = NormalizeWordList(OnlyExtsEdit->text());
    project.FOnlyExtsNotRoot = OnlyExtsNotRootBox->isChecked();
    project.FStripTitleTags = StripTitleTagsBox->isChecked();
    project.FDestinationSpaceFree = DestinationSpaceFreeEdit->value();
    project.FDestinationSpaceWarn = DestinationSpaceWarnEdit->value();
    project.FMaxDriveSize = MaxDriveSizeEdit->value();
    project.FSourceRewriteRules = SourceRewriteRulesCombo->currentText();
    project.FTargetRewriteRules = TargetRewriteRulesCombo->currentText();

    const int fileSystem = FilesystemGroup->ItemIndex();
    project.FInitializeDrive = std::max(0, InitializeDriveGroup->ItemIndex());
    // Index 0 stores an empty file system; any other index stores its item's text.
    project.FFileSystem = fileSystem > 0 ? FileSystemItems().at(fileSystem) : QString();
    project.FDriveVolume = CleanVolumeLabel(DriveVolumeEdit->text(), project.FFileSystem, true);
    project.FSetDriveVolume = DriveVolumeBox->isChecked();
    // Each allocation group gives its visibility, its index and its item text, using the same
    // kinds 1, 3 and 4 as when loading.
    const auto group = [](const TRadioGroup* g, int kind) {
        const int index = g->ItemIndex();
        return TAllocationGroup{!g->isHidden(), index,
                                index > 0 ? AllocationSizeItems(kind).at(index) : QString()};
    };
    project.FAllocationSize =
        StoredAllocationSize(group(AllocationSizeFATGroup, 1), group(AllocationSizeEXFATGroup, 3),
                             group(AllocationSizeNTFSGroup, 4));
    project.FTestDestinationDrive = TestDestinationDriveBox->isChecked();
    project.FProbeCapacity = ProbeCapacityBox->isChecked();
    project.FOverwriteFiles = std::max(0, OverwriteFilesGroup->ItemIndex());
    project.FVerifyDontHalt = VerifyDontHaltBox->isChecked();
    project.FVerifyFileTime = VerifyFileTimeBox->isChecked();
    project.FDontVerifyOnAttach = DontVerifyOnAttachBox->isChecked();
    project.FVerifyFileHash = std::max(0, VerifyFileHashGroup->ItemIndex());
    project.FWriteManifest = WriteManifestBox->isChecked();
    project.FEjectAfterCopy = EjectAfterCopyBox->isChecked();
    // Line breaks become CR LF before escaping, the reverse of LoadProjectControls.
    project.FProjectNotes = EscapeLineBreaks(NotesMemo->toPlainText().replace(u'\n', QStringLiteral("\r\n")));

    StoreProjectFilesControls(project);
    project.LastUsedPage = PageControl1->currentIndex();
}

// A name the speech module does not know, or none, leaves its default voice speaking.
QString TProjectForm::VoiceUsedBy(const TVelmoProject& project) const {
    // Without a speech module, the stored name stands as it is.
    if (FServices.Speech == nullptr ||
        FServices.Speech->VoiceList().contains(project.FVoiceName, Qt::CaseInsensitive))
        return project.FVoiceName;
    return FServices.Speech->DefaultVoiceName();
}

void TProjectForm::StoreProjectFilesControls(TVelmoProject& project) {
    FFileSpecModel->StoreIntoProject(project);
    UpdateSourceList(project);
}

void TProjectForm::UpdateSourceList(TVelmoProject& project) {
    QElapsedTimer timer;
    timer.start();
    std::optional<TScratchSpeechScope> scratch;
    // The scratch scope is set up only for the working copy, and it lasts for the planning.
    if (&project == FTempProject.get())
        scratch.emplace(*FScratchClips, FServices.Speech);
    // EndBusy runs even when planning throws, and the exception then goes on to the caller.
    BeginBusy();
    try {
        project.UpdateSourceList([this](TVelmoProject& p) {
            SourceInfo->setText(ProgressLine(p.PercentComplete));
            // repaint draws at once. The planning holds the GUI thread, so a queued update would
            // wait until it ended.
            SourceInfo->repaint();
        });
    } catch (...) {
        EndBusy();
        throw;
    }
    EndBusy();
    // Message 1500 and the totals come first, then each non-empty change and check summary after
    // "; ".
    QString info = GetMesg(1500).toHtmlEscaped() + QStringLiteral(": ") +
                   PlanTotalsText(project.FSourceFileCount, project.FTargetDirCount, project.FDuplicateCount,
                                  project.FExcludedCount, project.FSourceFileSize, 0, true, false);
    for (const QString& summary : {ChangeResultSummary(project, true), CheckResultSummary(project, true)})
        if (!summary.isEmpty())
            info += QStringLiteral("; ") + summary;
    SourceInfo->setText(info);
    if (Settings().Debug > 0)
        AddMainLog(QStringLiteral("Project checked and updated in ") +
                   QString::number(double(timer.elapsed()) / 1000.0, 'f', 3) + QStringLiteral(" seconds"));
}

// ---- Refreshing

void TProjectForm::UpdateProjectControls(bool playerChanged, bool structChanged, bool showErrors) {
    // Handlers reached while this runs see the loading counter and drop out. The pending typing
    // plan is dropped, because this run plans anyway.
    const TLoadingScope loading(ControlsAreLoading);
    FTypingTimer.stop();
    ArchivePlayerBox->setChecked(PlayerIsArchived(CurrentPlayerCode()));
    // A new device resets its picture and the structure list, at the structure last chosen in the
    // settings.
    if (playerChanged) {
        UpdatePlayerImage();
        UpdatePlayerStructList(Settings().LastTargetStruct);
    }
    const QString enabled = PlayerDefinitions().ReadString(
        CurrentPlayerCode(), QStringLiteral("EnabledOptions"), QStringLiteral("0"));
    // Player values load only on a device or structure change, and only when EnabledOptions is not
    // empty; a missing key reads "0".
    if ((playerChanged || structChanged) && !enabled.isEmpty())
        LoadPlayerValues();
    const QString code = CurrentPlayerCode();
    const int initialize =
        ReadPlayerInteger(code, QStringLiteral("InitializeDrive"), CurrentPlayerStruct(), -1);
    // Drive defaults are taken only on a device change, and only when the player gives
    // InitializeDrive.
    if (playerChanged && initialize >= 0) {
        InitializeDriveGroup->SetItemIndex(initialize);
        FilesystemGroup->SetItemIndex(
            ItemIndexOf(FileSystemItems(),
                        ReadPlayerString(code, QStringLiteral("FileSystem"), CurrentPlayerStruct(), {})));
        const QString size =
            ReadPlayerString(code, QStringLiteral("AllocationSize"), CurrentPlayerStruct(), {});
        AllocationSizeFATGroup->SetItemIndex(ItemIndexOf(AllocationSizeItems(1), size));
        AllocationSizeEXFATGroup->SetItemIndex(ItemIndexOf(AllocationSizeItems(3), size));
        AllocationSizeNTFSGroup->SetItemIndex(ItemIndexOf(AllocationSizeItems(4), size));
    }
    FEnabledOptions = enabled;
    ApplyEnablingRules();
    // The plan follows the enabling rules, and the label check follows the plan.
    LoadProjectFileTotals(*FTempProject, showErrors);
    CheckVolumeLabel();
}

void TProjectForm::LoadPlayerValues() {
    const QString code = CurrentPlayerCode();
    const int structure = CurrentPlayerStruct();
    const auto flag = [&](const char* key) {
        return ReadPlayerBool(code, QString::fromLatin1(key), structure, false);
    };
    MultiLevelFoldersCombo->setCurrentIndex(
        std::clamp(ReadPlayerInteger(code, QStringLiteral("MultiLevelFolders"), structure, 4), 0, 4));
    SequenceFileNamesBox->setChecked(flag("SequenceFileNames"));
    // An auto-exclusive radio cannot be unchecked, so exclusivity is off while all four are
    // cleared. With sequence names off, none stays checked.
    for (QRadioButton* radio : {SixDigitRadio, ThreeDigitRadio, SequenceBeforeRadio, SequenceOnlyRadio}) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
    }
    if (SequenceFileNamesBox->isChecked()) {
        (flag("SixDigitSequence") ? SixDigitRadio : ThreeDigitRadio)->setChecked(true);
        (flag("SequenceBefore") ? SequenceBeforeRadio : SequenceOnlyRadio)->setChecked(true);
    }
    for (QRadioButton* radio : {SixDigitRadio, ThreeDigitRadio, SequenceBeforeRadio, SequenceOnlyRadio})
        radio->setAutoExclusive(true);
    AllInOneFolderBox->setChecked(flag("AllInOneFolder"));
    ProjectAsTopFolderBox->setChecked(flag("ProjectAsTopFolder"));
    IncludeHiddenFilesBox->setChecked(flag("IncludeHiddenFiles"));
    IncludeEmptyDirsBox->setChecked(flag("IncludeEmptyDirs"));
    OnlyExtsNotRootBox->setChecked(flag("OnlyExtsNotRoot"));
    StripTitleTagsBox->setChecked(flag("StripTitleTags"));
    OnlyExtsEdit->setText(
        NormalizeWordList(ReadPlayerString(code, QStringLiteral("OnlyExts"), structure, {})));
    DestinationSpaceFreeEdit->setValue(
        ReadPlayerInteger(code, QStringLiteral("DestinationSpaceFree"), structure, 0));
    DestinationSpaceWarnEdit->setValue(
        ReadPlayerInteger(code, QStringLiteral("DestinationSpaceWarn"), structure, 0));
    MaxDriveSizeEdit->setValue(ReadPlayerInteger(code, QStringLiteral("MaxDriveSize"), structure, 0));
    SourceRewriteRulesCombo->setCurrentIndex(
        std::max(0, SourceRewriteRulesCombo->findText(
                        ReadPlayerString(code, QStringLiteral("SourceRewriteRules"), structure, {}))));
    TargetRewriteRulesCombo->setCurrentIndex(
        std::max(0, TargetRewriteRulesCombo->findText(
                        ReadPlayerString(code, QStringLiteral("TargetRewriteRules"), structure, {}))));
}

void TProjectForm::ApplyEnablingRules() {
    TEditorInputs in;
    in.EnabledOptions = FEnabledOptions;
    in.FolderAnnouncements = FolderAnnouncementsBox->isChecked();
    in.FolderEndSignals = FolderEndSignalsBox->isChecked();
    in.TrackAnnouncements = TrackAnnouncementsBox->isChecked();
    in.TrackEndSignals = TrackEndSignalsBox->isChecked();
    in.SpeakProjectTitle = SpeakProjectTitleBox->isChecked();
    in.SpeakFoldersByName = SpeakFoldersByNameBox->isChecked();
    in.SequenceFileNames = SequenceFileNamesBox->isChecked();
    in.ProjectAsTopFolder = ProjectAsTopFolderBox->isChecked();
    in.OnlyExtsNotEmpty = !OnlyExtsEdit->text().isEmpty();
    in.InitializeDrive = InitializeDriveGroup->ItemIndex();
    in.FileSystem = std::max(0, FilesystemGroup->ItemIndex());
    in.SetDriveVolume = DriveVolumeBox->isChecked();
    // EditorControlStates decides every state from these inputs; the rest of this method only
    // applies them.
    const TEditorStates s = EditorControlStates(in);

    for (QWidget* w :
         {static_cast<QWidget*>(FolderAnnouncementsEdit), static_cast<QWidget*>(FolderAnnouncementsButton)})
        w->setEnabled(s.FolderAnnouncementsPicker);
    for (QWidget* w :
         {static_cast<QWidget*>(FolderEndSignalEdit), static_cast<QWidget*>(FolderEndSignalButton)})
        w->setEnabled(s.FolderEndSignalPicker);
    for (QWidget* w :
         {static_cast<QWidget*>(TrackAnnouncementsEdit), static_cast<QWidget*>(TrackAnnouncementsButton)})
        w->setEnabled(s.TrackAnnouncementsPicker);
    for (QWidget* w :
         {static_cast<QWidget*>(TrackEndSignalEdit), static_cast<QWidget*>(TrackEndSignalButton)})
        w->setEnabled(s.TrackEndSignalPicker);
    SpeakProjectTitleAtTopRadio->setEnabled(s.ProjectTitleRadios);
    SpeakProjectTitleInTrackRadio->setEnabled(s.ProjectTitleRadios);
    SpeakAllFoldersByNameRadio->setEnabled(s.FolderNameRadios);
    SpeakTrackFoldersByNameRadio->setEnabled(s.FolderNameRadios);

    MultiLevelFoldersCombo->setEnabled(s.MultiLevelFolders);
    SequenceFileNamesBox->setEnabled(s.SequenceFileNames);
    for (QRadioButton* radio : {SixDigitRadio, ThreeDigitRadio, SequenceBeforeRadio, SequenceOnlyRadio}) {
        radio->setEnabled(s.SequenceRadiosEnabled);
        radio->setVisible(s.SequenceRadiosVisible);
    }
    AllInOneFolderBox->setEnabled(s.AllInOneFolder);
    ProjectAsTopFolderBox->setEnabled(s.ProjectAsTopFolder);
    IncludeHiddenFilesBox->setEnabled(s.IncludeHiddenFiles);
    IncludeEmptyDirsBox->setEnabled(s.IncludeEmptyDirs);
    OnlyExtsEdit->setEnabled(s.OnlyExts);
    OnlyExtsLabel->setEnabled(s.OnlyExts);
    OnlyExtsNotRootBox->setEnabled(s.OnlyExts);
    OnlyExtsNotRootBox->setVisible(s.OnlyExtsNotRootVisible);
    StripTitleTagsBox->setEnabled(s.StripTitleTags);
    DestinationSpaceFreeEdit->setEnabled(s.DestinationSpaceFree);
    DestinationSpaceFreeLabel->setEnabled(s.DestinationSpaceFree);
    DestinationSpaceWarnEdit->setEnabled(s.DestinationSpaceWarn);
    DestinationSpaceWarnLabel->setEnabled(s.DestinationSpaceWarn);
    MaxDriveSizeEdit->setEnabled(s.MaxDriveSize);
    MaxDriveSizeLabel->setEnabled(s.MaxDriveSize);

    FilesystemGroup->setEnabled(s.FileSystem);
    // The length is set before enabling, and any longer text is cut to it.
    DriveVolumeEdit->setMaxLength(s.DriveVolumeMaxLength);
    DriveVolumeEdit->setEnabled(s.DriveVolume);
    AllocationSizeFATGroup->setVisible(s.AllocationFATVisible);
    AllocationSizeFATGroup->setEnabled(s.AllocationFATEnabled);
    AllocationSizeEXFATGroup->setVisible(s.AllocationEXFATVisible);
    AllocationSizeNTFSGroup->setVisible(s.AllocationNTFSVisible);
    OverwriteFilesGroup->setEnabled(s.OverwriteFiles);
}

void TProjectForm::LoadProjectFileTotals(TVelmoProject& project, bool showErrors) {
    try {
        // A failed store shows the error and leaves the totals, reports and captions as they were.
        StoreProjectControls(project, true);
    } catch (const std::exception& error) {
        ReportStoreError(error);
        return;
    }
    // Both flags mark the plan as changed, one for the form and one for the detail list.
    ProjectHasChanged = true;
    DetailFileList->ProjectHasChanged = true;
    FFileSpecModel->LoadTotals(project);
    UpdatePlayerChangeReport(project);
    UpdatePlayerRulesStatus(project, showErrors);
    UpdateTabCaptions();
}

void TProjectForm::ReportStoreError(const std::exception& error) {
    QelErrorLog(QStringLiteral("ERROR: ") + QString::fromUtf8(error.what()));
    ShowErrorMesg(QStringLiteral("Unable to save program settings.") + QStringLiteral("\r\n") +
                  QString::fromUtf8(error.what()));
}

void TProjectForm::UpdatePlayerChangeReport(const TVelmoProject& project) {
    const QString html = ChangeReportHtml(project);
    ChangeReport->setHtml(html);
    // The Changes page shows only while there is a report.
    PageControl1->setTabVisible(etChanges, !html.isEmpty());
}

void TProjectForm::UpdatePlayerRulesStatus(TVelmoProject& project, bool showErrors) {
    const TRulesStatus status = ::UpdatePlayerRulesStatus(project);
    TargetDeviceRules->setHtml(status.Html);
    // Errors pop up only when asked for, which CheckBoxClick does for the Check button alone.
    if (showErrors && !status.ErrorMessage.isEmpty())
        ShowErrorMesg(status.ErrorMessage);
}

void TProjectForm::UpdateTabCaptions() {
    const TPlanSummary plan{!FTempProject->FFileSpecList.empty(), FTempProject->CheckResultLevel(),
                            FTempProject->FDuplicateCount > 0, !NotesMemo->toPlainText().isEmpty()};
    TEditorTabBar* bar = PageControl1->Bar();
    for (TEditorTab tab : {etFiles, etDevice, etChanges, etNotes}) {
        const TTabCaptionStyle style = TabCaptionStyle(tab, plan);
        // An empty colour gives an invalid QColor, which SetTabStyle replaces with the palette's
        // text colour.
        bar->SetTabStyle(tab, style.Bold, style.Colour.isEmpty() ? QColor() : QColor(style.Colour));
    }
}

void TProjectForm::CheckVolumeLabel() {
    if (QelHintModule() != nullptr)
        QelHintModule()->HideBalloonHint();
    const int fileSystem = std::max(0, FilesystemGroup->ItemIndex());
    const QString text = DriveVolumeEdit->text();
    // The label is cleaned for the chosen file system (none for index 0), and any difference
    // raises the balloon with messages 1720 and 1721. This runs on every typed key.
    const QString cleaned =
        CleanVolumeLabel(text, fileSystem > 0 ? FileSystemItems().at(fileSystem) : QString(), false);
    FVolumeLabelWarning = cleaned != text;
    if (FVolumeLabelWarning && QelHintModule() != nullptr)
        QelHintModule()->ShowBalloonHint(DriveVolumeEdit, GetMesg(1720), GetMesg(1721));
}

void TProjectForm::CheckBoxClick(QObject* sender) {
    // Handlers fire during loading too, and the counter drops them.
    if (ControlsAreLoading > 0)
        return;
    UpdateProjectControls(false, false, sender == CheckButton);
}

// ---- Player tab

QString TProjectForm::CurrentPlayerCode() const {
    const int index = TargetDeviceCombo->currentIndex();
    // An empty selection reads as "Custom"; each item holds its code as data.
    return index < 0 ? QStringLiteral("Custom") : TargetDeviceCombo->itemData(index).toString();
}

int TProjectForm::CurrentPlayerStruct() const {
    // The structure combo is hidden for devices without structures, and then counts as structure
    // 0.
    if (TargetStructCombo->isHidden() || TargetStructCombo->currentIndex() < 0)
        return 0;
    return TargetStructCombo->currentIndex();
}

void TProjectForm::LoadTargetDeviceList(const QString& keep) {
    // Blocked so that rebuilding the list starts no device change; FTargetDeviceIndex is set by
    // hand below.
    const QSignalBlocker block(TargetDeviceCombo);
    const int remembered = TargetDeviceCombo->currentIndex();
    TargetDeviceCombo->clear();
    FPlayerPictures.clear();
    LoadPlayerList(keep);
    const QSize thumbnail = TargetDeviceCombo->iconSize();
    for (const QString& code : PlayerList()) {
        const QPixmap picture(PlayerImageFile(code));
        // Full pictures are kept at each item's index for UpdatePlayerImage to use when no large
        // picture exists. A null picture is not scaled.
        FPlayerPictures << picture;
        TargetDeviceCombo->addItem(QIcon(picture.isNull() ? picture
                                                          : picture.scaled(thumbnail, Qt::KeepAspectRatio,
                                                                           Qt::SmoothTransformation)),
                                   PlayerTitle(code), code);
    }
    // Without keep, the old index stays, cut to the new count. With keep, its code is searched,
    // letter case aside, and -1 leaves no selection.
    int index = std::min(remembered, TargetDeviceCombo->count() - 1);
    if (!keep.isEmpty())
        index = TargetDeviceCombo->findData(keep, Qt::UserRole, Qt::MatchFixedString);
    TargetDeviceCombo->setCurrentIndex(index);
    FTargetDeviceIndex = index;
    ShowArchivedPlayersBox->setText(FormatMesg(2008, {ArchivedPlayerCount()}));
    UpdatePlayerImage();
    ArchivePlayerBox->setChecked(PlayerIsArchived(CurrentPlayerCode()));
}

void TProjectForm::UpdatePlayerImage() {
    const int index = TargetDeviceCombo->currentIndex();
    QPixmap picture(PlayerLargeImageFile(CurrentPlayerCode()));
    if (picture.isNull() && index >= 0 && index < FPlayerPictures.size())
        picture = FPlayerPictures[index];
    // The label size is held between 160 and 400 each way: 600 by 100 gives 400 by 160.
    const QSize room = PlayerImage->size().boundedTo(QSize(400, 400)).expandedTo(QSize(160, 160));
    PlayerImage->setPixmap(
        picture.isNull() ? picture : picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TProjectForm::UpdatePlayerStructList(int n) {
    const QSignalBlocker block(TargetStructCombo);
    TargetStructCombo->clear();
    TargetStructCombo->addItems(PlayerStructures(CurrentPlayerCode()));
    const int count = TargetStructCombo->count();
    // Devices without structures hide the combo. An out-of-range n selects the first structure,
    // and an empty list leaves -1 remembered.
    TargetStructCombo->setHidden(count == 0);
    if (count > 0)
        TargetStructCombo->setCurrentIndex(n >= 0 && n < count ? n : 0);
    FTargetStructIndex = TargetStructCombo->currentIndex();
}

void TProjectForm::LoadRewriteRulesList() {
    // The empty first item stands for no rule set. Sections marked "(TARGET R" are left out of the
    // source list and "(SOURCE R" out of the target list, letter case aside; other sections go
    // into both.
    QStringList sources{QString()};
    QStringList targets{QString()};
    for (const QString& name : RewriteDefinitions().ReadSections()) {
        const QString upper = name.toUpper();
        if (!upper.contains(QStringLiteral("(TARGET R")))
            sources << name;
        if (!upper.contains(QStringLiteral("(SOURCE R")))
            targets << name;
    }
    SourceRewriteRulesCombo->clear();
    SourceRewriteRulesCombo->addItems(sources);
    TargetRewriteRulesCombo->clear();
    TargetRewriteRulesCombo->addItems(targets);
}

void TProjectForm::TargetDeviceComboChange(QObject* sender) {
    TargetDeviceCombo->setToolTip(TargetDeviceCombo->currentText());
    TargetStructCombo->setToolTip(TargetStructCombo->currentText());
    PlayerImage->setToolTip(TargetDeviceCombo->currentText());
    // Cleared on every call, even when nothing changes.
    FTempProject->FChecksFailed = false;
    const int player = TargetDeviceCombo->currentIndex();
    const int structure = TargetStructCombo->currentIndex();
    // Only a real change acts. The indexes are remembered during loading too, but the refresh is
    // left to the loading code.
    const bool playerChanged = player >= 0 && player != FTargetDeviceIndex;
    const bool structChanged = structure >= 0 && structure != FTargetStructIndex;
    if (!playerChanged && !structChanged)
        return;
    if (playerChanged)
        FTargetDeviceIndex = player;
    if (structChanged)
        FTargetStructIndex = structure;
    if (ControlsAreLoading == 0)
        UpdateProjectControls(sender == TargetDeviceCombo, sender == TargetStructCombo, false);
}

void TProjectForm::ShowArchivedPlayersBoxClick() {
    SetShowArchivedPlayers(ShowArchivedPlayersBox->isChecked());
    // The list is rebuilt keeping the current device.
    LoadTargetDeviceList(CurrentPlayerCode());
}

void TProjectForm::ArchivePlayerBoxClick() {
    if (TargetDeviceCombo->currentIndex() < 0)
        return;
    // Stored as CODE=1 or CODE=0 in the archived list.
    SetNameValue(Settings().ArchivedPlayers, CurrentPlayerCode(),
                 ArchivePlayerBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    TargetDeviceCombo->hidePopup();
    // With archived devices hidden, the device may leave the list, and then no device is selected.
    LoadTargetDeviceList(CurrentPlayerCode());
}

void TProjectForm::RulesLinkClicked(const QUrl& url) {
    if (!LinkMayOpen(url))
        return;
    // An injected opener is preferred to the desktop service.
    if (FServices.OpenLink)
        FServices.OpenLink(url);
    else
        QDesktopServices::openUrl(url);
}

// ---- Speech, pickers, printing

void TProjectForm::TestVoiceButtonClick() {
    const QListWidgetItem* voice = VoiceListBox->currentItem();
    if (voice == nullptr || FServices.Speech == nullptr)
        return;
    // The voice set here is put back by done.
    FServices.Speech->SetVoiceName(voice->text());
    // An empty test text speaks the voice's name.
    const QString text = TestVoiceEdit->text().isEmpty() ? voice->text() : TestVoiceEdit->text();
    try {
        FServices.Speech->SpeakFromText(text, false);
    } catch (const std::exception& error) {
        ShowErrorMesg(QString::fromUtf8(error.what()));
    }
}

void TProjectForm::ChooseFolder(QLineEdit* edit) {
    const QString start = edit->text().isEmpty() ? ProgFilesDir() : edit->text();
    // Starts from the edit's folder or the program's. A cancelled dialog returns empty and changes
    // nothing.
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), start);
    if (folder.isEmpty())
        return;
    edit->setText(folder);
    CheckBoxClick(edit);
}

void TProjectForm::ChooseSignalFile(QLineEdit* edit) {
    const QString file = QFileDialog::getOpenFileName(this, QString(), edit->text(),
                                                      QStringLiteral("MP3 files (*.mp3);;All files (*)"));
    if (file.isEmpty())
        return;
    edit->setText(file);
    CheckBoxClick(edit);
}

void TProjectForm::PrintButtonClick() {
    try {
        // The controls are stored first so the print matches them.
        StoreProjectControls(*FTempProject, true);
    } catch (const std::exception& error) {
        ReportStoreError(error);
        return;
    }
    PrintProject(FTempProject.get(), this, *FPrinter);
}

// ---- The file spec grid

void TProjectForm::AddButtonClick() {
    // The view focused last decides: the tree adds its current folder, the list adds each selected
    // entry, and anything else adds nothing.
    if (FLastSelectedControl == ShellTreeView1) {
        const QString folder = FolderModel->filePath(ShellTreeView1->currentIndex());
        if (!folder.isEmpty())
            QueueFileSpec(folder);
    } else if (FLastSelectedControl == ShellListView1) {
        for (const QModelIndex& index : ShellListView1->selectionModel()->selectedIndexes())
            QueueFileSpec(FileModel->filePath(index));
    } else {
        return;
    }
    FlushFileSpecQueue();
}

void TProjectForm::QueueFileSpec(const QString& path) {
    FFileSpecQueue->Add(path);
}

void TProjectForm::FlushFileSpecQueue() {
    // Relative folders are taken from the copy's GetFileDir, and the whole batch plans once.
    for (const QString& spec : MergeFileSpecQueue(FFileSpecQueue->Paths(), FTempProject->GetFileDir()))
        AddFileSpec(spec);
    FFileSpecQueue->Clear();
    LoadProjectFileTotals(*FTempProject, false);
}

void TProjectForm::AddFileSpec(const QString& source) {
    // Links stand for what they point to, as shortcuts do.
    const QFileInfo info(source);
    const QString resolved = info.isSymLink() ? info.symLinkTarget() : source;
    // The model fills its entry row and returns the index of the new entry row.
    const int row = FFileSpecModel->AddFileSpec(resolved);
    // The new entry row becomes current without committing the row being left.
    StringGrid1->SelectCell(row, TFileSpecModel::fcSource);
}

void TProjectForm::RemoveFileSpec(int row) {
    FFileSpecModel->RemoveFileSpec(row);
    LoadProjectFileTotals(*FTempProject, false);
}

void TProjectForm::SwapFileSpec(int i, int j) {
    if (!FFileSpecModel->SwapFileSpec(i, j))
        return;
    // The selection follows the row that moved and keeps its column; with no current column,
    // column 0 is used.
    StringGrid1->SelectCell(j, std::max(0, StringGrid1->currentIndex().column()));
    LoadProjectFileTotals(*FTempProject, false);
}

void TProjectForm::MoveFileSpec(int i, int j) {
    if (!FFileSpecModel->MoveFileSpec(i, j))
        return;
    StringGrid1->SelectCell(j, std::max(0, StringGrid1->currentIndex().column()));
    LoadProjectFileTotals(*FTempProject, false);
}

void TProjectForm::GridCellCommitted(int, int) {
    // Commits during loading are dropped; any other source or target change plans again.
    if (ControlsAreLoading == 0)
        LoadProjectFileTotals(*FTempProject, false);
}

void TProjectForm::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL drag is accepted here, and dropEvent keeps only local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TProjectForm::dropEvent(QDropEvent* event) {
    bool any = false;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            QueueFileSpec(url.toLocalFile());
            any = true;
        }
    // With no local file, the drop is left unaccepted.
    if (!any)
        return;
    event->acceptProposedAction();
    FlushFileSpecQueue();
}

// ---- Layout and closing

void TProjectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restored on the first show only, so showing the form again keeps its current geometry.
    if (!FGeometryRestored) {
        FGeometryRestored = true;
        RestoreGeometry();
    }
    // Scrolling before the tree had its size left the folder out of sight.
    KeepTreeFolderInView();
}

void TProjectForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplySplitterClamps();
}

void TProjectForm::RestoreGeometry() {
    const TQelIniFile& file = SettingsFile();
    const QRect current = geometry();
    // Without a screen, the current size bounds the saved geometry.
    const QSize desktop = screen() != nullptr ? screen()->availableSize() : current.size();
    const QRect saved(file.ReadInteger(LayoutSection, QStringLiteral("Left"), current.left()),
                      file.ReadInteger(LayoutSection, QStringLiteral("Top"), current.top()),
                      file.ReadInteger(LayoutSection, QStringLiteral("Width"), current.width()),
                      file.ReadInteger(LayoutSection, QStringLiteral("Height"), current.height()));
    setGeometry(ClampFormGeometry(saved, desktop));
    const auto restore = [&](QSplitter* splitter, const char* key) {
        QList<int> sizes = splitter->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        // Only two-pane splitters with a size are restored. A total of 800 with 300 saved gives
        // 300 and 500; a saved 900 gives 900 and 0, which ApplySplitterClamps then limits.
        if (sizes.size() != 2 || total <= 0)
            return;
        sizes[0] = file.ReadInteger(LayoutSection, QString::fromLatin1(key), sizes[0]);
        sizes[1] = std::max(0, total - sizes[0]);
        splitter->setSizes(sizes);
    };
    restore(FilesSplitter, "VSplitter");
    restore(SourceSplitter, "HSplitter");
    restore(DeviceSplitter, "PSplitter");
    ApplySplitterClamps();
}

void TProjectForm::ApplySplitterClamps() {
    const auto clamp = [](QSplitter* splitter, int (*rule)(int, int)) {
        QList<int> sizes = splitter->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        if (sizes.size() != 2 || total <= 0)
            return;
        const int first = rule(sizes[0], total);
        // Each rule takes the first pane and the total, and unchanged sizes are left alone.
        if (first == sizes[0])
            return;
        splitter->setSizes({first, total - first});
    };
    clamp(FilesSplitter, ClampSourcePanelWidth);
    clamp(SourceSplitter, ClampFolderTreeHeight);
    clamp(DeviceSplitter, ClampPicturePanelWidth);
    // The grid's width may have changed along with the splitters.
    StringGrid1->FitGridColumns();
}

void TProjectForm::StoreGeometry() {
    TQelIniFile& file = SettingsFile();
    file.WriteInteger(LayoutSection, QStringLiteral("Left"), geometry().left());
    file.WriteInteger(LayoutSection, QStringLiteral("Top"), geometry().top());
    file.WriteInteger(LayoutSection, QStringLiteral("Width"), geometry().width());
    file.WriteInteger(LayoutSection, QStringLiteral("Height"), geometry().height());
    // value(0) stores 0 for a splitter with no panes.
    file.WriteInteger(LayoutSection, QStringLiteral("VSplitter"), FilesSplitter->sizes().value(0));
    file.WriteInteger(LayoutSection, QStringLiteral("HSplitter"), SourceSplitter->sizes().value(0));
    file.WriteInteger(LayoutSection, QStringLiteral("PSplitter"), DeviceSplitter->sizes().value(0));
}

void TProjectForm::done(int result) {
    // reject and closing the window reach done too, so every close restores the voice and stores
    // the geometry.
    if (QelHintModule() != nullptr)
        QelHintModule()->HideBalloonHint();
    // The voice tried here goes back; the project's own voice is applied when it is planned.
    if (FServices.Speech != nullptr)
        FServices.Speech->SetVoiceName(FVoiceAtStart);
    if (FProject != nullptr) {
        if (result == QDialog::Accepted) {
            // A voice chosen here remakes the project's own clips, not only the scratch ones.
            try {
                StoreProjectControls(*FProject, true);
            } catch (const std::exception& error) {
                ReportStoreError(error);
                // A failed store keeps the dialog open, since QDialog::done is never reached.
                return;
            }
            // These results are taken from the working copy rather than from the planning just
            // done on the project.
            FProject->FTargetDirCount = FTempProject->FTargetDirCount;
            FProject->FChangeResultList = FTempProject->FChangeResultList;
            FProject->FCheckResultList = FTempProject->FCheckResultList;
            FProject->DupeCheckText = FTempProject->DupeCheckText;
            FProject->RuleCheckText = FTempProject->RuleCheckText;
            FProject->CriticalError = FTempProject->CriticalError;
            FProject->Modified = true;
        } else {
            // Any other close keeps only the folder last shown in the tree.
            StoreProjectFolders(*FProject);
        }
    }
    StoreGeometry();
    QDialog::done(result);
}

bool EditProject(TVelmoProject& project, QWidget* parent, const TProjectFormServices& services) {
    // The form lives only for this call.
    TProjectForm form(services, parent);
    form.EditProject(project);
    return form.exec() == QDialog::Accepted;
}

bool PrintProject(TVelmoProject* project, QWidget* parent,
                  const std::function<bool(TVelmoProject&, TPrintSize)>& print) {
    // A missing project or print function returns false without showing the dialog.
    if (project == nullptr || !print)
        return false;
    TPrintSizeForm form(parent);
    // Cancel, closing the window and any unknown result give no size and return false; otherwise
    // the print function's result is returned.
    const std::optional<TPrintSize> size = PrintSizeForResult(form.exec());
    return size.has_value() && print(*project, *size);
}

bool PrintProject(TVelmoProject* project, QWidget* parent, IPrinterHost& host) {
    // Wraps the host call into the function form used above.
    return PrintProject(project, parent, [&](TVelmoProject& p, TPrintSize size) {
        return PrintProject(p, size, host, parent);
    });
}
