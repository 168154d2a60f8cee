/*
 * Checks how a plan turns source folders into target paths under the layout options: the number of
 * folder levels, sequence numbers in three or six digits, numbers before names, the project title
 * as top folder and all-in-one merging. Each table case writes its files, sets one layout, adds
 * one spec over the whole source, and then compares the derived paths, in plan order, and the
 * reported change messages. The fixed tests read the plan's records after Build: duplicate and
 * excluded flags and sizes, folder records with their counts and level numbers, track numbers that
 * wrap at 1000, and lookups by target path.
 */
#include "PlanFixture.h"

namespace {

// One folder spec of the whole source tree, laid out with the given options.
struct TLayoutCase {
    // Shown as the case's name by PrintTo and as the scoped trace of its test.
    const char* Name;
    TLayout Layout;
    // Paths relative to the source root, written by MakeFiles before the layout is set.
    QStringList Files;
    // Expected Build result in plan order, with backslash separators; this order need not follow
    // Files, as in the case where "A B/y.mp3" comes before "A/B/x.mp3".
    QStringList Derived;
    // Each message only has to appear among the reported changes; messages not listed here are not
    // checked.
    QStringList Messages;
    // When set, the project takes this file name, and its base name becomes the top folder:
    // "Stories.dnxcopy" gives "Stories".
    QString ProjectFile = {};
};

// In the nine-digit case, x.mp3 gets 001 for S, 001 for A and 001 as the first track, giving
// 001001001; B is the second folder in S, so its tracks run 001002001 upward. A six-digit prefix
// such as 004711_ is replaced, while a three-digit one such as 004_ is kept behind the new number.
const TLayoutCase LayoutCases[] = {
    {"no folders: all in the root, names numbered across folders",
     {.Levels = 0, .Sequence = true, .Before = true},
     {"r.mp3", "A/x.mp3", "A/y.mp3", "B/z.mp3"},
     {"001_r.mp3", "002_x.mp3", "003_y.mp3", "004_z.mp3"},
     {"Files of folder A\\ placed in the root folder", "Files of folder B\\ placed in the root folder"}},
    {"one level: a subfolder is flattened and numbered as a new top folder",
     {.Levels = 1, .Sequence = true, .Before = true},
     {"A/a.mp3", "A/B/b.mp3"},
     {"001_A\\001_a.mp3", "002_A B\\001_b.mp3"},
     {"Folder A\\B\\ flattened to A B\\"}},
    {"one level flattens every deeper folder into one name",
     {.Levels = 1},
     {"Artist/Album/CD 1/t.mp3"},
     {"Artist Album CD 1\\t.mp3"},
     {"Folder Artist\\Album\\CD 1\\ flattened to Artist Album CD 1\\"}},
    {"two levels keep the first two folders",
     {.Levels = 2},
     {"Artist/Album/CD 1/t.mp3"},
     {"Artist\\Album CD 1\\t.mp3"},
     {}},
    {"project file name as top folder",
     {.Levels = 1, .ProjectAsTop = true},
     {"Tale/t.mp3"},
     {"Stories Tale\\t.mp3"},
     {"Folder Tale\\ placed in top folder Stories"},
     "Stories.dnxcopy"},
    {"numbered folders sort as text: 10 and 11 before 9",
     {.Levels = 2, .Sequence = true, .Before = true},
     {"9/a.mp3", "10/a.mp3", "11/a.mp3"},
     {"001_10\\001_a.mp3", "002_11\\001_a.mp3", "003_9\\001_a.mp3"},
     {}},
    {"three-digit numbers before names",
     {.Levels = 1, .Sequence = true, .Before = true},
     {"Album/Intro.mp3", "Album/Song.mp3"},
     {"001_Album\\001_Intro.mp3", "001_Album\\002_Song.mp3"},
     {"Folders renamed with sequence numbers: 1, such as \"Album\" &#x2794 \"001_Album\"",
      "Files renamed with sequence numbers: 2, such as \"Intro.mp3\" &#x2794 \"001_Intro.mp3\""}},
    {"six-digit numbers before names",
     {.Levels = 1, .Sequence = true, .SixDigit = true, .Before = true},
     {"Album/Intro.mp3", "Album/Song.mp3"},
     {"001000_Album\\001001_Intro.mp3", "001000_Album\\001002_Song.mp3"},
     {}},
    {"three-digit numbers only",
     {.Levels = 1, .Sequence = true},
     {"Album/Intro.mp3", "Album/Song.mp3"},
     {"001\\001.mp3", "001\\002.mp3"},
     {}},
    {"six-digit numbers only",
     {.Levels = 1, .Sequence = true, .SixDigit = true},
     {"Album/Intro.mp3", "Album/Song.mp3"},
     {"001000\\001001.mp3", "001000\\001002.mp3"},
     {}},
    {"two levels in six-digit mode give nine-digit track numbers",
     {.Levels = 2, .Sequence = true, .SixDigit = true},
     {"S/A/x.mp3", "S/B/1.mp3", "S/B/2.mp3", "S/B/3.mp3"},
     {"001000\\001000\\001001001.mp3", "001000\\002000\\001002001.mp3", "001000\\002000\\001002002.mp3",
      "001000\\002000\\001002003.mp3"},
     {}},
    {"a six-digit prefix is replaced, a three-digit one stays behind the new number",
     {.Levels = 1, .Sequence = true, .Before = true},
     {"F/004711_Song.mp3", "F/004_Song.mp3"},
     {"001_F\\001_Song.mp3", "001_F\\002_004_Song.mp3"},
     {}},
    {"audio books are tracks: numbered in play order with the other tracks",
     {.Levels = 1, .Sequence = true, .Before = true},
     {"B/01 Opening.m4b", "B/02 Middle.mp3", "B/03 End.m4b"},
     {"001_B\\001_01 Opening.m4b", "001_B\\002_02 Middle.mp3", "001_B\\003_03 End.m4b"},
     {}},
    {"other files keep their names and do not advance the count",
     {.Levels = 1, .Sequence = true, .Before = true},
     {"F/a.mp3", "F/b.txt", "F/c.mp3"},
     {"001_F\\001_a.mp3", "001_F\\b.txt", "001_F\\002_c.mp3"},
     {}},
    {"all in one folder: merged into the first folder as laid out",
     {.Levels = 1, .Sequence = true, .Before = true, .AllInOne = true},
     {"A/B/x.mp3", "C/y.mp3"},
     {"001_A B\\001_x.mp3", "001_A B\\002_y.mp3"},
     {"Folder A\\B\\ flattened to A B\\", "Folder C\\ merged into A B\\"}},
    {"all in one folder below the top folder: merged into the first folder there",
     {.Levels = 2, .AllInOne = true, .ProjectAsTop = true},
     {"A/x.mp3", "C/y.mp3"},
     {"Stories\\A\\x.mp3", "Stories\\A\\y.mp3"},
     {"Folder A\\ placed in top folder Stories", "Folder C\\ merged into Stories\\A\\"},
     "Stories.dnxcopy"},
    {"two source folders flattened onto one target folder",
     {.Levels = 1, .Sequence = true, .Before = true},
     {"A/B/x.mp3", "A B/y.mp3"},
     {"001_A B\\001_y.mp3", "001_A B\\001_x.mp3"},
     {}},
    {"any depth keeps every folder",
     {.Levels = 4, .Sequence = true, .Before = true},
     {"A/B/C/D/x.mp3"},
     {"001_A\\001_B\\001_C\\D\\001_x.mp3"},
     {}},
};

// Found by argument-dependent lookup, so gtest prints the case's name in failures and test
// listings instead of the struct's raw bytes.
void PrintTo(const TLayoutCase& c, std::ostream* os) {
    *os << c.Name;
}

// Each instance runs with one row of LayoutCases as its parameter.
class TargetLayout : public TPlanTest, public ::testing::WithParamInterface<TLayoutCase> {};

// Runs one table row through a full build; a failed message check prints the whole change list, so
// the text that was actually reported can be seen beside the expected one.
TEST_P(TargetLayout, ExportedPathsFollowTheLayoutOptions) {
    const TLayoutCase& c = GetParam();
    SCOPED_TRACE(c.Name);
    MakeFiles(c.Files);
    SetLayout(c.Layout);
    // The other cases keep the fixture's project file name, so their paths get no top folder from
    // a title.
    if (!c.ProjectFile.isEmpty())
        FProject->SetFileName(FDir.File(c.ProjectFile));
    AddSpec({}, {});
    EXPECT_EQ(Build(), c.Derived);
    for (const QString& message : c.Messages)
        EXPECT_TRUE(Reported(message))
            << message.toStdString() << "\n in " << FProject->FChangeResultList.join('\n').toStdString();
}

// Creates one test for each element of LayoutCases.
INSTANTIATE_TEST_SUITE_P(Cases, TargetLayout, ::testing::ValuesIn(LayoutCases));

class Layout : public TPlanTest {};

// The second file with a final path is dropped from the copy, the counts and its folder.
TEST_F(Layout, LaterEntryWithTheSameFinalPathIsTheDuplicate) {
    // A's file has 10 bytes and B's files 7 each. B/S.MP3 maps to X\S.MP3, which matches A's
    // X\s.mp3 when case is ignored, so it is the later entry and becomes the duplicate.
    MakeFiles({"A/s.mp3"}, 10);
    MakeFiles({"B/S.MP3", "B/t.mp3"}, 7);
    AddSpec("A", "X");
    AddSpec("B", "X");
    EXPECT_EQ(Build(), QStringList({"X\\s.mp3", "X\\S.MP3", "X\\t.mp3"}));
    // Column 8 is the duplicate flag. The duplicate stays in the derived list but not in the
    // targets: 2 files of 10 + 7 = 17 bytes.
    EXPECT_EQ(ExportColumn(8), QStringList({"0", "1", "0"}));
    EXPECT_EQ(FProject->FDuplicateCount, 1);
    EXPECT_EQ(FProject->FDuplicateSize, 7);
    EXPECT_EQ(FProject->TargetFileCount(), 2);
    EXPECT_EQ(FProject->TargetFileSize(), 17);
    EXPECT_TRUE(Reported("Duplicate X\\S.MP3 not copied"));
    // The merged folder X counts only s.mp3 and t.mp3; the 7 duplicate bytes are left out of its
    // size.
    const int x = FProject->FindSourceDir("X\\");
    ASSERT_GE(x, 0);
    EXPECT_EQ(FProject->SourceDirItem(x).FileCount, 2);
    EXPECT_EQ(FProject->SourceDirItem(x).TrackCount, 2);
    EXPECT_EQ(FProject->SourceDirItem(x).FileSize, 17);
}

// With four levels and numbers only, each folder name becomes its number, and each record's
// TargetDir gives its path below its parent's.
TEST_F(Layout, PlannedFoldersFollowTheirParentsWithCounts) {
    MakeFiles({"r.mp3", "A/a.mp3", "A/B/b.txt", "A/B/C/c.mp3", "D/d.mp3"});
    SetLayout({.Levels = 4, .Sequence = true});
    AddSpec({}, {});
    Build();
    QStringList dirs;
    for (int i = 0; i < int(FProject->FSourceDirList.size()); ++i)
        dirs << FProject->SourceDirItem(i).TargetDir;
    EXPECT_EQ(dirs, QStringList({"", "001", "001\\002", "001\\002\\002", "002"}));
    // Five records but four folders, because the root record "" is not counted.
    EXPECT_EQ(FProject->FTargetDirCount, 4);
    const TSourceDirRec& root = FProject->SourceDirItem(0);
    // The root holds the folders A and D and the file r.mp3.
    EXPECT_EQ(root.DirCount, 2);
    EXPECT_EQ(root.FileCount, 1);
    const TSourceDirRec& ab = FProject->SourceDirItem(FProject->FindSourceDir("001\\002"));
    EXPECT_EQ(ab.DirCount, 1);
    EXPECT_EQ(ab.FileCount, 1);
    // b.txt is a file but not a track, so A\B has one file and no tracks.
    EXPECT_EQ(ab.TrackCount, 0);
    EXPECT_EQ(ab.Dir1Id, 1);
    EXPECT_EQ(ab.Dir2Id, 2);
    // A trailing backslash is ignored in the lookup, and an unknown path gives -1.
    EXPECT_EQ(FProject->FindSourceDir("001\\002\\"), FProject->FindSourceDir("001\\002"));
    EXPECT_EQ(FProject->FindSourceDir("001\\Missing"), -1);
}

// Build is run twice on the same spec: first with no source files, then with two root files.
TEST_F(Layout, EmptyPlanHasNoFoldersAndRootFilesOnlyTheRoot) {
    AddSpec("*.mp3", {});
    Build();
    EXPECT_TRUE(FProject->FSourceDirList.empty());
    // No folder, not minus one: the totals of an empty plan say "0 files in 0 folders".
    EXPECT_EQ(FProject->FTargetDirCount, 0);

    // Files only in the root give a single record for the root, and still zero counted folders.
    MakeFiles({"a.mp3", "b.mp3"});
    Build();
    ASSERT_EQ(FProject->FSourceDirList.size(), 1u);
    EXPECT_EQ(FProject->SourceDirItem(0).TargetDir, "");
    EXPECT_EQ(FProject->SourceDirItem(0).FileCount, 2);
    EXPECT_EQ(FProject->FTargetDirCount, 0);
}

TEST_F(Layout, ThousandthTrackOfAFolderWrapsToZero) {
    QStringList names;
    // The four-digit padding makes the text order t0001 to t1000 match the numeric order.
    for (int i = 1; i <= 1000; ++i)
        names << QStringLiteral("F/t%1.mp3").arg(i, 4, 10, QChar(u'0'));
    MakeFiles(names);
    SetLayout({.Levels = 1, .Sequence = true});
    AddSpec({}, {});
    const QStringList derived = Build();
    ASSERT_EQ(derived.size(), 1000);
    // The number field has three digits, so track 999 is 999 and track 1000 becomes 000, with
    // NameId 0.
    EXPECT_EQ(derived[998], "001\\999.mp3");
    EXPECT_EQ(derived[999], "001\\000.mp3");
    EXPECT_EQ(FProject->SourceItem(999).NameId, 0);
}

// The items are a.mp3, b.txt and c.mp3 in that order. b.txt takes the number 1 that a.mp3 holds,
// and c.mp3 takes 2. F is the first top folder (Dir1Id 1), and one level leaves no second level
// number (-1).
TEST_F(Layout, NonTracksTakeTheCurrentNumberWithoutAdvancingIt) {
    MakeFiles({"F/a.mp3", "F/b.txt", "F/c.mp3"});
    SetLayout({.Levels = 1, .Sequence = true, .Before = true});
    AddSpec({}, {});
    Build();
    EXPECT_EQ(FProject->SourceItem(1).NameId, 1);
    EXPECT_EQ(FProject->SourceItem(2).NameId, 2);
    EXPECT_EQ(FProject->SourceItem(2).Dir1Id, 1);
    EXPECT_EQ(FProject->SourceItem(2).Dir2Id, -1);
}

// An entry meant for a fixed place keeps it, yet still meets the duplicate test and the folders.
TEST_F(Layout, ExactTargetKeepsItsPath) {
    SetLayout({.Levels = 1, .Sequence = true, .Before = true});
    // With the last two flags false the given target is still laid out, becoming
    // 001_Album\001_a.mp3; with them true the target is kept exactly as given.
    FProject->AddSourcePath(-1, Src("a.mp3"), "Album\\a.mp3", 3, 0, {}, false, false);
    FProject->AddSourcePath(-1, Src("lib.ini"), "SYSTEM\\LIB\\lib.ini", 5, 0, {}, true, true);
    // This target differs from lib.ini's only in case, so this later entry is marked as the
    // duplicate.
    FProject->AddSourcePath(-1, Src("copy.ini"), "system\\lib\\LIB.INI", 5, 0, {}, true, true);
    // Recomputes the targets of the entries added by hand, without scanning any source.
    FProject->UpdateTargetList();
    EXPECT_EQ(ExportColumn(3),
              QStringList({"001_Album\\001_a.mp3", "SYSTEM\\LIB\\lib.ini", "system\\lib\\LIB.INI"}));
    EXPECT_TRUE(FProject->SourceItem(2).Duplicate);
    EXPECT_GE(FProject->FindSourceDir("SYSTEM\\LIB"), 0);
}

// TargetExists(path, index) searches only the entries before index and ignores case. Index 0
// searches nothing, index 1 searches only a.mp3, and 99, past the end, searches all entries.
TEST_F(Layout, TargetExistsLooksOnlyBelowTheIndex) {
    MakeFiles({"a.mp3", "b.mp3"});
    AddSpec({}, "X");
    Build();
    EXPECT_FALSE(FProject->TargetExists("x\\A.MP3", 0));
    EXPECT_TRUE(FProject->TargetExists("x\\A.MP3", 1));
    EXPECT_FALSE(FProject->TargetExists("X\\b.mp3", 1));
    EXPECT_TRUE(FProject->TargetExists("X\\b.mp3", 99));
    EXPECT_FALSE(FProject->TargetExists("X\\c.mp3", 99));
}

// Paths that would leave the destination root are never written, wherever they come from.
TEST_F(Layout, PathsLeavingTheDestinationAreExcluded) {
    MakeFiles({"a.mp3", "b.mp3"}, 4);
    AddSpec("a.mp3", "..\\..\\etc\\a.mp3");
    AddSpec("b.mp3", "Safe\\");
    EXPECT_EQ(Build(), QStringList({"..\\..\\etc\\a.mp3", "Safe\\b.mp3"}));
    EXPECT_EQ(ExportColumn(10), QStringList({"1", "0"}));
    EXPECT_EQ(FProject->FExcludedCount, 1);
    EXPECT_EQ(FProject->FExcludedSize, 4);
    EXPECT_EQ(FProject->TargetFileCount(), 1);
    EXPECT_TRUE(Reported("Left out ..\\..\\etc\\a.mp3: the path would lead out of the destination"));
}

// Build runs again after each title change, so the top folder follows the current title. The
// titles "." and ".." become "_" and are not excluded; in "Tales: Part 1/2" the colon is dropped
// and the slash becomes a space.
TEST_F(Layout, DotTitlesBecomeAnUnderscoreFolder) {
    MakeFiles({"T/a.mp3"});
    SetLayout({.Levels = 4, .ProjectAsTop = true});
    AddSpec({}, {});
    for (const char* title : {".", ".."}) {
        FProject->FProjectTitle = title;
        EXPECT_EQ(Build(), QStringList({"_\\T\\a.mp3"})) << title;
        EXPECT_EQ(ExportColumn(10), QStringList({"0"}));
    }
    FProject->FProjectTitle = "Tales: Part 1/2";
    EXPECT_EQ(Build(), QStringList({"Tales Part 1 2\\T\\a.mp3"}));
}

} // namespace
