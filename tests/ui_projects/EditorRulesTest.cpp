/*
 * Checks EditorControlStates, which turns a TEditorInputs snapshot into the enabled and visible
 * states of the editor's controls. It also checks the helpers for the stored allocation size, the
 * combo item lists and the tab caption styles. Each test builds inputs, calls the function once
 * and compares fields, often from a case table.
 */
#include <gtest/gtest.h>

#include "EditorRules.h"
#include "QtPrinters.h"

namespace {

// The eleven output controls a player can lock.
std::vector<bool> OutputControls(const TEditorStates& s) {
    // The order matters: the tests compare this vector by position against vectors of eleven
    // flags.
    return {s.MultiLevelFolders,    s.SequenceFileNames,    s.AllInOneFolder, s.ProjectAsTopFolder,
            s.IncludeHiddenFiles,   s.IncludeEmptyDirs,     s.OnlyExts,       s.StripTitleTags,
            s.DestinationSpaceFree, s.DestinationSpaceWarn, s.MaxDriveSize};
}

} // namespace

TEST(EditorRules, ThePlayersEnabledOptionsDecideTheOutputControls) {
    TEditorInputs in;
    // "0" locks all eleven controls, an empty list unlocks all, and a semicolon list of lowercase
    // names unlocks only those.
    in.EnabledOptions = QStringLiteral("0");
    EXPECT_EQ(OutputControls(EditorControlStates(in)), std::vector<bool>(11, false));
    in.EnabledOptions.clear();
    EXPECT_EQ(OutputControls(EditorControlStates(in)), std::vector<bool>(11, true));
    in.EnabledOptions = QStringLiteral("onlyexts;maxdrivesize");
    const TEditorStates s = EditorControlStates(in);
    EXPECT_TRUE(s.OnlyExts);
    EXPECT_TRUE(s.MaxDriveSize);
    EXPECT_FALSE(s.MultiLevelFolders);
    EXPECT_FALSE(s.StripTitleTags);
}

TEST(EditorRules, SequenceNumbersAndProjectAsTopFolderExcludeEachOther) {
    struct TCase {
        const char* Enabled;
        bool Sequence;
        bool TopFolder;
        bool SequenceBox;
        bool TopFolderBox;
        bool RadiosEnabled;
        bool RadiosVisible;
    };
    // Without a lock, a checked sequence box disables the top-folder box and enables the radios. A
    // checked top-folder box disables the sequence box and hides the radios, and both checked
    // disable both boxes. Under "0" both boxes are disabled, and the radios stay visible only
    // while sequence numbering is set.
    const TCase cases[] = {
        {"", false, false, true, true, false, true},   {"", true, false, true, false, true, true},
        {"", false, true, false, true, false, false},  {"", true, true, false, false, false, true},
        {"0", true, false, false, false, false, true}, {"0", false, false, false, false, false, false},
    };
    for (const TCase& c : cases) {
        TEditorInputs in;
        in.EnabledOptions = QString::fromLatin1(c.Enabled);
        in.SequenceFileNames = c.Sequence;
        in.ProjectAsTopFolder = c.TopFolder;
        const TEditorStates s = EditorControlStates(in);
        SCOPED_TRACE(testing::Message() << c.Enabled << " sequence " << c.Sequence << " top " << c.TopFolder);
        EXPECT_EQ(s.SequenceFileNames, c.SequenceBox);
        EXPECT_EQ(s.ProjectAsTopFolder, c.TopFolderBox);
        EXPECT_EQ(s.SequenceRadiosEnabled, c.RadiosEnabled);
        EXPECT_EQ(s.SequenceRadiosVisible, c.RadiosVisible);
    }
}

TEST(EditorRules, CopyControlsFollowPreparationAndFileSystem) {
    struct TCase {
        int Initialize;
        int FileSystem;
        bool FileSystemGroup;
        int LabelLimit;
        bool FatVisible;
        bool FatEnabled;
        bool ExfatVisible;
        bool NtfsVisible;
        bool Overwrite;
    };
    // Going by the cases, the file-system group is enabled only for preparation values 3 and 4,
    // and only 0 and 1 allow overwriting. The label limit is 11 for file systems 1–3 and 32 for 0
    // and 4. FAT sizes show for 0–2 but are enabled only for 1 and 2 inside an enabled group.
    // exFAT (item 3) and NTFS sizes show only when the group is enabled.
    const TCase cases[] = {
        {0, 0, false, 32, true, false, false, false, true},
        {1, 2, false, 11, true, false, false, false, true},
        {2, 4, false, 32, false, false, false, false, false},
        {3, 1, true, 11, true, true, false, false, false},
        {4, 2, true, 11, true, true, false, false, false},
        {3, 3, true, 11, false, false, true, false, false},
        {4, 4, true, 32, false, false, false, true, false},
        {3, 0, true, 32, true, false, false, false, false},
    };
    for (const TCase& c : cases) {
        TEditorInputs in;
        in.InitializeDrive = c.Initialize;
        in.FileSystem = c.FileSystem;
        const TEditorStates s = EditorControlStates(in);
        SCOPED_TRACE(testing::Message() << "initialize " << c.Initialize << " file system " << c.FileSystem);
        EXPECT_EQ(s.FileSystem, c.FileSystemGroup);
        EXPECT_EQ(s.DriveVolumeMaxLength, c.LabelLimit);
        EXPECT_EQ(s.AllocationFATVisible, c.FatVisible);
        EXPECT_EQ(s.AllocationFATEnabled, c.FatEnabled);
        EXPECT_EQ(s.AllocationEXFATVisible, c.ExfatVisible);
        EXPECT_EQ(s.AllocationNTFSVisible, c.NtfsVisible);
        EXPECT_EQ(s.OverwriteFiles, c.Overwrite);
    }
}

TEST(EditorRules, BoxesEnableTheirPickersAndRadios) {
    TEditorInputs in;
    // Four boxes are set; per the expected vector, exactly the track end signal picker, the folder
    // name radios, the not-root option and the drive volume turn on.
    in.TrackEndSignals = true;
    in.SpeakFoldersByName = true;
    in.OnlyExtsNotEmpty = true;
    in.SetDriveVolume = true;
    const TEditorStates s = EditorControlStates(in);
    EXPECT_EQ((std::vector<bool>{s.FolderAnnouncementsPicker, s.FolderEndSignalPicker,
                                 s.TrackAnnouncementsPicker, s.TrackEndSignalPicker, s.ProjectTitleRadios,
                                 s.FolderNameRadios, s.OnlyExtsNotRootVisible, s.DriveVolume}),
              (std::vector<bool>{false, false, false, true, false, true, true, true}));
}

TEST(EditorRules, TheFirstVisibleChosenAllocationSizeIsStored) {
    // A group whose second value is 0, like "No change", counts as unchosen. The result is the
    // text of the first visible group with a choice, or an empty string when there is none.
    const TAllocationGroup hidden4K{false, 4, QStringLiteral("4096")};
    const TAllocationGroup fatNone{true, 0, QStringLiteral("No change")};
    const TAllocationGroup fat32K{true, 7, QStringLiteral("32K")};
    const TAllocationGroup exfat1M{true, 12, QStringLiteral("1M")};
    EXPECT_EQ(StoredAllocationSize(fat32K, exfat1M, hidden4K), QStringLiteral("32K"));
    EXPECT_EQ(StoredAllocationSize(fatNone, exfat1M, hidden4K), QStringLiteral("1M"));
    EXPECT_EQ(StoredAllocationSize(hidden4K, fatNone, hidden4K), QString());
}

TEST(EditorRules, ItemListsAndLookups) {
    // The list for 1 has eleven sizes; the list for 3 ends at 32M and the list for 4 at 2M.
    // ItemIndexOf falls back to index 0 for unknown or empty text.
    EXPECT_EQ(AllocationSizeItems(1).size(), 11);
    EXPECT_EQ(AllocationSizeItems(3).last(), QStringLiteral("32M"));
    EXPECT_EQ(AllocationSizeItems(4).last(), QStringLiteral("2M"));
    EXPECT_EQ(ItemIndexOf(FileSystemItems(), QStringLiteral("exFAT")), 3);
    EXPECT_EQ(ItemIndexOf(FileSystemItems(), QStringLiteral("ext4")), 0);
    EXPECT_EQ(ItemIndexOf(FileSystemItems(), QString()), 0);
}

TEST(EditorRules, TabCaptionsSummariseThePlan) {
    struct TCase {
        TEditorTab Tab;
        TPlanSummary Plan;
        bool Bold;
        const char* Colour;
    };
    // Per the cases, Files turns bold red when the summary's first flag is false. Device turns
    // orange at level 2 and red at 3, but only while that flag holds. Changes is red with the
    // third flag and orange without it, Notes is blue with the fourth flag, and Copy stays plain.
    const TCase cases[] = {
        {etFiles, {false, 0, false, false}, true, "#a00000"},
        {etFiles, {true, 1, false, false}, false, ""},
        {etDevice, {true, 2, false, false}, true, "#b05000"},
        {etDevice, {true, 3, false, false}, true, "#a00000"},
        {etDevice, {false, 3, false, false}, false, ""},
        {etDevice, {true, 1, false, false}, false, ""},
        {etChanges, {true, 1, true, false}, true, "#a00000"},
        {etChanges, {true, 1, false, false}, true, "#b05000"},
        {etNotes, {true, 1, false, true}, true, "#0000a0"},
        {etNotes, {true, 1, false, false}, false, ""},
        {etCopy, {false, 3, true, true}, false, ""},
    };
    for (const TCase& c : cases) {
        const TTabCaptionStyle style = TabCaptionStyle(c.Tab, c.Plan);
        EXPECT_EQ(style.Bold, c.Bold) << "tab " << c.Tab;
        EXPECT_EQ(style.Colour, QString::fromLatin1(c.Colour)) << "tab " << c.Tab;
    }
}
