/*
 * Tests how a plan gets injected items (announcements, end signals, spoken clips and the project
 * title) and auto-copy files, by building plans over a source tree and checking the final paths
 * and what each entry is made from. The Injection fixture installs fake clips whose files hold the
 * text they speak, so MadeFrom can map a planned path back to its spoken text or copied file name.
 * The AutoCopy fixture installs player values with test-set keys. Both install their fake after
 * the base SetUp and remove it before the base TearDown.
 */
#include "PlanFixture.h"

#include <QFile>

#include "AnyPlayerValues.h"
#include "FakeSpeechClips.h"
#include "FileScan.h"
#include "ProjectPaths.h"
#include "TargetPaths.h"

namespace {

// Each case steps the last letter or digit down, borrowing leftward on a wrap while keeping case
// and the characters after it: "000" gives "999", "b0-" gives "a9-" (0 wraps to 9, b borrows to
// a), "Aa" gives "Zz". A name with no letter or digit, "$" or empty, comes back unchanged.
TEST(DecName, StepsTheLastLetterOrDigitDown) {
    const struct {
        const char* Name;
        const char* Before;
    } cases[] = {
        {"03 Chapter", "03 Chapteq"},
        {"Track 10", "Track 09"},
        {"Side 2.", "Side 1."},
        {"000", "999"},
        {"Aa", "Zz"},
        {"b0-", "a9-"},
        {"Song.new", "Song.nev"},
        {"$", "$"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecName(c.Name), QString(c.Before)) << c.Name;
}

// A plan with announcements, signals and clips over a source tree; the fake clips hold the text
// they speak.
class Injection : public TPlanTest {
protected:
    std::unique_ptr<TFakeSpeechClips> FClips;

    void SetUp() override {
        TPlanTest::SetUp();
        // TempDir() ends in '/', so MadeFrom can tell clips from copied files by that prefix
        // alone.
        FClips = std::make_unique<TFakeSpeechClips>(FDir.File(QStringLiteral("clips")));
        SetSpeechClips(FClips.get());
        FProject->FProjectTitle = QStringLiteral("Tales");
    }
    void TearDown() override {
        // The global must be cleared before the fake it points at is destroyed with the fixture.
        SetSpeechClips(nullptr);
        TPlanTest::TearDown();
    }

    // Announcement or signal files below "sounds".
    QString Sounds(const QStringList& names) const {
        // Each file holds its own name as content; callers pass the first path to HostDirOf to get
        // the folder as an announcements directory.
        for (const QString& name : names)
            FDir.Write(QStringLiteral("sounds/") + name, name.toUtf8());
        return FDir.File(QStringLiteral("sounds/") + names.first());
    }
    // What the planned entry with this final path is made from: the text a clip speaks, else the
    // name of the file copied.
    QString MadeFrom(const QString& derivePath) const {
        const QStringList derived = ExportColumn(3);
        // Column 3 holds final paths and column 1 their sources, matched by row; an absent path
        // gives index -1, so value() returns an empty source.
        const QString source = ExportColumn(1).value(derived.indexOf(derivePath));
        // Copied files are identified by name only, since Sounds writes the name as content
        // anyway.
        if (!source.startsWith(FClips->TempDir()))
            return HostNameOf(source);
        QFile clip(source);
        // A clip that could not be read, such as one the fake never wrote, yields an empty string.
        return clip.open(QIODevice::ReadOnly) ? QString::fromUtf8(clip.readAll()) : QString();
    }
};

TEST_F(Injection, EveryItemPlaysAtItsMoment) {
    MakeFiles({"Series/Book 1/01 Start.mp3", "Series/Book 1/02 End.mp3", "Series/Book 2/Track 10.mp3"});
    FDir.Write("src/Series/Book 1/$.speak", "The first book");
    FDir.Write("src/Series/Book 1/01 Start.speak", "Chapter one");
    FProject->FFolderAnnouncementsDir = HostDirOf(Sounds({"folder/A.mp3", "folder/B.mp3"}));
    FProject->FTrackAnnouncementsDir = HostDirOf(Sounds({"track/T.mp3"}));
    FProject->FFolderEndSignalFile = Sounds({"fend.mp3"});
    FProject->FTrackEndSignalFile = Sounds({"tend.mp3"});
    TVelmoProject& p = *FProject;
    p.FFolderAnnouncements = p.FFolderEndSignals = p.FTrackAnnouncements = p.FTrackEndSignals = true;
    p.FSpeakProjectTitle = p.FSpeakProjectTitleAtTop = true;
    p.FSpeakFoldersByName = p.FSpeakAllFoldersByName = p.FSpeakFoldersFromText = true;
    p.FSpeakTracksByName = p.FSpeakTracksFromText = true;
    p.FVoiceName = QStringLiteral("Anna");
    AddSpec({}, {});

    // Injected items sort around their track: "01 Start" takes announcement, name and text clips
    // under its DecName "01 Stars" (~a, ~n, ~t), and its end signal as "01 Start.zz~". Folder
    // items start with '!' and the folder end signal starts with "zz~". Book 2 has no "$.speak",
    // so it gets no ~t item.
    EXPECT_EQ(Build(), QStringList({
                           "Series\\!!title.mp3",
                           "Series\\!Series~n.mp3",
                           "Series\\!Series~t.mp3",
                           "Series\\Book 1\\!Book 1~a.mp3",
                           "Series\\Book 1\\!Book 1~n.mp3",
                           "Series\\Book 1\\!Book 1~t.mp3",
                           "Series\\Book 1\\01 Stars~a.mp3",
                           "Series\\Book 1\\01 Stars~n.mp3",
                           "Series\\Book 1\\01 Stars~t.mp3",
                           "Series\\Book 1\\01 Start.mp3",
                           "Series\\Book 1\\01 Start.zz~.mp3",
                           "Series\\Book 1\\02 Enc~a.mp3",
                           "Series\\Book 1\\02 Enc~n.mp3",
                           "Series\\Book 1\\02 End.mp3",
                           "Series\\Book 1\\02 End.zz~.mp3",
                           "Series\\Book 1\\zz~fend.mp3",
                           "Series\\Book 2\\!Book 2~a.mp3",
                           "Series\\Book 2\\!Book 2~n.mp3",
                           "Series\\Book 2\\Track 09~a.mp3",
                           "Series\\Book 2\\Track 09~n.mp3",
                           "Series\\Book 2\\Track 10.mp3",
                           "Series\\Book 2\\Track 10.zz~.mp3",
                           "Series\\Book 2\\zz~fend.mp3",
                       }));
    const struct {
        const char* Path;
        const char* From;
    } sources[] = {
        {"Series\\!!title.mp3", "Tales"},
        {"Series\\!Series~n.mp3", "Series"},
        {"Series\\!Series~t.mp3", "The first book"},
        {"Series\\Book 1\\!Book 1~a.mp3", "A.mp3"},
        {"Series\\Book 1\\01 Stars~n.mp3", "01 Start"},
        {"Series\\Book 1\\01 Stars~t.mp3", "Chapter one"},
        {"Series\\Book 1\\01 Start.mp3", "01 Start.mp3"},
        {"Series\\Book 1\\02 Enc~a.mp3", "T.mp3"},
        {"Series\\Book 2\\!Book 2~a.mp3", "B.mp3"},
        {"Series\\Book 2\\Track 09~n.mp3", "Track 10"},
        {"Series\\Book 2\\zz~fend.mp3", "fend.mp3"},
    };
    // Book 1 takes A.mp3 and Book 2 takes B.mp3, while the one-entry track list gives T.mp3 to
    // every track.
    for (const auto& s : sources)
        EXPECT_EQ(MadeFrom(s.Path), QString(s.From)) << s.Path;
    EXPECT_EQ(FClips->FVoice, "Anna");
    // Every clip asked for was an mp3, since the speech file type is left unset.
    EXPECT_EQ(FClips->FKinds, QStringList(FClips->FKinds.size(), "mp3"));
    // Matches the 23 planned entries above.
    EXPECT_EQ(p.FSourceFileCount, 23);
    // The report names the signal by its own file name, not by its planned "zz~" name.
    EXPECT_TRUE(Reported("Added Series\\Book 1\\fend.mp3"));
    EXPECT_TRUE(Reported("Added Series\\Book 1\\!Book 1~t.mp3, spoken from " + Src("Series/Book 1/$.speak")));
    EXPECT_TRUE(Reported("Added Series\\Book 2\\!Book 2~n.mp3"));
}

// Names that sort away from their track (a wrapping DecName, a track whose name extends
// another's) still give every track exactly its own items, and no injected entry is taken for a
// track.
TEST_F(Injection, ItemsSortingAwayFromTheirTrackAreNotWalked) {
    MakeFiles({"S/000.mp3", "S/001.mp3", "S/Song.mp3", "S/Song.new.mp3"});
    FProject->FTrackEndSignalFile = Sounds({"end.mp3"});
    FProject->FTrackEndSignals = true;
    FProject->FSpeakTracksByName = true;
    AddSpec({}, {});
    // DecName("000") wraps to "999", so 000's name clip sorts after 001, and 001's clip "000~n"
    // lands between 000's items. "Song.nev~n" sits between "Song.mp3" and "Song.new.mp3", while
    // Song's end signal sorts last.
    EXPECT_EQ(Build(),
              QStringList({"S\\000.mp3", "S\\000.zz~.mp3", "S\\000~n.mp3", "S\\001.mp3", "S\\001.zz~.mp3",
                           "S\\999~n.mp3", "S\\Sonf~n.mp3", "S\\Song.mp3", "S\\Song.nev~n.mp3",
                           "S\\Song.new.mp3", "S\\Song.new.zz~.mp3", "S\\Song.zz~.mp3"}));
    EXPECT_EQ(MadeFrom("S\\999~n.mp3"), "000");
    EXPECT_EQ(MadeFrom("S\\000~n.mp3"), "001");
    EXPECT_EQ(MadeFrom("S\\Song.nev~n.mp3"), "Song.new");
}

// Outside the walk the operations report through Index whether the entry went before the one it
// points at.
TEST_F(Injection, IndexMovesOnlyForEntriesPlacedAtOrBeforeIt) {
    MakeFiles({"S/a.mp3", "S/b.mp3"});
    AddSpec({}, {});
    Build();
    FProject->FTrackAnnouncementList.clear();
    // Replaces the announcement list left by Build with a single file, so each call takes T.mp3.
    LoadFileRecList(FProject->FTrackAnnouncementList, Sounds({"T.mp3"}), QString(), false);
    FProject->FTrackAnnouncements = true;
    const struct {
        const char* Track;
        int Index;
        int After;
    } cases[] = {{"a.mp3", 0, 0}, {"b.mp3", 1, 2}};
    for (const auto& c : cases) {
        int index = c.Index;
        FProject->AddNextTrackAnnouncement(0, index, Src(QStringLiteral("S/") + c.Track), "S");
        EXPECT_EQ(index, c.After) << c.Track;
    }
    // "z~a" (DecName of "a" wraps) sorts after everything; "a~a" sorts between "a.mp3" and "b.mp3".
    EXPECT_EQ(ExportColumn(3), QStringList({"S\\a.mp3", "S\\a~a.mp3", "S\\b.mp3", "S\\z~a.mp3"}));
}

TEST_F(Injection, AnnouncementsTakeTheirListsInTurn) {
    MakeFiles({"One/x1.mp3", "One/x2.mp3", "Three/z1.mp3", "Two/y1.mp3"});
    FProject->FFolderAnnouncementsDir = HostDirOf(Sounds({"folder/B.mp3", "folder/A.mp3"}));
    FProject->FTrackAnnouncementsDir = HostDirOf(Sounds({"track/T2.mp3", "track/T1.mp3"}));
    FProject->FFolderAnnouncements = FProject->FTrackAnnouncements = true;
    AddSpec({}, {});
    // Folders are reached in order One, Three, Two. The folder list runs on across them (A, B, A),
    // while the track list starts again in each folder (T1 for x1, y1 and z1, then T2 for x2). The
    // lists are taken sorted, not in the order Sounds wrote them.
    EXPECT_EQ(Build(), QStringList({"One\\!One~a.mp3", "One\\x0~a.mp3", "One\\x1.mp3", "One\\x1~a.mp3",
                                    "One\\x2.mp3", "Three\\!Three~a.mp3", "Three\\z0~a.mp3", "Three\\z1.mp3",
                                    "Two\\!Two~a.mp3", "Two\\y0~a.mp3", "Two\\y1.mp3"}));
    const struct {
        const char* Path;
        const char* From;
    } sources[] = {
        {"One\\!One~a.mp3", "A.mp3"}, {"Three\\!Three~a.mp3", "B.mp3"}, {"Two\\!Two~a.mp3", "A.mp3"},
        {"One\\x0~a.mp3", "T1.mp3"},  {"One\\x1~a.mp3", "T2.mp3"},      {"Three\\z0~a.mp3", "T1.mp3"},
        {"Two\\y0~a.mp3", "T1.mp3"},
    };
    for (const auto& s : sources)
        EXPECT_EQ(MadeFrom(s.Path), QString(s.From)) << s.Path;
    // The report names the announcement by its folder and source file name.
    EXPECT_TRUE(Reported("Added One\\A.mp3"));
}

TEST_F(Injection, TitleGoesToTheFirstFolderReached) {
    MakeFiles({"root.mp3", "Series/Book 1/a.mp3", "Series/Book 2/b.mp3"});
    FProject->FSpeakProjectTitle = true;
    AddSpec({}, {});
    for (const bool atTop : {true, false}) {
        FProject->FSpeakProjectTitleAtTop = atTop;
        const QString title = atTop ? "Series\\!!title.mp3" : "Series\\Book 1\\!!title.mp3";
        const QStringList plan = Build();
        // Exactly one title for either setting: at the top it goes to Series, otherwise to Book 1.
        // Neither puts it at the root beside root.mp3.
        EXPECT_EQ(plan.filter("!!title").size(), 1) << atTop;
        EXPECT_EQ(plan.indexOf(title), 1) << plan.join(' ').toStdString();
    }
}

TEST_F(Injection, FolderNamesWithTheirParents) {
    MakeFiles({"Series/Book 1/a.mp3", "Series/Book 2/b.mp3"});
    FProject->FSpeakFoldersByName = true;
    AddSpec({}, {});
    // Set after AddSpec and before Build, so Build reads it afresh; with it Series is named too,
    // and without it only the two book folders are named.
    FProject->FSpeakAllFoldersByName = true;
    EXPECT_EQ(Build(),
              QStringList({"Series\\!Series~n.mp3", "Series\\Book 1\\!Book 1~n.mp3", "Series\\Book 1\\a.mp3",
                           "Series\\Book 2\\!Book 2~n.mp3", "Series\\Book 2\\b.mp3"}));
    FProject->FSpeakAllFoldersByName = false;
    EXPECT_EQ(Build().filter("~n.").size(), 2);
}

TEST_F(Injection, WavClipsWhenAsked) {
    MakeFiles({"A/Intro.speak", "A/a.mp3"});
    FProject->FSpeechFileType = 1;
    FProject->FSpeakTracksByName = true;
    AddSpec({}, {});
    // Type 1 makes clips as .wav. "Intro.speak" becomes a clip planned like a found file, with its
    // name spoken as "Intrn~n". DecName("a") wraps to "z", so a's name clip sorts last.
    EXPECT_EQ(Build(), QStringList({"A\\a.mp3", "A\\Intrn~n.wav", "A\\Intro.wav", "A\\z~n.wav"}));
    EXPECT_EQ(FClips->FKinds, QStringList({"wav", "wav", "wav"}));
}

// A text beside its track, or a folder's "$.speak", is spoken only as that track's or folder's
// text; any other text becomes a clip that is planned like a found file.
TEST_F(Injection, EachSpeechTextIsSpokenOnce) {
    MakeFiles({"A/01 Start.mp3"});
    FDir.Write("src/A/01 Start.speak", "Chapter one");
    FDir.Write("src/A/$.speak", "The folder");
    // Not beside any track, so it becomes its own clip "0 Intro.wav" rather than a track's text.
    FDir.Write("src/A/0 Intro.speak", "Welcome");
    FProject->FSpeechFileType = 1;
    FProject->FSpeakFoldersFromText = FProject->FSpeakTracksByName = FProject->FSpeakTracksFromText = true;
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"A\\!A~t.wav", "A\\0 Intrn~n.wav", "A\\0 Intro.wav", "A\\01 Stars~n.wav",
                                    "A\\01 Stars~t.wav", "A\\01 Start.mp3"}));
    EXPECT_EQ(MadeFrom("A\\!A~t.wav"), "The folder");
    EXPECT_EQ(MadeFrom("A\\0 Intrn~n.wav"), "0 Intro");
    EXPECT_EQ(MadeFrom("A\\0 Intro.wav"), "Welcome");
    EXPECT_EQ(MadeFrom("A\\01 Stars~t.wav"), "Chapter one");

    // Rejected clips are named by the texts they speak, never by the speech cache.
    FProject->FOnlyExts = "mp3";
    FProject->FReportExts = "wav";
    // All clips are now wav and rejected, leaving only the track.
    EXPECT_EQ(Build(), QStringList({"A\\01 Start.mp3"}));
    EXPECT_TRUE(Reported("Left out " + Src("A/0 Intro.speak") + ": file type not accepted"));
    EXPECT_TRUE(Reported("Left out " + Src("A/$.speak") + ": file type not accepted"));
    EXPECT_TRUE(FProject->FChangeResultList.filter(FClips->TempDir()).isEmpty())
        << FProject->FChangeResultList.join('\n').toStdString();
}

// A track's own speech text never takes the track's place, whichever the folder lists first.
TEST_F(Injection, SpeechTextsBesideTheirTrackAddNoClipOfTheirName) {
    // Files are listed with one text before and one after its track. No speaking switch is on, so
    // texts beside tracks add nothing; only "Intro.speak" becomes a clip.
    MakeFiles({"A/01.mp3", "A/01.speak", "A/02.speak", "A/02.mp3", "A/Intro.speak"});
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"A\\01.mp3", "A\\02.mp3", "A\\Intro.mp3"}));
    // One source lies in the clip directory: Intro's clip.
    EXPECT_EQ(ExportColumn(1).filter(FClips->TempDir()).size(), 1);
    EXPECT_TRUE(Reported("Added A\\Intro.mp3, spoken from " + Src("A/Intro.speak")));
}

TEST_F(Injection, AClipThatWasNotMadeEndsTheRebuild) {
    MakeFiles({"A/a.mp3"});
    FProject->FSpeakTracksByName = true;
    // The fake still records the request but writes no file.
    FClips->FLeaveNothing = true;
    AddSpec({}, {});
    try {
        FProject->UpdateSourceList();
        // Reached only when UpdateSourceList does not throw.
        FAIL() << "no error";
    } catch (const EProjectError& e) {
        // The error names the planned path of the clip that is missing.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("A\\z~n.mp3")) << e.what();
    }
    // The plan keeps what it had, in order.
    EXPECT_EQ(ExportColumn(3), QStringList({"A\\a.mp3"}));
}

// Player values with the auto-copy keys a test sets.
class TAutoCopyValues : public TAnyPlayerValues {
public:
    QHash<QString, QString> FKeys;
    QString ReadString(const QString&, const QString& key, int, const QString& def) const override {
        // The first and third arguments are ignored; an unset key gives the caller's default.
        return FKeys.value(key, def);
    }
    bool ValueExists(const QString&, const QString& key, int) const override { return FKeys.contains(key); }
};

class AutoCopy : public TPlanTest {
protected:
    TAutoCopyValues FValues;
    void SetUp() override {
        TPlanTest::SetUp();
        SetPlayerValues(&FValues);
    }
    void TearDown() override {
        SetPlayerValues(nullptr);
        TPlanTest::TearDown();
    }
};

TEST_F(AutoCopy, FilesGoWhereThePlayerExpectsThem) {
    FDir.Write("player/LIBRARY.INI", "lib");
    FDir.Write("player/player.ini", "ini");
    FDir.Write("player/Read Me.txt", "read");
    MakeFiles({"Book/b.mp3", "Book/myplayer.ini", "Book/notes.ini"});
    const QString player = FDir.File("player");
    // Each value is "source|target", with spaces around '|' allowed (AutoCopy1). AutoCopy3 has no
    // target and lands by its own name in the spec's target folder "Audio". No entry comes from
    // AutoCopy4 or AutoCopy6.
    FValues.FKeys = {{"AutoCopy1", player + "/LIBRARY.INI | SYSTEM\\LIBRARY.INI"},
                     {"AutoCopy2", player + "/player.ini|player.ini"},
                     {"AutoCopy3", player + "/Read Me.txt"},
                     {"AutoCopy4", player + "/player.ini|notes.ini"},
                     {"AutoCopy6", player + "/player.ini|never.ini"}};
    SetLayout({.Sequence = true, .Before = true});
    FProject->FOnlyExts = "mp3;ini";
    AddSpec("Book", "Audio");
    // Scanned ini files stay under the numbered folder without a number, while only the mp3 gets
    // "001_".
    EXPECT_EQ(Build(), QStringList({"player.ini", "001_Audio\\001_b.mp3", "001_Audio\\myplayer.ini",
                                    "001_Audio\\notes.ini", "Audio\\Read Me.txt", "SYSTEM\\LIBRARY.INI"}));
    // 1 for the three auto-copied entries and 0 for the scanned ones.
    EXPECT_EQ(ExportColumn(7), QStringList({"1", "0", "0", "0", "1", "1"}));
    EXPECT_EQ(ExportColumn(1).value(0), player + "/player.ini");
    EXPECT_TRUE(Reported("Added SYSTEM\\LIBRARY.INI"));
}

// A scanned file meant for an auto-copy place keeps its path through numbering.
TEST_F(AutoCopy, ScannedFileForAnAutoCopyPlaceStaysThere) {
    FDir.Write("player/LIBRARY.INI", "lib");
    MakeFiles({"SYSTEM/LIBRARY.INI", "SYSTEM/a.mp3"});
    // The key's target is lower-case but matches the scanned "SYSTEM/LIBRARY.INI", which keeps its
    // path and source (385) while a.mp3 is numbered.
    FValues.FKeys = {{"AutoCopy1", FDir.File("player") + "/LIBRARY.INI|system\\library.ini"}};
    SetLayout({.Sequence = true, .Before = true});
    AddSpec({}, {});
    EXPECT_EQ(Build(), QStringList({"001_SYSTEM\\001_a.mp3", "SYSTEM\\LIBRARY.INI"}));
    EXPECT_EQ(ExportColumn(1).value(1), Src("SYSTEM/LIBRARY.INI"));
    // Whole paths are compared case-insensitively, so a longer folder name that only ends in
    // "SYSTEM" does not match.
    EXPECT_TRUE(FProject->PathIsAutoCopyFile("SYSTEM\\library.INI"));
    EXPECT_FALSE(FProject->PathIsAutoCopyFile("MY SYSTEM\\LIBRARY.INI"));
}

TEST_F(AutoCopy, AMissingSourceEndsTheRebuild) {
    MakeFiles({"a.mp3"});
    FValues.FKeys = {{"AutoCopy1", FDir.File("player/gone.ini") + "|gone.ini"}};
    AddSpec({}, {});
    // The key's source file was never written, so the rebuild throws.
    EXPECT_THROW(FProject->UpdateSourceList(), EProjectError);
}

} // namespace
