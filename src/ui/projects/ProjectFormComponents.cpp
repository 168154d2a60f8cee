/*
 * Builds and lays out every widget of the project editor; it fills no values and connects no
 * handlers except the tab shortcuts. CreateComponents makes the title panel, the tab control and
 * the bottom buttons, then calls the five sheet builders and makes the Changes, Details and Notes
 * sheets itself, each holding one widget. The order in which the sheets are added fixes the tab
 * indexes, and CreateTabShortcuts depends on that order. The small helpers in the anonymous
 * namespace name each widget and add its tooltip, so every control can be found by its object
 * name.
 */
#include "ProjectForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "DetailFileListFrame.h"
#include "EditorRules.h"
#include "EditorTabBar.h"
#include "FileSpecGrid.h"
#include "FileSpecModel.h"
#include "RadioGroup.h"

namespace {

// Gives the widget its object name and returns the same pointer with its own type, so callers keep
// a QCheckBox*, QSpinBox* and so on without casting.
template <typename T> T* Named(T* widget, const QString& name, const QString& hint = {}) {
    widget->setObjectName(name);
    // An empty hint leaves the tooltip untouched, so widgets made without a hint show no empty
    // tip.
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

QCheckBox* Box(const QString& name, const QString& caption, const QString& hint = {}) {
    return Named(new QCheckBox(caption), name, hint);
}

QRadioButton* Radio(const QString& name, const QString& caption) {
    return Named(new QRadioButton(caption), name);
}

QPushButton* Button(const QString& name, const QString& caption, const QString& hint = {}) {
    return Named(new QPushButton(caption), name, hint);
}

// A spin box whose range always starts at 0; for example, Spin(name, 1024) accepts 0 to 1024.
QSpinBox* Spin(const QString& name, int maximum) {
    auto* spin = Named(new QSpinBox, name);
    spin->setRange(0, maximum);
    return spin;
}

// Makes a named label tied to the field it describes.
QLabel* Caption(const QString& name, const QString& text, QWidget* buddy) {
    auto* label = Named(new QLabel(text), name);
    // The buddy ties the label to its field; a label whose text holds an & would move focus to
    // that field on Alt plus the letter.
    label->setBuddy(buddy);
    return label;
}

// A row of a box, the picker's edit and its browse button.
QWidget* PickerRow(QCheckBox* box, QLineEdit* edit, QToolButton* button) {
    // Uses a two-column grid: the box spans both columns of the first row, and the edit and its
    // browse button share the second row.
    auto* row = new QWidget;
    auto* layout = new QGridLayout(row);
    // No margins, so each row lines up with the page edges and not with an inner frame.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0, 0, 1, 2);
    layout->addWidget(edit, 1, 0);
    layout->addWidget(button, 1, 1);
    return row;
}

// An empty sheet with only its object name; the caller gives it its layout and widgets.
QWidget* Page(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

// Call it once, before anything touches the widget pointers it assigns. It builds from top to
// bottom: the title panel, the nine sheets, then the bottom buttons, and it finishes with the tab
// shortcuts.
void TProjectForm::CreateComponents() {
    setObjectName(QStringLiteral("ProjectForm"));
    setMinimumSize(1020, 600);
    // Drops are accepted over the whole dialog, so the drag and drop handlers see files dropped
    // anywhere on it, not only on the grid.
    setAcceptDrops(true);
    // Without auto-fill the Window colour set next would not be painted behind the dialog's
    // children.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xec, 0xff, 0xe8));
    setPalette(pal);

    TitleEdit = Named(new QLineEdit, QStringLiteral("TitleEdit"));
    TitleLabel = Caption(QStringLiteral("TitleLabel"), QStringLiteral("Project Title:"), TitleEdit);
    SourceInfo = Named(new QLabel, QStringLiteral("SourceInfo"));
    SourceInfo->setTextFormat(Qt::RichText);
    SourceInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SettingsButton = Named(new QToolButton, QStringLiteral("SettingsButton"));
    HelpButton = Named(new QToolButton, QStringLiteral("HelpButton"));
    // The default action makes the button show the action's text and icon and trigger the main
    // window's action when clicked.
    if (FServices.SettingsAction != nullptr)
        SettingsButton->setDefaultAction(FServices.SettingsAction);
    // A button with no action is hidden rather than left as an empty, dead button; the same rule
    // applies to Help below.
    SettingsButton->setVisible(FServices.SettingsAction != nullptr);
    if (FServices.HelpAction != nullptr)
        HelpButton->setDefaultAction(FServices.HelpAction);
    HelpButton->setVisible(FServices.HelpAction != nullptr);

    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("TopPanel"));
    // StrongFocus lets the top panel take focus by click or Tab.
    top->setFocusPolicy(Qt::StrongFocus);
    auto* topLayout = new QGridLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(TitleLabel, 0, 0);
    topLayout->addWidget(TitleEdit, 0, 1);
    // Settings and Help each span both rows of the panel, standing beside the title line and the
    // source line.
    topLayout->addWidget(SettingsButton, 0, 2, 2, 1);
    topLayout->addWidget(HelpButton, 0, 3, 2, 1);
    topLayout->addWidget(SourceInfo, 1, 0, 1, 2);

    PageControl1 = Named(new TEditorPageControl, QStringLiteral("PageControl1"));
    FilesSheet = CreateFilesSheet();
    DeviceSheet = CreateDeviceSheet();
    AnnouncementsSheet = CreateAnnouncementsSheet();
    SpeechSheet = CreateSpeechSheet();
    OptionsSheet = CreateOptionsSheet();
    ChangesSheet = Page(QStringLiteral("ChangesSheet"));
    ChangeReport = Named(new QTextBrowser, QStringLiteral("ChangeReport"));
    // With links not opened, a click on a link in the change report only emits anchorClicked and
    // leaves the shown text in place.
    ChangeReport->setOpenLinks(false);
    (new QVBoxLayout(ChangesSheet))->addWidget(ChangeReport);
    DetailsSheet = Page(QStringLiteral("DetailsSheet"));
    DetailFileList = Named(new TDetailFileListFrame, QStringLiteral("DetailFileList"));
    (new QVBoxLayout(DetailsSheet))->addWidget(DetailFileList);
    CopySheet = CreateCopySheet();
    NotesSheet = Page(QStringLiteral("NotesSheet"));
    NotesMemo = Named(new QPlainTextEdit, QStringLiteral("NotesMemo"));
    (new QVBoxLayout(NotesSheet))->addWidget(NotesMemo);

    // Each row adds one tab in this order, so Files is index 0 and Notes is index 8.
    // CreateTabShortcuts uses its own array index as the tab index, so both arrays must keep the
    // same order.
    const struct {
        QWidget* Sheet;
        const char* Caption;
        const char* Hint;
    } sheets[] = {
        {FilesSheet, "Files in project", "Folders and files in project (Shift+Ctrl+F)"},
        {DeviceSheet, "Target Device", "Target device and verification rules (Shift+Ctrl+V)"},
        {AnnouncementsSheet, "Audio Identifiers", "Pre-recorded audio identifiers in project (Shift+Ctrl+A)"},
        {SpeechSheet, "Text To Speech", "Text-to-speech announcements in project (Shift+Ctrl+T)"},
        {OptionsSheet, "Output Options", "Output file and folder options (Shift+Ctrl+O)"},
        {ChangesSheet, "Changes Made", "Changed folders and files in project (Shift+Ctrl+G)"},
        {DetailsSheet, "Detail file list", "Folder structure and file names on device (Shift+Ctrl+D)"},
        {CopySheet, "Copy and Check", "Device initialisation and copy options (Shift+Ctrl+C)"},
        {NotesSheet, "Notes", "General information and comments about this project (Shift+Ctrl+N)"},
    };
    // The caption and the hint are kept as UTF-8 literals and converted when each tab is added;
    // the hint becomes the tab's tooltip.
    for (const auto& s : sheets) {
        const int index = PageControl1->addTab(s.Sheet, QString::fromUtf8(s.Caption));
        PageControl1->setTabToolTip(index, QString::fromUtf8(s.Hint));
    }

    CheckButton =
        Button(QStringLiteral("CheckButton"), QStringLiteral("Chec&k Project"),
               QStringLiteral("Check whether the content satisfies the requirements of this type of "
                              "player (Alt+K)"));
    PrintButton = Button(QStringLiteral("PrintButton"), QStringLiteral("&Print Project"),
                         QStringLiteral("Print the project (Alt+P)"));
    OkButton =
        Button(QStringLiteral("OkButton"), QStringLiteral("&OK"), QStringLiteral("Okay changes (Alt+O)"));
    CancelButton = Button(QStringLiteral("CancelButton"), QStringLiteral("&Cancel"),
                          QStringLiteral("Cancel changes (Alt+C)"));
    // As the default button, OK is pressed by Enter in any field that does not use Enter itself.
    OkButton->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckButton);
    bottom->addWidget(PrintButton);
    bottom->addStretch();
    bottom->addWidget(OkButton);
    bottom->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    // The stretch factor 1 gives every spare pixel of height to the tabs; the title panel and the
    // button row keep their natural height.
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);
    CreateTabShortcuts();
}

// Adds one window-wide Shift+Ctrl shortcut per tab. For example, Shift+Ctrl+G is the sixth entry,
// index 5, and opens the Changes Made tab.
void TProjectForm::CreateTabShortcuts() {
    const struct {
        const char* Name;
        Qt::Key Key;
    } actions[] = {
        {"GoToFiles", Qt::Key_F},   {"GoToDevice", Qt::Key_V},  {"GoToAnnouncements", Qt::Key_A},
        {"GoToSpeech", Qt::Key_T},  {"GoToOptions", Qt::Key_O}, {"GoToChanges", Qt::Key_G},
        {"GoToDetails", Qt::Key_D}, {"GoToCopy", Qt::Key_C},    {"GoToNotes", Qt::Key_N},
    };
    for (int i = 0; i < int(std::size(actions)); ++i) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(actions[i].Name));
        // The key is combined with Shift and Ctrl into one sequence; the letters match those named
        // in the tab hints.
        action->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | actions[i].Key));
        // With WindowShortcut context, a key works wherever focus is inside the dialog, not only
        // when the tab bar has focus.
        action->setShortcutContext(Qt::WindowShortcut);
        // The action must be added to the dialog, or its shortcut would never fire.
        addAction(action);
        // The lambda captures i by value, so each action keeps its own tab index after the loop
        // ends.
        connect(action, &QAction::triggered, this, [this, i] {
            // A hidden tab is never made current; its shortcut then does nothing.
            if (PageControl1->isTabVisible(i))
                PageControl1->setCurrentIndex(i);
        });
    }
}

// Builds the source browser and the spec grid: a folder tree above a file list on the left, and
// the grid with its buttons on the right.
QWidget* TProjectForm::CreateFilesSheet() {
    QWidget* page = Page(QStringLiteral("FilesSheet"));
    // Both models are children of the form, so they are deleted with it even though the views do
    // not own them.
    FolderModel = new QFileSystemModel(this);
    // The tree shows folders only; NoDotAndDotDot keeps "." and ".." out of every level.
    FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // Setting the root path starts the model loading and watching the file system, beginning at
    // the root folder.
    FolderModel->setRootPath(QStringLiteral("/"));
    FileModel = new QFileSystemModel(this);
    // Unlike the tree's model, the file model lists files as well as folders, and no root path is
    // set for it here.
    FileModel->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);

    ShellTreeView1 = Named(new QTreeView, QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(FolderModel);
    // Columns 1 and up of a QFileSystemModel hold size, type and date; hiding them leaves only the
    // name column.
    for (int column = 1; column < FolderModel->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setHeaderHidden(true);
    ShellListView1 = Named(new QListView, QStringLiteral("ShellListView1"));
    ShellListView1->setModel(FileModel);
    // Extended selection lets the operator pick several files with Shift or Ctrl before pressing
    // Add.
    ShellListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    SourceSplitter = Named(new QSplitter(Qt::Vertical), QStringLiteral("SourceSplitter"));
    SourceSplitter->addWidget(ShellTreeView1);
    SourceSplitter->addWidget(ShellListView1);

    FFileSpecModel = new TFileSpecModel(this);
    StringGrid1 = Named(new TFileSpecGrid, QStringLiteral("StringGrid1"));
    StringGrid1->setModel(FFileSpecModel);
    AddButton = Button(QStringLiteral("AddButton"), QStringLiteral("&Add"),
                       QStringLiteral("Add the selected folder or files to the project"));
    NewButton =
        Button(QStringLiteral("NewButton"), QStringLiteral("&New"), QStringLiteral("Add an empty line"));
    RemoveButton = Button(QStringLiteral("RemoveButton"), QStringLiteral("&Remove"),
                          QStringLiteral("Remove the selected line"));
    UpButton = Button(QStringLiteral("UpButton"), QStringLiteral("&Up"), QStringLiteral("Move the line up"));
    DownButton =
        Button(QStringLiteral("DownButton"), QStringLiteral("&Down"), QStringLiteral("Move the line down"));
    auto* gridPanel = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(StringGrid1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddButton, NewButton, RemoveButton, UpButton, DownButton})
        buttons->addWidget(b);
    buttons->addStretch();
    gridLayout->addLayout(buttons);

    FilesSplitter = Named(new QSplitter(Qt::Horizontal), QStringLiteral("FilesSplitter"));
    FilesSplitter->addWidget(SourceSplitter);
    FilesSplitter->addWidget(gridPanel);
    // The grid panel gets the stretch, so when the sheet is widened the grid grows and the source
    // views keep their width.
    FilesSplitter->setStretchFactor(1, 1);
    (new QVBoxLayout(page))->addWidget(FilesSplitter);
    return page;
}

// Builds the target device sheet: the player's picture on the left, and the player and structure
// lists, the two archive boxes and the rules text on the right.
QWidget* TProjectForm::CreateDeviceSheet() {
    QWidget* page = Page(QStringLiteral("DeviceSheet"));
    PlayerImage = Named(new QLabel, QStringLiteral("PlayerImage"));
    PlayerImage->setAlignment(Qt::AlignCenter);
    PlayerImage->setMinimumWidth(80);
    TargetDeviceCombo = Named(new QComboBox, QStringLiteral("TargetDeviceCombo"));
    // Items in the device list are drawn with 48 by 48 pixel icons.
    TargetDeviceCombo->setIconSize(QSize(48, 48));
    TargetStructCombo = Named(new QComboBox, QStringLiteral("TargetStructCombo"));
    ShowArchivedPlayersBox =
        Box(QStringLiteral("ShowArchivedPlayersBox"), QStringLiteral("Show archived players"));
    ArchivePlayerBox = Box(QStringLiteral("ArchivePlayerBox"), QStringLiteral("Archive this player"),
                           QStringLiteral("Hide this player from the list of players"));
    TargetDeviceRules = Named(new QTextBrowser, QStringLiteral("TargetDeviceRules"));
    // Neither internal nor external links are followed by the browser itself, so every click on a
    // rules link only emits anchorClicked.
    TargetDeviceRules->setOpenLinks(false);
    TargetDeviceRules->setOpenExternalLinks(false);

    auto* right = new QWidget;
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TargetDeviceCombo);
    layout->addWidget(TargetStructCombo);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(ShowArchivedPlayersBox);
    boxes->addWidget(ArchivePlayerBox);
    boxes->addStretch();
    layout->addLayout(boxes);
    // The rules view takes the stretch and fills the height left under the lists and boxes.
    layout->addWidget(TargetDeviceRules, 1);

    DeviceSplitter = Named(new QSplitter(Qt::Horizontal), QStringLiteral("DeviceSplitter"));
    DeviceSplitter->addWidget(PlayerImage);
    DeviceSplitter->addWidget(right);
    DeviceSplitter->setStretchFactor(1, 1);
    (new QVBoxLayout(page))->addWidget(DeviceSplitter);
    return page;
}

// Builds four identical rows, each made of a box, an edit field for a folder or a file, and a
// "..." browse button.
QWidget* TProjectForm::CreateAnnouncementsSheet() {
    QWidget* page = Page(QStringLiteral("AnnouncementsSheet"));
    // The lambda makes the browse buttons so all four share the same "..." text.
    const auto picker = [](const QString& name) {
        auto* b = Named(new QToolButton, name);
        b->setText(QStringLiteral("..."));
        return b;
    };
    FolderAnnouncementsBox = Box(QStringLiteral("FolderAnnouncementsBox"),
                                 QStringLiteral("Announce each folder with a recording from this folder"));
    FolderAnnouncementsEdit = Named(new QLineEdit, QStringLiteral("FolderAnnouncementsEdit"));
    FolderAnnouncementsButton = picker(QStringLiteral("FolderAnnouncementsButton"));
    FolderEndSignalsBox = Box(QStringLiteral("FolderEndSignalsBox"),
                              QStringLiteral("Signal the end of each folder with this file"));
    FolderEndSignalEdit = Named(new QLineEdit, QStringLiteral("FolderEndSignalEdit"));
    FolderEndSignalButton = picker(QStringLiteral("FolderEndSignalButton"));
    TrackAnnouncementsBox = Box(QStringLiteral("TrackAnnouncementsBox"),
                                QStringLiteral("Announce each track with a recording from this folder"));
    TrackAnnouncementsEdit = Named(new QLineEdit, QStringLiteral("TrackAnnouncementsEdit"));
    TrackAnnouncementsButton = picker(QStringLiteral("TrackAnnouncementsButton"));
    TrackEndSignalsBox = Box(QStringLiteral("TrackEndSignalsBox"),
                             QStringLiteral("Signal the end of each track with this file"));
    TrackEndSignalEdit = Named(new QLineEdit, QStringLiteral("TrackEndSignalEdit"));
    TrackEndSignalButton = picker(QStringLiteral("TrackEndSignalButton"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PickerRow(FolderAnnouncementsBox, FolderAnnouncementsEdit, FolderAnnouncementsButton));
    layout->addWidget(PickerRow(FolderEndSignalsBox, FolderEndSignalEdit, FolderEndSignalButton));
    layout->addWidget(PickerRow(TrackAnnouncementsBox, TrackAnnouncementsEdit, TrackAnnouncementsButton));
    layout->addWidget(PickerRow(TrackEndSignalsBox, TrackEndSignalEdit, TrackEndSignalButton));
    layout->addStretch();
    return page;
}

// Builds the speech sheet: the options to speak on the left, and the voice list with a test line
// on the right.
QWidget* TProjectForm::CreateSpeechSheet() {
    QWidget* page = Page(QStringLiteral("SpeechSheet"));
    SpeakProjectTitleBox =
        Box(QStringLiteral("SpeakProjectTitleBox"), QStringLiteral("Speak the project title"));
    SpeakProjectTitleAtTopRadio =
        Radio(QStringLiteral("SpeakProjectTitleAtTopRadio"), QStringLiteral("In top level folder"));
    SpeakProjectTitleInTrackRadio =
        Radio(QStringLiteral("SpeakProjectTitleInTrackRadio"), QStringLiteral("In first track folder"));
    SpeakFoldersByNameBox =
        Box(QStringLiteral("SpeakFoldersByNameBox"), QStringLiteral("Speak folder names"));
    SpeakAllFoldersByNameRadio =
        Radio(QStringLiteral("SpeakAllFoldersByNameRadio"), QStringLiteral("In all folders"));
    SpeakTrackFoldersByNameRadio =
        Radio(QStringLiteral("SpeakTrackFoldersByNameRadio"), QStringLiteral("Only in folders with tracks"));
    SpeakFoldersFromTextBox =
        Box(QStringLiteral("SpeakFoldersFromTextBox"), QStringLiteral("Speak folder text files ($.speak)"));
    SpeakTracksByNameBox = Box(QStringLiteral("SpeakTracksByNameBox"), QStringLiteral("Speak track names"));
    SpeakTracksFromTextBox = Box(QStringLiteral("SpeakTracksFromTextBox"),
                                 QStringLiteral("Speak track text files (<track>.speak)"));
    // A two-item group for the speech file type, MP3 first and WAV second.
    SpeechFileTypeGroup =
        new TRadioGroup(QStringLiteral("SpeechFileTypeGroup"), QStringLiteral("Speech file type"),
                        {QStringLiteral("MP3"), QStringLiteral("WAV")});
    VoiceListBox = Named(new QListWidget, QStringLiteral("VoiceListBox"));
    TestVoiceEdit = Named(new QLineEdit, QStringLiteral("TestVoiceEdit"));
    TestVoiceEdit->setPlaceholderText(QStringLiteral("Text to speak"));
    TestVoiceButton = Button(QStringLiteral("TestVoiceButton"), QStringLiteral("&Test Voice"),
                             QStringLiteral("Speak the text with the selected voice"));

    // The radios of each box are exclusive among themselves only.
    auto* titleRadios = new QWidget;
    // Auto-exclusive radio buttons form a group with their siblings under the same parent widget,
    // so each pair sits in its own container widget. The 24-pixel left margin sets each pair under
    // its box.
    auto* titleLayout = new QHBoxLayout(titleRadios);
    titleLayout->setContentsMargins(24, 0, 0, 0);
    titleLayout->addWidget(SpeakProjectTitleAtTopRadio);
    titleLayout->addWidget(SpeakProjectTitleInTrackRadio);
    titleLayout->addStretch();
    auto* folderRadios = new QWidget;
    auto* folderLayout = new QHBoxLayout(folderRadios);
    folderLayout->setContentsMargins(24, 0, 0, 0);
    folderLayout->addWidget(SpeakAllFoldersByNameRadio);
    folderLayout->addWidget(SpeakTrackFoldersByNameRadio);
    folderLayout->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(SpeakProjectTitleBox);
    left->addWidget(titleRadios);
    left->addWidget(SpeakFoldersByNameBox);
    left->addWidget(folderRadios);
    left->addWidget(SpeakFoldersFromTextBox);
    left->addWidget(SpeakTracksByNameBox);
    left->addWidget(SpeakTracksFromTextBox);
    left->addWidget(SpeechFileTypeGroup);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(Caption(QStringLiteral("VoiceLabel"), QStringLiteral("Voice:"), VoiceListBox));
    right->addWidget(VoiceListBox, 1);
    auto* test = new QHBoxLayout;
    test->addWidget(TestVoiceEdit, 1);
    test->addWidget(TestVoiceButton);
    right->addLayout(test);
    auto* layout = new QHBoxLayout(page);
    // Both columns have a stretch of 1, so they share the sheet's width equally.
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

// Builds the output options: the folder and naming choices on the left, and the filters, space
// limits and rewrite rule lists on the right.
QWidget* TProjectForm::CreateOptionsSheet() {
    QWidget* page = Page(QStringLiteral("OptionsSheet"));
    MultiLevelFoldersCombo = Named(new QComboBox, QStringLiteral("MultiLevelFoldersCombo"));
    // The item index matches the folder level count for the first four items (0 to 3); index 4
    // means any number of levels.
    MultiLevelFoldersCombo->addItems({QStringLiteral("0 folders, all files in root"),
                                      QStringLiteral("1 folder level"), QStringLiteral("2 folder levels"),
                                      QStringLiteral("3 folder levels"),
                                      QStringLiteral("Any folder levels")});
    SequenceFileNamesBox = Box(QStringLiteral("SequenceFileNamesBox"),
                               QStringLiteral("Sequence numbers in folder and file names"));
    SixDigitRadio = Radio(QStringLiteral("SixDigitRadio"), QStringLiteral("6 digit folder plus file"));
    ThreeDigitRadio =
        Radio(QStringLiteral("ThreeDigitRadio"), QStringLiteral("3 digit folder, 3 digit file"));
    SequenceBeforeRadio =
        Radio(QStringLiteral("SequenceBeforeRadio"), QStringLiteral("Sequence before file name"));
    SequenceOnlyRadio = Radio(QStringLiteral("SequenceOnlyRadio"), QStringLiteral("Sequence number only"));
    AllInOneFolderBox =
        Box(QStringLiteral("AllInOneFolderBox"), QStringLiteral("All folders into the first folder"));
    ProjectAsTopFolderBox =
        Box(QStringLiteral("ProjectAsTopFolderBox"), QStringLiteral("Project title as the top folder"));
    IncludeHiddenFilesBox =
        Box(QStringLiteral("IncludeHiddenFilesBox"), QStringLiteral("Include hidden files"));
    IncludeEmptyDirsBox = Box(QStringLiteral("IncludeEmptyDirsBox"), QStringLiteral("Include empty folders"));
    OnlyExtsEdit = Named(new QLineEdit, QStringLiteral("OnlyExtsEdit"));
    OnlyExtsLabel =
        Caption(QStringLiteral("OnlyExtsLabel"), QStringLiteral("Only these file types:"), OnlyExtsEdit);
    OnlyExtsNotRootBox =
        Box(QStringLiteral("OnlyExtsNotRootBox"), QStringLiteral("Any file type in the root folder"));
    StripTitleTagsBox = Box(QStringLiteral("StripTitleTagsBox"), QStringLiteral("Remove MP3 title tags"));
    // Both free-space fields accept 0 to 1024 MB, and the drive size field below accepts 0 to 4096
    // GB.
    DestinationSpaceFreeEdit = Spin(QStringLiteral("DestinationSpaceFreeEdit"), 1024);
    DestinationSpaceFreeLabel = Caption(QStringLiteral("DestinationSpaceFreeLabel"),
                                        QStringLiteral("Space to keep free (MB):"), DestinationSpaceFreeEdit);
    DestinationSpaceWarnEdit = Spin(QStringLiteral("DestinationSpaceWarnEdit"), 1024);
    DestinationSpaceWarnLabel =
        Caption(QStringLiteral("DestinationSpaceWarnLabel"), QStringLiteral("Warn below free space (MB):"),
                DestinationSpaceWarnEdit);
    MaxDriveSizeEdit = Spin(QStringLiteral("MaxDriveSizeEdit"), 4096);
    MaxDriveSizeLabel = Caption(QStringLiteral("MaxDriveSizeLabel"),
                                QStringLiteral("Largest drive size (GB):"), MaxDriveSizeEdit);
    SourceRewriteRulesCombo = Named(new QComboBox, QStringLiteral("SourceRewriteRulesCombo"));
    TargetRewriteRulesCombo = Named(new QComboBox, QStringLiteral("TargetRewriteRulesCombo"));

    // The number style and the number position each get their own container, so the two pairs of
    // radios choose independently, one from each pair.
    auto* styleRadios = new QWidget;
    auto* styleLayout = new QVBoxLayout(styleRadios);
    styleLayout->setContentsMargins(24, 0, 0, 0);
    styleLayout->addWidget(SixDigitRadio);
    styleLayout->addWidget(ThreeDigitRadio);
    auto* positionRadios = new QWidget;
    auto* positionLayout = new QVBoxLayout(positionRadios);
    positionLayout->setContentsMargins(24, 0, 0, 0);
    positionLayout->addWidget(SequenceBeforeRadio);
    positionLayout->addWidget(SequenceOnlyRadio);

    // Rows that are only a box or a radio container span the whole form row; labelled fields put
    // their caption in the label column.
    auto* left = new QFormLayout;
    left->addRow(Caption(QStringLiteral("MultiLevelFoldersLabel"), QStringLiteral("Folder levels:"),
                         MultiLevelFoldersCombo),
                 MultiLevelFoldersCombo);
    left->addRow(SequenceFileNamesBox);
    left->addRow(styleRadios);
    left->addRow(positionRadios);
    left->addRow(AllInOneFolderBox);
    left->addRow(ProjectAsTopFolderBox);
    left->addRow(IncludeHiddenFilesBox);
    left->addRow(IncludeEmptyDirsBox);
    auto* right = new QFormLayout;
    right->addRow(OnlyExtsLabel, OnlyExtsEdit);
    right->addRow(OnlyExtsNotRootBox);
    right->addRow(StripTitleTagsBox);
    right->addRow(DestinationSpaceFreeLabel, DestinationSpaceFreeEdit);
    right->addRow(DestinationSpaceWarnLabel, DestinationSpaceWarnEdit);
    right->addRow(MaxDriveSizeLabel, MaxDriveSizeEdit);
    right->addRow(Caption(QStringLiteral("SourceRewriteRulesLabel"), QStringLiteral("Source rewrite rules:"),
                          SourceRewriteRulesCombo),
                  SourceRewriteRulesCombo);
    right->addRow(Caption(QStringLiteral("TargetRewriteRulesLabel"), QStringLiteral("Target rewrite rules:"),
                          TargetRewriteRulesCombo),
                  TargetRewriteRulesCombo);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

// Builds the copy and check sheet: drive preparation on the left, and copy and verify options on
// the right.
QWidget* TProjectForm::CreateCopySheet() {
    QWidget* page = Page(QStringLiteral("CopySheet"));
    // The five choices run from leaving the drive as it is, at index 0, to a full format, at index
    // 4.
    InitializeDriveGroup =
        new TRadioGroup(QStringLiteral("InitializeDriveGroup"), QStringLiteral("Drive initialisation"),
                        {QStringLiteral("No change - leave all existing files"),
                         QStringLiteral("Delete subdirectories - leave files in root directory"),
                         QStringLiteral("Delete all files and subdirectories"),
                         QStringLiteral("Quick format drive - deletes everything quickly"),
                         QStringLiteral("Full format drive - deletes everything and checks drive")});
    DriveVolumeBox = Box(QStringLiteral("DriveVolumeBox"), QStringLiteral("Write Drive Volume"));
    DriveVolumeEdit = Named(new QLineEdit, QStringLiteral("DriveVolumeEdit"));
    // The file system list and the three allocation size lists take their items from functions of
    // the editor rules.
    FilesystemGroup = new TRadioGroup(QStringLiteral("FilesystemGroup"), QStringLiteral("File system"),
                                      FileSystemItems(), 5);
    AllocationSizeFATGroup =
        new TRadioGroup(QStringLiteral("AllocationSizeFATGroup"), QStringLiteral("Allocation unit size"),
                        AllocationSizeItems(1), 6);
    AllocationSizeEXFATGroup =
        new TRadioGroup(QStringLiteral("AllocationSizeEXFATGroup"), QStringLiteral("Allocation unit size"),
                        AllocationSizeItems(3), 6);
    AllocationSizeNTFSGroup =
        new TRadioGroup(QStringLiteral("AllocationSizeNTFSGroup"), QStringLiteral("Allocation unit size"),
                        AllocationSizeItems(4), 6);
    TestDestinationDriveBox = Box(QStringLiteral("TestDestinationDriveBox"),
                                  QStringLiteral("Perform read/write test before copying"));
    ProbeCapacityBox =
        Box(QStringLiteral("ProbeCapacityBox"), QStringLiteral("Probe new drives for counterfeit capacity"),
            QStringLiteral("Before a drive is formatted, emptied or copied to, find how much it really "
                           "stores; a drive that claims more fails the job"));
    // The four choices for files already on the drive, in this order: never replace, replace when
    // new or changed, always replace, only replace.
    OverwriteFilesGroup = new TRadioGroup(
        QStringLiteral("OverwriteFilesGroup"), QStringLiteral("Existing files"),
        {QStringLiteral("Never replace existing files"),
         QStringLiteral("Replace if files are new or changed"),
         QStringLiteral("Always replace existing files"), QStringLiteral("Only replace existing files")});
    VerifyDontHaltBox = Box(QStringLiteral("VerifyDontHaltBox"),
                            QStringLiteral("Verify every file, do not stop at the first failure"));
    VerifyFileTimeBox = Box(QStringLiteral("VerifyFileTimeBox"), QStringLiteral("Verify file times"));
    DontVerifyOnAttachBox = Box(QStringLiteral("DontVerifyOnAttachBox"),
                                QStringLiteral("Do not verify when a drive is attached"));
    // Four levels of content check in the order shown, from None to Whole file.
    VerifyFileHashGroup =
        new TRadioGroup(QStringLiteral("VerifyFileHashGroup"), QStringLiteral("Verify file content"),
                        {QStringLiteral("None"), QStringLiteral("First 4KB"), QStringLiteral("First 512KB"),
                         QStringLiteral("Whole file")},
                        4);
    WriteManifestBox = Box(QStringLiteral("WriteManifestBox"),
                           QStringLiteral("Write a checksum manifest after a complete verify"));
    EjectAfterCopyBox =
        Box(QStringLiteral("EjectAfterCopyBox"), QStringLiteral("Close/Eject after successful Copy"));

    auto* volume = new QHBoxLayout;
    volume->addWidget(DriveVolumeBox);
    volume->addWidget(DriveVolumeEdit, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(InitializeDriveGroup);
    left->addLayout(volume);
    left->addWidget(FilesystemGroup);
    // All three allocation size groups are laid out here, one under another, in the order FAT,
    // exFAT, NTFS.
    left->addWidget(AllocationSizeFATGroup);
    left->addWidget(AllocationSizeEXFATGroup);
    left->addWidget(AllocationSizeNTFSGroup);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(TestDestinationDriveBox);
    right->addWidget(ProbeCapacityBox);
    right->addWidget(OverwriteFilesGroup);
    right->addWidget(VerifyDontHaltBox);
    right->addWidget(VerifyFileTimeBox);
    right->addWidget(DontVerifyOnAttachBox);
    right->addWidget(VerifyFileHashGroup);
    right->addWidget(WriteManifestBox);
    right->addWidget(EjectAfterCopyBox);
    right->addStretch();
    // Each column has a stretch of 1, so they share the sheet's width equally; the stretch at the
    // end of each column keeps its rows packed at the top.
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}
