#pragma once

#include <QString>
#include <QStringList>

// The rules behind the project editor's controls, apart from the widgets: which controls a
// player lets the operator change, which controls the others enable or show, how long a volume
// label may be, which allocation size is stored and how the tab captions are coloured.

// The item lists of the editor's radio groups and combos, in item order.
QStringList FileSystemItems();
QStringList AllocationSizeItems(int fileSystemIndex);

// Item 0 ("No change") stands for the empty value; a value not listed selects item 0.
int ItemIndexOf(const QStringList& items, const QString& value);

// What the enabling rules read: the player's enabled options and the state of the controls they
// depend on.
struct TEditorInputs {
    QString EnabledOptions;
    bool FolderAnnouncements = false;
    bool FolderEndSignals = false;
    bool TrackAnnouncements = false;
    bool TrackEndSignals = false;
    bool SpeakProjectTitle = false;
    bool SpeakFoldersByName = false;
    bool SequenceFileNames = false;
    bool ProjectAsTopFolder = false;
    bool OnlyExtsNotEmpty = false;
    int InitializeDrive = 0;
    int FileSystem = 0;
    bool SetDriveVolume = false;
};

// Enabled and visible states of the controls the rules decide.
struct TEditorStates {
    bool FolderAnnouncementsPicker = false;
    bool FolderEndSignalPicker = false;
    bool TrackAnnouncementsPicker = false;
    bool TrackEndSignalPicker = false;
    bool ProjectTitleRadios = false;
    bool FolderNameRadios = false;

    bool MultiLevelFolders = false;
    bool SequenceFileNames = false;
    bool SequenceRadiosEnabled = false;
    bool SequenceRadiosVisible = false;
    bool AllInOneFolder = false;
    bool ProjectAsTopFolder = false;
    bool IncludeHiddenFiles = false;
    bool IncludeEmptyDirs = false;
    bool OnlyExts = false;
    bool OnlyExtsNotRootVisible = false;
    bool StripTitleTags = false;
    bool DestinationSpaceFree = false;
    bool DestinationSpaceWarn = false;
    bool MaxDriveSize = false;

    bool FileSystem = false;
    bool DriveVolume = false;
    int DriveVolumeMaxLength = 32;
    bool AllocationFATVisible = false;
    bool AllocationFATEnabled = false;
    bool AllocationEXFATVisible = false;
    bool AllocationNTFSVisible = false;
    bool OverwriteFiles = false;
};

TEditorStates EditorControlStates(const TEditorInputs& in);

// The volume label's length limit for the item of the file system group: 11 for FAT, FAT32 and
// exFAT, 32 otherwise.
int VolumeLabelLimit(int fileSystemIndex);

// One allocation size group as the store step sees it.
struct TAllocationGroup {
    bool Visible = false;
    int ItemIndex = 0;
    QString ItemText;
};

// The first visible group with a size chosen, in the order FAT, exFAT, NTFS; else empty.
QString StoredAllocationSize(const TAllocationGroup& fat, const TAllocationGroup& exfat,
                             const TAllocationGroup& ntfs);

// Tabs whose captions carry colours.
enum TEditorTab {
    etFiles = 0,
    etDevice = 1,
    etAnnouncements = 2,
    etSpeech = 3,
    etOptions = 4,
    etChanges = 5,
    etDetails = 6,
    etCopy = 7,
    etNotes = 8,
};

struct TTabCaptionStyle {
    bool Bold = false;
    // "#rrggbb", empty for the ordinary text colour.
    QString Colour;
};

// What the captions summarise from the scratch project's plan.
struct TPlanSummary {
    bool HasFileSpecs = false;
    int CheckLevel = 0;
    bool HasDuplicates = false;
    bool HasNotes = false;
};

TTabCaptionStyle TabCaptionStyle(TEditorTab tab, const TPlanSummary& plan);
