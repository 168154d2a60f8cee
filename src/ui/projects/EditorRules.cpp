/*
 * Turns the editor's option state into item lists, enabled and visible flags, the stored
 * allocation size and the tab caption styles, without touching any widget. File system indexes
 * follow FileSystemItems: 0 "No change", 1 FAT, 2 FAT32, 3 exFAT, 4 NTFS.
 */
#include "EditorRules.h"

#include "WordLists.h"

namespace {

// These eleven sizes are shared by every file system; exFAT and NTFS append larger sizes in
// AllocationSizeItems.
const QStringList FatSizes{QStringLiteral("No change"), QStringLiteral("512"),  QStringLiteral("1024"),
                           QStringLiteral("2048"),      QStringLiteral("4096"), QStringLiteral("8192"),
                           QStringLiteral("16K"),       QStringLiteral("32K"),  QStringLiteral("64K"),
                           QStringLiteral("128K"),      QStringLiteral("256K")};

// Only InitializeDrive values 3 and 4 count as formatting; the file system and allocation controls
// depend on this.
bool Formatting(int initializeDrive) {
    return initializeDrive == 3 || initializeDrive == 4;
}

} // namespace

QStringList FileSystemItems() {
    return {QStringLiteral("No change"), QStringLiteral("FAT"), QStringLiteral("FAT32"),
            QStringLiteral("exFAT"), QStringLiteral("NTFS")};
}

QStringList AllocationSizeItems(int fileSystemIndex) {
    QStringList items = FatSizes;
    // exFAT adds sizes up to 32M and NTFS up to 2M; every other index keeps the eleven shared
    // items.
    if (fileSystemIndex == 3)
        items << QStringLiteral("512K") << QStringLiteral("1M") << QStringLiteral("2M")
              << QStringLiteral("4M") << QStringLiteral("8M") << QStringLiteral("16M")
              << QStringLiteral("32M");
    else if (fileSystemIndex == 4)
        items << QStringLiteral("512K") << QStringLiteral("1M") << QStringLiteral("2M");
    return items;
}

int ItemIndexOf(const QStringList& items, const QString& value) {
    const qsizetype at = items.indexOf(value);
    // A match at item 0 and a value not found (-1) both give 0. For example, "4096" gives 4 and
    // "3M" gives 0.
    return at > 0 ? int(at) : 0;
}

TEditorStates EditorControlStates(const TEditorInputs& in) {
    const auto enabled = [&](const char* name) {
        return WordInList(QString::fromLatin1(name), in.EnabledOptions);
    };
    TEditorStates s;
    s.FolderAnnouncementsPicker = in.FolderAnnouncements;
    s.FolderEndSignalPicker = in.FolderEndSignals;
    s.TrackAnnouncementsPicker = in.TrackAnnouncements;
    s.TrackEndSignalPicker = in.TrackEndSignals;
    s.ProjectTitleRadios = in.SpeakProjectTitle;
    s.FolderNameRadios = in.SpeakFoldersByName;

    s.MultiLevelFolders = enabled("MultiLevelFolders");
    // Sequence file names and project as top folder exclude each other: each is enabled only while
    // the other is unchecked.
    s.SequenceFileNames = enabled("SequenceFileNames") && !in.ProjectAsTopFolder;
    s.SequenceRadiosEnabled = s.SequenceFileNames && in.SequenceFileNames;
    // A checked box keeps its radios visible after the player stops allowing it, but they are
    // disabled then.
    s.SequenceRadiosVisible = s.SequenceFileNames || in.SequenceFileNames;
    s.AllInOneFolder = enabled("AllInOneFolder");
    s.ProjectAsTopFolder = enabled("ProjectAsTopFolder") && !in.SequenceFileNames;
    s.IncludeHiddenFiles = enabled("IncludeHiddenFiles");
    s.IncludeEmptyDirs = enabled("IncludeEmptyDirs");
    s.OnlyExts = enabled("OnlyExts");
    s.OnlyExtsNotRootVisible = in.OnlyExtsNotEmpty;
    s.StripTitleTags = enabled("StripTitleTags");
    s.DestinationSpaceFree = enabled("DestinationSpaceFree");
    s.DestinationSpaceWarn = enabled("DestinationSpaceWarn");
    s.MaxDriveSize = enabled("MaxDriveSize");

    const bool formatting = Formatting(in.InitializeDrive);
    s.FileSystem = formatting;
    s.DriveVolume = in.SetDriveVolume;
    // The limit follows the chosen file system even when the drive is not being formatted.
    s.DriveVolumeMaxLength = VolumeLabelLimit(in.FileSystem);
    // With "No change" (index 0) the FAT group is visible but disabled; the exFAT and NTFS groups
    // appear only while formatting.
    s.AllocationFATVisible = in.FileSystem < 3;
    s.AllocationFATEnabled = formatting && (in.FileSystem == 1 || in.FileSystem == 2);
    s.AllocationEXFATVisible = formatting && in.FileSystem == 3;
    s.AllocationNTFSVisible = formatting && in.FileSystem == 4;
    s.OverwriteFiles = in.InitializeDrive == 0 || in.InitializeDrive == 1;
    return s;
}

int VolumeLabelLimit(int fileSystemIndex) {
    return fileSystemIndex >= 1 && fileSystemIndex <= 3 ? 11 : 32;
}

QString StoredAllocationSize(const TAllocationGroup& fat, const TAllocationGroup& exfat,
                             const TAllocationGroup& ntfs) {
    // Item 0 is "No change", so it is never stored; if no visible group has a size chosen, the
    // result is empty.
    for (const TAllocationGroup* g : {&fat, &exfat, &ntfs})
        if (g->Visible && g->ItemIndex > 0)
            return g->ItemText;
    return {};
}

TTabCaptionStyle TabCaptionStyle(TEditorTab tab, const TPlanSummary& plan) {
    const QString red = QStringLiteral("#a00000");
    const QString orange = QStringLiteral("#b05000");
    switch (tab) {
    case etFiles:
        return plan.HasFileSpecs ? TTabCaptionStyle{} : TTabCaptionStyle{true, red};
    case etDevice:
        // Without file specs the Device caption stays plain; with them, only check levels 3 (red)
        // and 2 (orange) colour it.
        if (!plan.HasFileSpecs)
            return {};
        if (plan.CheckLevel == 3)
            return {true, red};
        if (plan.CheckLevel == 2)
            return {true, orange};
        return {};
    case etChanges:
        // The Changes caption is always bold: red when there are duplicates, orange otherwise.
        return {true, plan.HasDuplicates ? red : orange};
    case etNotes:
        return plan.HasNotes ? TTabCaptionStyle{true, QStringLiteral("#0000a0")} : TTabCaptionStyle{};
    default:
        return {};
    }
}
