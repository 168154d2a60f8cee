/*
 * Tests the project data model without player definitions. It covers how file specs clean and
 * split source and target paths, and how source, folder and file records derive their parts and
 * progress weights. It also checks the defaults a new project takes, allocation and size-on-disk
 * arithmetic, excluding a folder from the plan, editing the spec list, the scan filter, the plan
 * reset and the word-list normaliser.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDir>

#include "SettingsGuard.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"
#include "WordLists.h"

namespace {
TEST(DataModel, TargetSpecIsCleanedAndSplit) {
    const struct {
        const char *source, *target, *targetDir, *targetSpec, *getTargetSpec;
    } cases[] = {
        {"/m/a.mp3", "My Album / Disc 1 .mp3", "My Album", "Disc 1.mp3", "My Album\\Disc 1.mp3"},
        {"/m/*.mp3", "My Album / Disc 1 .mp3", "My Album\\Disc 1.mp3", "", "My Album\\Disc 1.mp3\\"},
        {"/m/a.mp3", "new.mp3", "", "new.mp3", "new.mp3"},
        {"/m/a.mp3", "Album\\", "Album", "", "Album\\"},
        {"/m/a.mp3", "", "", "", ""},
        {"/m/a.mp3", "a/b/c.mp3", "a\\b", "c.mp3", "a\\b\\c.mp3"},
        {"/m/*.*", "C:\\Books\\Tale", "Books\\Tale", "", "Books\\Tale\\"},
        {"/m/*.*", "\\Books", "Books", "", "Books\\"},
        {"/m/*.*", "Vol=1", "Vol 1", "", "Vol 1\\"},
        {"/m/*.*", " a:b?c*d<e>f\"g|h\ti ", "a b c d e f g h i", "", "a b c d e f g h i\\"},
        {"/m/x.mp3", "Disc  1 \\ x . mp3", "Disc 1", "x.mp3", "Disc 1\\x.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const TFileSpecRec spec(c.source, c.target, "");
        EXPECT_EQ(spec.FTargetDir, c.targetDir);
        EXPECT_EQ(spec.FTargetSpec, c.targetSpec);
        EXPECT_EQ(spec.GetTargetSpec(), c.getTargetSpec);
    }
}

TEST(DataModel, SourceSpecSplitsFoldersAndFiles) {
    const TTempDir dir;
    // A path naming an existing folder, with or without a trailing slash, becomes that folder with
    // "*.*", hence the real temporary folder. Other values split at the last "/".
    const struct {
        QString value, sourceDir, sourceSpec, getSourceSpec;
    } cases[] = {
        {dir.Path(), dir.Path(), "*.*", dir.Path() + "/*.*"},
        {dir.Path() + "/", dir.Path(), "*.*", dir.Path() + "/*.*"},
        {"/", "/", "*.*", "/*.*"},
        {"/music/a b/*.mp3", "/music/a b", "*.mp3", "/music/a b/*.mp3"},
        {"/z.mp3", "/", "z.mp3", "/z.mp3"},
        {"song.mp3", "", "song.mp3", "song.mp3"},
        {"Music/Song.MP3", "Music", "Song.MP3", "Music/Song.MP3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const TFileSpecRec spec(c.value, "", "");
        EXPECT_EQ(spec.FSourceDir, c.sourceDir);
        EXPECT_EQ(spec.FSourceSpec, c.sourceSpec);
        EXPECT_EQ(spec.GetSourceSpec(), c.getSourceSpec);
    }
}

TEST(DataModel, SourcePathWithBarIsRefused) {
    // A "|" in the source path throws; AddFileSpec then adds nothing and leaves Modified unset.
    EXPECT_THROW(TFileSpecRec("/music/a|b/*.*", "", ""), EProjectError);
    TVelmoProject project("Bar");
    EXPECT_THROW(project.AddFileSpec("/music/a|b.mp3", "", ""), EProjectError);
    EXPECT_TRUE(project.FFileSpecList.empty());
    EXPECT_FALSE(project.Modified);
}

TEST(DataModel, FullSpecsJoinSubfolders) {
    const TFileSpecRec folder("/music/*.*", "Books", "");
    // Subfolders join the source with "/" and the target with "\". A root target with a subfolder
    // gives just the subfolder, and a renamed file's target comes back as given.
    EXPECT_EQ(folder.FullSourceSpec(""), "/music/*.*");
    EXPECT_EQ(folder.FullSourceSpec("Tale/Part 1"), "/music/Tale/Part 1/*.*");
    EXPECT_EQ(folder.FullTargetSpec(""), "Books\\");
    EXPECT_EQ(folder.FullTargetSpec("Tale/Part 1"), "Books\\Tale\\Part 1\\");

    const TFileSpecRec toRoot("/music/*.*", "", "");
    EXPECT_EQ(toRoot.FullTargetSpec(""), "");
    EXPECT_EQ(toRoot.FullTargetSpec("Tale"), "Tale\\");

    const TFileSpecRec renamed("/music/a.mp3", "x\\b.mp3", "");
    EXPECT_EQ(renamed.FullTargetSpec(""), "x\\b.mp3");
    const TFileSpecRec renamedToRoot("/music/a.mp3", "b.mp3", "");
    EXPECT_EQ(renamedToRoot.FullTargetSpec(""), "b.mp3");
}

TEST(DataModel, ProgressWeights) {
    TSettingsGuard guard;
    Settings().HashMethod = 3;
    TSourceRec rec(0, "/m/a.mp3", "a.mp3", 10 * 1048576, 0, "", false, false);
    // Weights depend on the size, the verify level passed in and the HashMethod setting. 10 MiB
    // weighs 22 to copy and 2 to verify at level 1. 160 MiB weighs 14 at level 3 and 3 at level 2,
    // and 8 at level 3 once HashMethod is 0. A duplicate weighs nothing for either.
    EXPECT_EQ(rec.ProgressForCopy(), 22);
    EXPECT_EQ(rec.ProgressForVerify(1), 2);
    rec.FileSize = 160 * 1048576;
    EXPECT_EQ(rec.ProgressForVerify(3), 14);
    EXPECT_EQ(rec.ProgressForVerify(2), 3);
    Settings().HashMethod = 0;
    EXPECT_EQ(rec.ProgressForVerify(3), 8);
    rec.FileSize = qint64(1) << 40;
    EXPECT_EQ(rec.ProgressForVerify(3), 4 + 2 * (qint64(1) << 40) / 83886080);
    rec.Duplicate = true;
    EXPECT_EQ(rec.ProgressForCopy(), 0);
    EXPECT_EQ(rec.ProgressForVerify(3), 0);
}

TEST(DataModel, SourceRecStartsWithTargetAsDerivePath) {
    const TSourceRec rec(3, "/m/a.mp3", "A\\a.mp3", 5, 2.5, "h", true, true);
    // DerivePath starts equal to the target path, and with these constructor values the record is
    // not omitted.
    EXPECT_EQ(rec.DerivePath, "A\\a.mp3");
    EXPECT_FALSE(rec.Omitted());
}

TEST(DataModel, SourceDirRecPathParts) {
    // For "A\B\C" the rules form adds a trailing "\" and the parent keeps one ("A\B\"). ParentDir
    // drops it and LastDir is "C". The root "" shows as "\" but is "" for rules.
    const struct {
        QString dir, forRules, forDisplay, parent, parentDir, last;
    } cases[] = {
        {"", "", "\\", "", "", ""},
        {"A", "A\\", "A\\", "", "", "A"},
        {"A\\B\\C", "A\\B\\C\\", "A\\B\\C\\", "A\\B\\", "A\\B", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.toStdString());
        const TSourceDirRec rec(c.dir);
        EXPECT_EQ(rec.TargetDirForRules(), c.forRules);
        EXPECT_EQ(rec.TargetDirForDisplay(), c.forDisplay);
        EXPECT_EQ(rec.TargetDirParent(), c.parent);
        EXPECT_EQ(rec.ParentDir(), c.parentDir);
        EXPECT_EQ(rec.LastDir(), c.last);
    }
}

TEST(DataModel, FileRecPath) {
    TFileRec rec("", "", 0, 0, "");
    // SetFilePath keeps the trailing "/" in FileDir, while a directory given without one is joined
    // with "/".
    rec.SetFilePath("/data/sounds/ding.mp3");
    EXPECT_EQ(rec.FileDir, "/data/sounds/");
    EXPECT_EQ(rec.FileName, "ding.mp3");
    EXPECT_EQ(rec.GetFilePath(), "/data/sounds/ding.mp3");
    EXPECT_EQ(TFileRec("/data", "x.mp3", 0, 0, "").GetFilePath(), "/data/x.mp3");
}

TEST(DataModel, NewProjectTakesSettingsAndFixedCopyDefaults) {
    TSettingsGuard guard;
    Settings().LastSourceDir = "/home/op/Audio";
    Settings().LastTargetPlayer = "Velmo";
    Settings().LastTargetStruct = 2;
    const TVelmoProject project("Defaults");
    // The last source folder comes from the settings, and the options asserted below hold for a
    // project that starts unmodified.
    EXPECT_EQ(project.FLastSourceDir, "/home/op/Audio");
    // Without player definitions every code ends at "Custom", which has no structures.
    EXPECT_EQ(project.FTargetPlayer, "Custom");
    EXPECT_EQ(project.FTargetStruct, 0);
    EXPECT_TRUE(project.FProjectUntitled);
    EXPECT_TRUE(project.FTestDestinationDrive);
    EXPECT_TRUE(project.FVerifyDontHalt);
    EXPECT_TRUE(project.FSpeakProjectTitleAtTop);
    EXPECT_TRUE(project.FSpeakAllFoldersByName);
    EXPECT_FALSE(project.Modified);
}

TEST(DataModel, SetTargetPlayerWithoutDefinitionsKeepsOptionsAndClearsRuleSets) {
    TSettingsGuard guard;
    Settings().LastTargetStruct = -1;
    TVelmoProject project("Player");
    project.FMultiLevelFolders = 2;
    project.FSourceRewriteRules = "Books";
    project.FTargetRewriteRules = "Short";
    project.FUSBModels = "Velmo.*";
    project.FOnlyExts = "MP3 wav";
    // An undefined code falls back to "Custom" at structure 0, and the setting records the player
    // but keeps its structure -1. Folder levels survive and "MP3 wav" is normalised to "mp3;wav".
    // Rewrite rule sets and USB models are cleared.
    project.SetTargetPlayer("Other", 3);
    EXPECT_EQ(project.FTargetPlayer, "Custom");
    EXPECT_EQ(project.FTargetStruct, 0);
    EXPECT_EQ(Settings().LastTargetPlayer, "Custom");
    EXPECT_EQ(Settings().LastTargetStruct, -1);
    EXPECT_EQ(project.FMultiLevelFolders, 2);
    EXPECT_EQ(project.FOnlyExts, "mp3;wav");
    EXPECT_EQ(project.FSourceRewriteRules, "");
    EXPECT_EQ(project.FTargetRewriteRules, "");
    EXPECT_EQ(project.FUSBModels, "");
}

TEST(DataModel, TargetAllocationSize) {
    const struct {
        const char* text;
        int bytes;
    } cases[] = {{"16K", 16384}, {"4096", 4096}, {"", 0},    {"2M", 0},
                 {"1M", 0},      {"abc", 0},     {"16k", 0}, {"4194304K", 0}};
    TVelmoProject project("Allocation");
    for (const auto& c : cases) {
        project.FAllocationSize = c.text;
        EXPECT_EQ(project.TargetAllocationSize(), c.bytes) << c.text;
    }
}

TEST(DataModel, SizeOnDiskRoundsEveryEntryUp) {
    TVelmoProject project("Size");
    project.FSourceList.push_back(std::make_unique<TSourceRec>(0, "/a", "a", 1, 0, "", false, false));
    project.FSourceList.push_back(std::make_unique<TSourceRec>(0, "/b", "b", 4097, 0, "", false, false));
    project.FSourceList.back()->Duplicate = true;
    // At 4096 bytes per cluster, 1 byte takes 4096 and 4097 bytes take 8192, 12288 in all with the
    // duplicate included. Cluster 0 sums raw sizes to 4098. The project's "16K" overrides the
    // argument, giving 2 × 16384.
    EXPECT_EQ(project.SizeOnDisk(4096), 12288);
    EXPECT_EQ(project.SizeOnDisk(0), 4098);
    project.FAllocationSize = "16K";
    EXPECT_EQ(project.SizeOnDisk(4096), 32768);
}

TEST(DataModel, ExcludeFilesInDirTakesOnlyThatSubtree) {
    TVelmoProject project("Exclude");
    auto add = [&](const char* path, qint64 size) -> TSourceRec& {
        project.FSourceList.push_back(std::make_unique<TSourceRec>(0, "/s", path, size, 0, "", false, false));
        project.FSourceFileCount++;
        project.FSourceFileSize += size;
        return *project.FSourceList.back();
    };
    TSourceRec& inDir = add("Extra\\a.mp3", 10);
    TSourceRec& deeper = add("Extra\\Sub\\b.mp3", 20);
    TSourceRec& sibling = add("Extras\\a.mp3", 40);
    TSourceRec& otherCase = add("extra\\c.mp3", 80);
    TSourceRec& excepted = add("Extra\\d.mp3", 160);
    excepted.Excepted = true;
    TSourceRec& duplicate = add("Extra\\e.mp3", 320);
    duplicate.Duplicate = true;
    project.FDuplicateCount = 1;
    project.FDuplicateSize = 320;

    // Only target paths that start with "Extra\" exactly, case included, are excluded, at any
    // depth, and excepted and duplicate entries are skipped. That excludes 10 + 20 bytes and
    // leaves 6 - 2 excluded - 1 duplicate = 3 target files of 40 + 80 + 160 bytes.
    project.ExcludeFilesInDir("Extra\\");
    EXPECT_TRUE(inDir.Excluded);
    EXPECT_TRUE(deeper.Excluded);
    EXPECT_FALSE(sibling.Excluded);
    EXPECT_FALSE(otherCase.Excluded);
    EXPECT_FALSE(excepted.Excluded);
    EXPECT_FALSE(duplicate.Excluded);
    EXPECT_EQ(project.FExcludedCount, 2);
    EXPECT_EQ(project.FExcludedSize, 30);
    EXPECT_EQ(project.TargetFileCount(), 3);
    EXPECT_EQ(project.TargetFileSize(), 40 + 80 + 160);

    // Excluding again counts nothing twice.
    project.ExcludeFilesInDir("Extra\\");
    EXPECT_EQ(project.FExcludedCount, 2);
}

TEST(DataModel, FileSpecListEditing) {
    TVelmoProject project("Specs");
    // Deleting an absent spec leaves Modified unset.
    project.DeleteFileSpec("/music/*.*");
    EXPECT_FALSE(project.Modified);

    project.AddFileSpec("/music/Book/*.*", "Book", "First");
    project.AddFileSpec("/music/book/*.*", "Book", "Second");
    EXPECT_TRUE(project.Modified);
    project.Modified = false;

    // Specs differing only in case are distinct. Both are added, an upper-case delete matches
    // neither, and the lower-case delete removes only the second, leaving "First".
    project.DeleteFileSpec("/MUSIC/BOOK/*.*");
    EXPECT_EQ(project.FFileSpecList.size(), 2u);
    EXPECT_FALSE(project.Modified);

    project.DeleteFileSpec("/music/book/*.*");
    ASSERT_EQ(project.FFileSpecList.size(), 1u);
    EXPECT_EQ(project.FFileSpecList[0]->Description, "First");
    EXPECT_TRUE(project.Modified);

    project.Modified = false;
    // Clearing the list does not mark the project modified.
    project.ClearFileSpecList();
    EXPECT_TRUE(project.FFileSpecList.empty());
    EXPECT_FALSE(project.Modified);
}

TEST(DataModel, SourceItemOutsideListThrows) {
    TVelmoProject project("Items");
    project.FSourceList.push_back(std::make_unique<TSourceRec>(0, "/a", "a", 1, 0, "", false, false));
    project.FSourceDirList.push_back(std::make_unique<TSourceDirRec>(""));
    EXPECT_EQ(project.SourceItem(0).TargetPath, "a");
    EXPECT_EQ(project.SourceDirItem(0).TargetDir, "");
    // An index outside either list throws std::out_of_range instead of returning a record.
    EXPECT_THROW(project.SourceItem(1), std::out_of_range);
    EXPECT_THROW(project.SourceItem(-1), std::out_of_range);
    EXPECT_THROW(project.SourceDirItem(1), std::out_of_range);
}

TEST(DataModel, ScanSkipsSpecialFilesAndHidesDotNames) {
    const TTempDir dir;
    dir.Write("song.mp3", "x");
    dir.Write(".hidden.mp3", "x");
    QDir().mkdir(dir.File("Album"));
    QDir().mkdir(dir.File(".cache"));
    // A named pipe is a special file the scan filter must skip. Dot names stay hidden until
    // FIncludeHiddenFiles is set, and then both the dot file and the dot folder appear.
    ASSERT_EQ(mkfifo(dir.File("pipe").toLocal8Bit().constData(), 0600), 0);

    TVelmoProject project("Attr");
    const QDir listing(dir.Path());
    EXPECT_EQ(listing.entryList(project.SourceFileAttr(), QDir::Name), QStringList({"Album", "song.mp3"}));
    project.FIncludeHiddenFiles = true;
    EXPECT_EQ(listing.entryList(project.SourceFileAttr(), QDir::Name),
              QStringList({".cache", ".hidden.mp3", "Album", "song.mp3"}));
}

TEST(DataModel, RebuildStartsFromAnEmptyPlan) {
    TSettingsGuard guard;
    Settings().HashMethod = 2;
    TVelmoProject project("Rebuild");
    project.FSourceList.push_back(std::make_unique<TSourceRec>(0, "/a", "a", 1, 0, "", false, false));
    project.FSourceFileCount = 1;
    project.FExcludedCount = 1;
    project.FChangeResultList << "old";
    project.FTrackAnnouncementIndex = 4;
    // With no file specs the rebuild leaves an empty plan. Sources, counters, change results and
    // the track announcement index are reset, and the hash method is taken from the settings.
    project.UpdateSourceList();
    EXPECT_EQ(project.FHashMethod, 2);
    EXPECT_TRUE(project.FSourceList.empty());
    EXPECT_EQ(project.FSourceFileCount, 0);
    EXPECT_EQ(project.FExcludedCount, 0);
    EXPECT_TRUE(project.FChangeResultList.isEmpty());
    EXPECT_EQ(project.FTrackAnnouncementIndex, 0);
}

TEST(DataModel, NormalizeWordList) {
    // ";", ",", "|" and spaces split items, which lose a leading dot, are lower-cased and are
    // joined with ";". Empty items vanish, so a string of separators gives "", while "0" stays.
    const struct {
        const char *text, *normal;
    } cases[] = {{" .MP3;;WAV , ogg", "mp3;wav;ogg"},
                 {".MP3, .Wav | ogg", "mp3;wav;ogg"},
                 {"mp3;wav", "mp3;wav"},
                 {"", ""},
                 {" . , ; | ", ""},
                 {"0", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeWordList(c.text), c.normal) << c.text;
}
} // namespace
