/*
 * Checks how a plan of source entries is built: name pattern matching, file times in local time,
 * destination order, track and safe-path tests, then whole plans through TPlanTest's Build,
 * checking pattern and folder specs, counts, extension filters, speech texts, empty, hidden,
 * linked and misnamed entries, missing sources, reports, large files, overlap of destination and
 * source, progress, and the debug file list.
 */
#include "PlanFixture.h"

#include <QFile>

#include "EnvironmentGuard.h"
#include "FakeSpeechClips.h"
#include "FileScan.h"
#include "TargetPaths.h"

namespace {

class SourceList : public TPlanTest {};

TEST(NamePattern, MatchesLikeProjectPatterns) {
    const struct {
        const char *name, *pattern;
        bool matches;
    } cases[] = {
        {"a.mp3", "*.mp3", true},
        {"LOUD.MP3", "*.mp3", true},
        {"Song.mp3x", "*.mp3", false},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"Track01", "Track*.*", true},
        {"Track01.mp3", "Track??.mp3", true},
        {"Track1.mp3", "Track??.mp3", false},
        {"aXbYc", "a*b*c", true},
        {"acb", "a*b*c", false},
        {"a;b.mp3", "a;b.*", true},
        {"ab.mp3", "a;b.*", false},
        {"[Live] 1.mp3", "[Live]*", true},
        {"song.mp3", "Song.mp3", false},
        {"Song.mp3", "Song.mp3", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// File times agree with Qt's own local time, odd seconds rounded down, winter and summer.
TEST(FileTimes, LocalTimeWithEvenSeconds) {
    for (const qint64 seconds : {315532801LL, 978307200LL, 1120000001LL, 1700000000LL, 1719835199LL}) {
        QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
        // Odd seconds are rounded down to the even second below.
        local = local.addSecs(-(local.time().second() % 2));
        EXPECT_EQ(DosFileTime(seconds), DateTimeFromQt(local)) << seconds;
    }
}

// The same moment asked again after the zone changed is read in the new zone.
TEST(FileTimes, FollowTheZoneInForce) {
    const qint64 seconds = 1700000000;
    TDateTime inZone[2] = {};
    const char* zones[2] = {"<-07>7", "<+0530>-5:30"};
    for (int i = 0; i < 2; ++i) {
        // Each guard restores TZ at the end of its pass.
        const TEnvironmentGuard zone("TZ", zones[i]);
        ::tzset();
        inZone[i] = DosFileTime(seconds);
    }
    ::tzset();
    // UTC-7 and UTC+5:30 are 12.5 hours apart; the difference in days times 24 gives hours.
    EXPECT_NEAR((inZone[1] - inZone[0]) * 24, 12.5, 1e-6);
}

TEST(TargetOrder, FolderEntriesComeBeforeSubfoldersAndNamesCompareFolded) {
    // Code units above 255 sort after those below, whatever their low byte.
    const QStringList sorted = {"b.mp3",
                                "C.mp3",
                                QStringLiteral("\u00FF.mp3"),
                                QStringLiteral("\u0100.mp3"),
                                "10\\x.mp3",
                                "9\\x.mp3",
                                "Album 2\\x.mp3",
                                "AlbumZ\\x.mp3",
                                "Album\\",
                                "Album\\a.mp3",
                                "album\\B.mp3",
                                "Album\\Sub\\",
                                "Album\\Sub\\a.mp3"};
    // Every pair is checked both ways and against itself, in both CompareTargetPaths and
    // TargetSortKey.
    for (int i = 0; i < sorted.size(); ++i)
        for (int j = 0; j < sorted.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(CompareTargetPaths(sorted[i], sorted[j]), expected)
                << sorted[i].toStdString() << " vs " << sorted[j].toStdString();
            const int byKey = TargetSortKey(sorted[i]).compare(TargetSortKey(sorted[j]));
            EXPECT_EQ(byKey < 0 ? -1 : (byKey > 0 ? 1 : 0), expected)
                << sorted[i].toStdString() << " vs " << sorted[j].toStdString();
        }
    // Paths differing only in letter case compare equal.
    EXPECT_EQ(CompareTargetPaths(u"A\\x.mp3", u"a\\X.MP3"), 0);
}

// Extensions compare as Qt folds letter case, for plain ASCII and other letters alike.
TEST(TargetOrder, TrackNames) {
    const struct {
        const char16_t* name;
        bool track;
    } cases[] = {
        {u"a.mp3", true},       {u"A.MP3", true},      {u"b.Mp4", true},        {u"c.WebM", true},
        {u"c.txt", false},      {u"noext", false},     {u"d.mp3x", false},      {u"h.", false},
        {u"dir.mp3\\e", false}, {u"e.m\u212Av", true}, {u"f.\u00E9mp3", false}, {u"g.mp3mp3mp3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTrackName(QStringView(c.name)), c.track) << QString::fromUtf16(c.name).toStdString();
}

TEST(TargetOrder, SafePaths) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"", true},
        {"a.mp3", true},
        {"A\\B\\c.mp3", true},
        {"A\\", true},
        {"..\\a.mp3", false},
        {"A\\..\\..\\b", false},
        {"A\\.\\b", false},
        {".", false},
        {"\\a.mp3", false},
        {"A\\\\b.mp3", false},
        {"C:a.mp3", false},
        {"C:\\a.mp3", false},
        {"A/../b", false},
        {"A\\b\x01.mp3", false},
        {"a..b.mp3", true},
        {"...", true},
        {"A\\b\x7F.mp3", false},
        {"A\\b\u0085.mp3", false},
        {"\u00C4\\\u00E9.mp3", true},
    };
    // Empty, "." or ".." segments, a leading backslash, a drive, a slash and control characters
    // make a path unsafe; dots inside names and letters beyond ASCII do not.
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeTargetPath(c.path), c.safe) << c.path;
}

// A pattern plans the files of its folder and enters only subfolders whose names match it;
// a folder spec plans the whole tree.
TEST_F(SourceList, PatternsAndFolders) {
    MakeFiles({"M/a.mp3", "M/B.MP3", "M/c.mp3x", "M/notes.txt", "M/Sub/d.mp3", "M/Old.mp3/e.mp3"});
    AddSpec("M/*.mp3", {});
    // Old.mp3 is entered because its name matches, Sub is not; c.mp3x fails the pattern. The files
    // of a folder come before its subfolders.
    EXPECT_EQ(Build(), QStringList({"a.mp3", "B.MP3", "Old.mp3\\e.mp3"}));
    EXPECT_EQ(ExportColumn(1), QStringList({Src("M/a.mp3"), Src("M/B.MP3"), Src("M/Old.mp3/e.mp3")}));

    // Cleared so only the next spec plans.
    FProject->ClearFileSpecList();
    AddSpec("M", "Music");
    EXPECT_EQ(Build(), QStringList({"Music\\a.mp3", "Music\\B.MP3", "Music\\c.mp3x", "Music\\notes.txt",
                                    "Music\\Old.mp3\\e.mp3", "Music\\Sub\\d.mp3"}));
}

// Names are read as UTF-8 whether or not they are plain ASCII.
TEST_F(SourceList, NamesBeyondAscii) {
    MakeFiles({"Caf\u00E9/\u00DCber.mp3", "Caf\u00E9/plain.mp3", "\u6F22\u5B57.MP3"});
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"\u6F22\u5B57.MP3", "Caf\u00E9\\plain.mp3", "Caf\u00E9\\\u00DCber.mp3"}));
    // All three names count as tracks.
    EXPECT_EQ(FProject->FFileSpecList[0]->TrackCount, 3);
}

TEST_F(SourceList, CountsOfThePlanAndOfEachFileSpec) {
    MakeFiles({"a.mp3", "S/c.wav"}, 10);
    MakeFiles({"b.txt"}, 5);
    AddSpec({}, {});
    AddSpec("S/c.wav", "Again\\");
    Build();
    EXPECT_EQ(FProject->FSourceFileCount, 4);
    // The whole tree plans a.mp3, b.txt and S/c.wav; the second spec plans c.wav again: 4 files,
    // 10 + 5 + 10 + 10 = 35 bytes.
    EXPECT_EQ(FProject->FSourceFileSize, 35);
    const TFileSpecRec& all = *FProject->FFileSpecList[0];
    EXPECT_EQ(all.FileCount, 3);
    EXPECT_EQ(all.TrackCount, 2);
    EXPECT_EQ(all.TotalSize, 25);
    EXPECT_EQ(all.DirCount, 2);
    EXPECT_EQ(FProject->FFileSpecList[1]->FileCount, 1);
    // Sorted by destination: a.mp3, b.txt, Again\c.wav from spec 2, then S\c.wav.
    EXPECT_EQ(ExportColumn(0), QStringList({"1", "1", "2", "1"}));
}

TEST_F(SourceList, ExtensionFilterAndItsReport) {
    MakeFiles({"notes.txt", "Sub/notes.txt", "Sub/a.mp3"});
    FProject->FOnlyExts = "mp3";
    FProject->FOnlyExtsNotRoot = true;
    AddSpec({}, {});
    const QString rejected = "Left out " + Src("Sub/notes.txt") + ": file type not accepted";
    // Outside the root only mp3 is accepted, so the root's notes.txt stays and Sub's is left out
    // and reported.
    EXPECT_EQ(Build(), QStringList({"notes.txt", "Sub\\a.mp3"}));
    EXPECT_TRUE(Reported(rejected));

    // "0" reports no left-out types; "TXT" reports txt in any case.
    FProject->FReportExts = "0";
    Build();
    EXPECT_FALSE(Reported(rejected));
    FProject->FReportExts = "TXT";
    Build();
    EXPECT_TRUE(Reported(rejected));

    FProject->FOnlyExtsNotRoot = false;
    EXPECT_EQ(Build(), QStringList({"Sub\\a.mp3"}));
    FProject->FOnlyExts = "0";
    // "0" as the only accepted type plans nothing.
    EXPECT_EQ(Build(), QStringList());
}

TEST_F(SourceList, SpeechTextsAreNeverPlanned) {
    TFakeSpeechClips clips(FDir.File("clips"));
    SetSpeechClips(&clips);
    MakeFiles({"A/Intro.speak", "A/a.mp3"});
    AddSpec({}, {});
    // The speech text is planned under an mp3 name, but no .speak source is listed.
    EXPECT_EQ(Build(), QStringList({"A\\a.mp3", "A\\Intro.mp3"}));
    EXPECT_EQ(ExportColumn(1).filter(".speak"), QStringList());
    SetSpeechClips(nullptr);
}

// A folder counts as empty when nothing of its whole tree was planned.
TEST_F(SourceList, EmptyFoldersArePlannedOrReported) {
    MakeFiles({"A/a.mp3", "E/", "F/only.txt", "G/H/"});
    FProject->FOnlyExts = "mp3";
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"A\\a.mp3"}));
    for (const char* folder : {"E/", "F/", "G/H/", "G/"})
        EXPECT_TRUE(Reported("Nothing to copy in " + Src(folder))) << folder;
    EXPECT_FALSE(Reported("Nothing to copy in " + Src("A/")));

    FProject->FIncludeEmptyDirs = true;
    // Each empty folder is planned as a folder entry; G is not, since H under it is.
    EXPECT_EQ(Build(), QStringList({"A\\a.mp3", "E\\", "F\\", "G\\H\\"}));
    EXPECT_EQ(ExportColumn(1), QStringList({Src("A/a.mp3"), Src("E/"), Src("F/"), Src("G/H/")}));
    // Folder entries count as neither source nor destination files.
    EXPECT_EQ(FProject->FSourceFileCount, 1);
    EXPECT_EQ(FProject->TargetFileCount(), 1);
    EXPECT_TRUE(FProject->FChangeResultList.filter("Nothing to copy").isEmpty());
}

// Folder entries that meet on one path are not planned files and must not lower the file count.
TEST_F(SourceList, EmptyFoldersInTheRootLayoutCountNoDuplicateFiles) {
    MakeFiles({"a.mp3", "E/", "F/"});
    FProject->FIncludeEmptyDirs = true;
    SetLayout({.Levels = 0});
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"a.mp3", "", ""}));
    // Both folders end on an empty path; the second is marked duplicate in column 8, yet neither
    // count changes.
    EXPECT_EQ(ExportColumn(8), QStringList({"0", "0", "1"}));
    EXPECT_EQ(FProject->FDuplicateCount, 0);
    EXPECT_EQ(FProject->TargetFileCount(), 1);
}

TEST_F(SourceList, HiddenEntriesOnlyWhenAsked) {
    MakeFiles({".h.mp3", ".hid/x.mp3", "v.mp3"});
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"v.mp3"}));
    FProject->FIncludeHiddenFiles = true;
    // A hidden folder keeps its contents out as well.
    EXPECT_EQ(Build(), QStringList({".h.mp3", "v.mp3", ".hid\\x.mp3"}));
}

// Links to folders would let a scan run in a circle; links to files are read like files.
TEST_F(SourceList, LinksToFoldersAreNotEntered) {
    MakeFiles({"A/a.mp3"}, 3);
    // A link into its own folder would loop; it is not entered.
    ASSERT_TRUE(QFile::link(Src("A"), Src("A/loop")));
    ASSERT_TRUE(QFile::link(Src("A/a.mp3"), Src("A/link.mp3")));
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"A\\a.mp3", "A\\link.mp3"}));
    // The file link is planned with its target's 3 bytes.
    EXPECT_EQ(ExportColumn(4), QStringList({"3", "3"}));
}

TEST_F(SourceList, NamesWithBackslashesAreRefused) {
    MakeFiles({"A/back\\slash.mp3", "A/x\\y/z.mp3", "A/ok.mp3"});
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"A\\ok.mp3"}));
    // A folder whose name holds a backslash is left out with all its contents.
    for (const char* name : {"A/back\\slash.mp3", "A/x\\y"})
        EXPECT_TRUE(Reported("Left out " + Src(name) +
                             ": a name holding a backslash cannot be placed on a destination"))
            << name;
}

// A typo in a source path must never pass for a source that merely holds nothing: each missing
// folder or file is an error of the plan, planned as nothing (not even as an empty folder).
TEST_F(SourceList, MissingSourcesAreErrorsOfThePlan) {
    MakeFiles({"A/a.mp3", "Empty/"});
    FProject->FIncludeEmptyDirs = true;
    AddSpec("A", "A\\");
    AddSpec("Nope", "N\\");
    AddSpec("A/none.mp3", {});
    AddSpec("Gone/*.mp3", {});
    AddSpec("A/*.wav", {});
    AddSpec("Empty", "E\\");
    EXPECT_FALSE(FProject->UpdateSourceList());
    // A pattern matching nothing in an existing folder and an existing empty folder are no errors;
    // Nope is not planned even as an empty folder.
    EXPECT_EQ(FProject->FSourceErrorList,
              QStringList({"Source not found: " + Src("Nope"), "Source not found: " + Src("A/none.mp3"),
                           "Source not found: " + Src("Gone/*.mp3")}));
    EXPECT_EQ(ExportColumn(3), QStringList({"A\\a.mp3", "E\\"}));

    MakeFiles({"Nope/n.mp3", "A/none.mp3", "Gone/g.mp3"});
    FProject->UpdateSourceList();
    EXPECT_TRUE(FProject->FSourceErrorList.isEmpty());
    EXPECT_EQ(ExportColumn(3).size(), 6);
}

TEST_F(SourceList, RelativeSourcesFollowTheProjectFile) {
    MakeFiles({"A/a.mp3"});
    FProject->AddFileSpec("src/A", "A\\", {});
    FProject->AddFileSpec(Src("missing"), {}, {});
    EXPECT_FALSE(FProject->UpdateSourceList());
    EXPECT_TRUE(ExportColumn(3).isEmpty());
    // Without a project file a relative source is not found and is reported as written.
    EXPECT_TRUE(FProject->FSourceErrorList.contains("Source not found: src/A"));

    // From here src/A resolves against the project file's folder.
    FProject->SetFileName(FDir.File("p.dnxcopy"));
    EXPECT_FALSE(FProject->UpdateSourceList());
    EXPECT_EQ(ExportColumn(3), QStringList({"A\\a.mp3"}));
    EXPECT_EQ(FProject->FSourceErrorList, QStringList({"Source not found: " + Src("missing")}));
}

TEST_F(SourceList, ChangeReportHoldsEachMessageOnce) {
    FProject->ReportMessage("Folder A placed");
    FProject->ReportMessage("folder a PLACED");
    FProject->ReportMessage("Two\r\nlines");
    FProject->ReportDuplicateFileExclusion("Books\\new\\x.mp3");
    // Messages equal but for letter case appear once; CRLF becomes <br>.
    EXPECT_EQ(FProject->FChangeResultList,
              QStringList({"Folder A placed", "Two<br>lines", "Duplicate Books\\new\\x.mp3 not copied"}));
}

TEST_F(SourceList, FilesOver4GB) {
    FProject->AddSourceRec(0, "/a", "a", 4294967295LL, 0, {}, false, false);
    // Exactly 4294967295 bytes is not over; one more is.
    EXPECT_FALSE(FProject->AnyFileOver4GB());
    FProject->AddSourceRec(0, "/b", "b", 4294967296LL, 0, {}, false, false);
    EXPECT_TRUE(FProject->AnyFileOver4GB());
}

TEST_F(SourceList, DestinationOverlappingASource) {
    MakeFiles({"A/B/", "AB/"});
    AddSpec("A", {});
    const struct {
        QString dir;
        bool overlaps;
    } cases[] = {
        {Src("A"), true},
        {Src("A/B"), true},
        {Src(), true},
        {Src("a"), true},
        {Src("A/../A/B"), true},
        {Src("AB"), false},
        {FDir.File("other"), false},
    };
    // Overlap means equal, inside or above a source, also across letter case and ".."; AB only
    // shares a prefix with A.
    for (const auto& c : cases)
        EXPECT_EQ(FProject->AnyDirOverlap(c.dir), c.overlaps) << c.dir.toStdString();
}

TEST_F(SourceList, ProgressEndsAt98AndTheCallerHearsOfIt) {
    MakeFiles({"a.mp3", "b.mp3"});
    AddSpec({}, {});
    int calls = 0;
    FProject->UpdateSourceList([&](TVelmoProject& p) {
        EXPECT_EQ(&p, FProject.get());
        ++calls;
    });
    EXPECT_GE(calls, 1);
    // The callback receives the project itself, and progress stops at 98.
    EXPECT_EQ(FProject->PercentComplete, 98);
}

TEST_F(SourceList, DebugModeWritesTheFileList) {
    const TEnvironmentGuard user("DNXCOPY_USER_DIR", FDir.File("user").toUtf8());
    MakeFiles({"a.mp3"});
    AddSpec({}, {});
    FProject->FProjectTitle = "My: Book";
    Settings().Debug = 1;
    FProject->UpdateSourceList();
    // The colon is dropped from the title in the file name, and the file holds SourceListCsv's
    // text.
    EXPECT_EQ(FDir.Read("user/My Book files.csv"), FProject->SourceListCsv());
}

} // namespace
