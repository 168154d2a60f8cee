#pragma once

#include <functional>
#include <exception>
#include <memory>

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "PrintSize.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeView;
class QUrl;

class TEditorPageControl;
class IPrinterHost;
class TDetailFileListFrame;
class TFileSpecGrid;
class TFileSpecModel;
class TFileSpecQueue;
class TRadioGroup;
class TScratchSpeechClips;
class TSpeechDataModule;
class TVelmoProject;

// What the project editor uses from outside; every member may be left empty.
struct TProjectFormServices {
    // Voices, the voice test and the clip cache; none: no voices are offered.
    TSpeechDataModule* Speech = nullptr;
    // The main window's settings and help actions, shown as buttons at the top.
    QAction* SettingsAction = nullptr;
    QAction* HelpAction = nullptr;
    // Opens a link of the rules view; by default the desktop's handler.
    std::function<void(const QUrl&)> OpenLink;
    // The printers and the print dialog; none: the system's.
    IPrinterHost* Printer = nullptr;
};

// The modal project editor. It edits a scratch copy of the project (FTempProject), stored from
// the controls and planned again after every change so that totals, changes and checks show at
// once; only OK writes the controls into the real project, and Cancel keeps only the folder
// last browsed. The real project stays owned by its panel. GUI thread only; lives while shown.
class TProjectForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjectForm(const TProjectFormServices& services = {}, QWidget* parent = nullptr);
    ~TProjectForm() override;

    void EditProject(TVelmoProject& project);
    void LoadProjectControls(TVelmoProject& project);
    // Throws what storing or planning throws.
    void StoreProjectControls(TVelmoProject& project, bool recalculateSpeech);
    void UpdateProjectControls(bool playerChanged, bool structChanged, bool showErrors);
    void LoadProjectFileTotals(TVelmoProject& project, bool showErrors);

    QString CurrentPlayerCode() const;
    int CurrentPlayerStruct() const;
    TVelmoProject& TempProject() const { return *FTempProject; }
    TFileSpecModel& FileSpecs() const { return *FFileSpecModel; }

    // "&Add" and drops: queue paths, then turn them into specs.
    void QueueFileSpec(const QString& path);
    void FlushFileSpecQueue();
    void AddFileSpec(const QString& source);
    void RemoveFileSpec(int row);
    void SwapFileSpec(int i, int j);
    void MoveFileSpec(int i, int j);
    void KeepTreeFolderInView();
    void ShowFolderInTree(const QString& folder);

    // Whether the volume label as typed would be changed by storing it.
    bool VolumeLabelWarning() const { return FVolumeLabelWarning; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents();
    QWidget* CreateFilesSheet();
    QWidget* CreateDeviceSheet();
    QWidget* CreateAnnouncementsSheet();
    QWidget* CreateSpeechSheet();
    QWidget* CreateOptionsSheet();
    QWidget* CreateCopySheet();
    void CreateTabShortcuts();
    void ConnectHandlers();

    void UpdateCaption(const TVelmoProject& project);
    QString FolderToShow(const TVelmoProject& project);
    void StoreProjectFolders(TVelmoProject& project);
    QString VoiceUsedBy(const TVelmoProject& project) const;
    void StoreProjectFilesControls(TVelmoProject& project);
    void UpdateSourceList(TVelmoProject& project);
    void LoadTargetDeviceList(const QString& keep);
    void UpdatePlayerImage();
    void UpdatePlayerStructList(int n);
    void LoadRewriteRulesList();
    void LoadPlayerValues();
    void ApplyEnablingRules();
    void UpdatePlayerChangeReport(const TVelmoProject& project);
    void UpdatePlayerRulesStatus(TVelmoProject& project, bool showErrors);
    void UpdateTabCaptions();
    void CheckVolumeLabel();
    void ReportStoreError(const std::exception& error);

    void PageControl1Change(int index);
    void CheckBoxClick(QObject* sender);
    void TargetDeviceComboChange(QObject* sender);
    void ShowArchivedPlayersBoxClick();
    void ArchivePlayerBoxClick();
    void TestVoiceButtonClick();
    void PrintButtonClick();
    void AddButtonClick();
    void GridCellCommitted(int row, int column);
    void RulesLinkClicked(const QUrl& url);
    void ChooseFolder(QLineEdit* edit);
    void ChooseSignalFile(QLineEdit* edit);
    void RestoreGeometry();
    void StoreGeometry();
    void ApplySplitterClamps();

    TProjectFormServices FServices;
    TVelmoProject* FProject = nullptr;
    std::unique_ptr<TVelmoProject> FTempProject;
    std::unique_ptr<TScratchSpeechClips> FScratchClips;
    std::unique_ptr<IPrinterHost> FSystemPrinter;
    IPrinterHost* FPrinter = nullptr;
    std::unique_ptr<TFileSpecQueue> FFileSpecQueue;
    QStringList FShowFolders;
    int ControlsAreLoading = 0;
    bool ProjectHasChanged = false;
    int FTargetDeviceIndex = -1;
    int FTargetStructIndex = -1;
    QPointer<QWidget> FLastSelectedControl;
    bool FGeometryRestored = false;
    // The folder the tree was asked to show, kept in view while the tree loads around it, until
    // another folder becomes current.
    QString FTreeFolder;
    bool FVolumeLabelWarning = false;
    QTimer FTypingTimer;
    QString FEnabledOptions;
    QString FVoiceAtStart;
    QList<QPixmap> FPlayerPictures;

    QLabel* TitleLabel;
    QLineEdit* TitleEdit;
    QLabel* SourceInfo;
    QToolButton* SettingsButton;
    QToolButton* HelpButton;
    TEditorPageControl* PageControl1;
    QWidget* FilesSheet;
    QWidget* DeviceSheet;
    QWidget* AnnouncementsSheet;
    QWidget* SpeechSheet;
    QWidget* OptionsSheet;
    QWidget* ChangesSheet;
    QWidget* DetailsSheet;
    QWidget* CopySheet;
    QWidget* NotesSheet;

    // Files
    QSplitter* FilesSplitter;
    QSplitter* SourceSplitter;
    QFileSystemModel* FolderModel;
    QFileSystemModel* FileModel;
    QTreeView* ShellTreeView1;
    QListView* ShellListView1;
    TFileSpecModel* FFileSpecModel;
    TFileSpecGrid* StringGrid1;
    QPushButton* AddButton;
    QPushButton* NewButton;
    QPushButton* RemoveButton;
    QPushButton* UpButton;
    QPushButton* DownButton;

    // Device
    QSplitter* DeviceSplitter;
    QLabel* PlayerImage;
    QComboBox* TargetDeviceCombo;
    QComboBox* TargetStructCombo;
    QCheckBox* ShowArchivedPlayersBox;
    QCheckBox* ArchivePlayerBox;
    QTextBrowser* TargetDeviceRules;

    // Audio identifiers
    QCheckBox* FolderAnnouncementsBox;
    QLineEdit* FolderAnnouncementsEdit;
    QToolButton* FolderAnnouncementsButton;
    QCheckBox* FolderEndSignalsBox;
    QLineEdit* FolderEndSignalEdit;
    QToolButton* FolderEndSignalButton;
    QCheckBox* TrackAnnouncementsBox;
    QLineEdit* TrackAnnouncementsEdit;
    QToolButton* TrackAnnouncementsButton;
    QCheckBox* TrackEndSignalsBox;
    QLineEdit* TrackEndSignalEdit;
    QToolButton* TrackEndSignalButton;

    // Speech
    QCheckBox* SpeakProjectTitleBox;
    QRadioButton* SpeakProjectTitleAtTopRadio;
    QRadioButton* SpeakProjectTitleInTrackRadio;
    QCheckBox* SpeakFoldersByNameBox;
    QRadioButton* SpeakAllFoldersByNameRadio;
    QRadioButton* SpeakTrackFoldersByNameRadio;
    QCheckBox* SpeakFoldersFromTextBox;
    QCheckBox* SpeakTracksByNameBox;
    QCheckBox* SpeakTracksFromTextBox;
    TRadioGroup* SpeechFileTypeGroup;
    QListWidget* VoiceListBox;
    QLineEdit* TestVoiceEdit;
    QPushButton* TestVoiceButton;

    // Output options
    QComboBox* MultiLevelFoldersCombo;
    QCheckBox* SequenceFileNamesBox;
    QRadioButton* SixDigitRadio;
    QRadioButton* ThreeDigitRadio;
    QRadioButton* SequenceBeforeRadio;
    QRadioButton* SequenceOnlyRadio;
    QCheckBox* AllInOneFolderBox;
    QCheckBox* ProjectAsTopFolderBox;
    QCheckBox* IncludeHiddenFilesBox;
    QCheckBox* IncludeEmptyDirsBox;
    QLabel* OnlyExtsLabel;
    QLineEdit* OnlyExtsEdit;
    QCheckBox* OnlyExtsNotRootBox;
    QCheckBox* StripTitleTagsBox;
    QLabel* DestinationSpaceFreeLabel;
    QSpinBox* DestinationSpaceFreeEdit;
    QLabel* DestinationSpaceWarnLabel;
    QSpinBox* DestinationSpaceWarnEdit;
    QLabel* MaxDriveSizeLabel;
    QSpinBox* MaxDriveSizeEdit;
    QComboBox* SourceRewriteRulesCombo;
    QComboBox* TargetRewriteRulesCombo;

    // Changes, details, notes
    QTextBrowser* ChangeReport;
    TDetailFileListFrame* DetailFileList;
    QPlainTextEdit* NotesMemo;

    // Copy and check
    TRadioGroup* InitializeDriveGroup;
    QCheckBox* DriveVolumeBox;
    QLineEdit* DriveVolumeEdit;
    TRadioGroup* FilesystemGroup;
    TRadioGroup* AllocationSizeFATGroup;
    TRadioGroup* AllocationSizeEXFATGroup;
    TRadioGroup* AllocationSizeNTFSGroup;
    QCheckBox* TestDestinationDriveBox;
    QCheckBox* ProbeCapacityBox;
    TRadioGroup* OverwriteFilesGroup;
    QCheckBox* VerifyDontHaltBox;
    QCheckBox* VerifyFileTimeBox;
    QCheckBox* DontVerifyOnAttachBox;
    TRadioGroup* VerifyFileHashGroup;
    QCheckBox* WriteManifestBox;
    QCheckBox* EjectAfterCopyBox;

    QPushButton* CheckButton;
    QPushButton* PrintButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

// Shows the editor for project, modal over parent; true when the operator confirmed with OK
// (the project then holds the changes and is marked modified).
bool EditProject(TVelmoProject& project, QWidget* parent, const TProjectFormServices& services = {});

// Asks for the print size and prints the project through print; false without a project, a
// print function, or when the operator cancels.
bool PrintProject(TVelmoProject* project, QWidget* parent,
                  const std::function<bool(TVelmoProject&, TPrintSize)>& print);
// The same on the printers of host, after the print dialog.
bool PrintProject(TVelmoProject* project, QWidget* parent, IPrinterHost& host);
