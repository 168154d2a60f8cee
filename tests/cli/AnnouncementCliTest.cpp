/*
 * Runs the built tool end to end on a project that turns on every announcement, end signal and
 * spoken item. One expected list must match three things: the exported plan, the order a player
 * would play the copied files in, and a passing verify. The fixture makes short sine tones with
 * sox for every source track and sound file and writes the project with a BOM and CRLF lines. A
 * second test checks that a player definition adds its auto-copy files to the printed plan.
 */
#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "CliFixture.h"
#include "TargetPaths.h"

namespace {

// A project that announces and signals every folder and track and speaks everything it can,
// over tones made with sox; clips are spoken by the host's engine and encoded by lame.
class AnnouncementCli : public CliTest {
protected:
    QString FProject;

    // The three source tracks, the folder and track announcement sounds, and the folder and track
    // end signals.
    void SetUp() override {
        for (const char* name :
             {"src/Series/Book 1/01 Start.mp3", "src/Series/Book 1/02 End.mp3",
              "src/Series/Book 2/Track 10.mp3", "sounds/folder/A.mp3", "sounds/folder/B.mp3",
              "sounds/track/T.mp3", "sounds/fend.mp3", "sounds/tend.mp3"})
            Tone(name);
        // Only Book 1 and its first track get text, and in the expected list Book 2 and 02 End
        // have no ~t clip.
        FDir.Write("src/Series/Book 1/$.speak", "The first book");
        FDir.Write("src/Series/Book 1/01 Start.speak", "Chapter one");
        // The single spec copies the whole src tree to the destination root, which is why the
        // expected paths start with Series. SequenceFileNames=0 keeps the source names.
        FProject = FDir.Write("Tales.dnxcopy",
                              Bom + Lines({"[VelmoCopy Project Options]",
                                           "ProjectTitle=Tales",
                                           "MultiLevelFolders=2",
                                           "SequenceFileNames=0",
                                           "OnlyExts=mp3",
                                           "VerifyFileMD5=3",
                                           "FolderAnnouncements=1",
                                           "FolderAnnouncementsDir=" + FDir.File("sounds/folder").toUtf8(),
                                           "FolderEndSignals=1",
                                           "FolderEndSignalFile=" + FDir.File("sounds/fend.mp3").toUtf8(),
                                           "TrackAnnouncements=1",
                                           "TrackAnnouncementsDir=" + FDir.File("sounds/track").toUtf8(),
                                           "TrackEndSignals=1",
                                           "TrackEndSignalFile=" + FDir.File("sounds/tend.mp3").toUtf8(),
                                           "SpeakProjectTitle=1",
                                           "SpeakProjectTitleAtTop=1",
                                           "SpeakFoldersByName=1",
                                           "SpeakAllFoldersByName=1",
                                           "SpeakFoldersFromText=1",
                                           "SpeakTracksByName=1",
                                           "SpeakTracksFromText=1",
                                           "SpeechFileType=0",
                                           "",
                                           "[VelmoCopy Project Files]",
                                           FDir.File("src").toUtf8() + " | ",
                                           ""}));
    }

    // A failing ASSERT here returns only from Tone, not from SetUp, so the later writes still run
    // and the test fails on the recorded failure.
    void Tone(const QString& name) {
        QDir().mkpath(QFileInfo(FDir.File(name)).path());
        QProcess sox;
        // The 0.3 second, 22050 Hz mono, 440 Hz sine is written in the format of the file's
        // extension. The folder is made first so that sox has somewhere to write.
        sox.start("sox", {"-n", "-r", "22050", "-c", "1", FDir.File(name), "synth", "0.3", "sine", "440"});
        ASSERT_TRUE(sox.waitForFinished(30000));
        ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    }

    // The destination's files as a player plays them: folder by folder, names in its order.
    static QStringList PlayOrder(const QString& dest) {
        QStringList paths;
        QDirIterator it(dest, QDir::Files, QDirIterator::Subdirectories);
        // Backslashes match the plan's separators and the form CompareTargetPaths orders.
        while (it.hasNext())
            paths << QDir(dest).relativeFilePath(it.next()).replace('/', '\\');
        // The copy writes a log into the destination root that is not part of the plan.
        paths.removeAll("DNXCopy Tales.log");
        std::sort(paths.begin(), paths.end(),
                  [](const QString& a, const QString& b) { return CompareTargetPaths(a, b) < 0; });
        return paths;
    }

    // The final paths of the exported plan, in its order.
    QStringList ExportedPlan() {
        // With "-" the export goes to stdout. Its first line is a header, and rows end in CRLF.
        const TRun r = Run({"plan", FProject, "--export", "-"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        QStringList paths;
        for (const QString& line : QString::fromUtf8(r.Out).split("\r\n").mid(1))
            if (!line.isEmpty())
                paths << line.section('"', 5, 5);
        return paths;
    }
};

TEST_F(AnnouncementCli, DestinationPlaysEveryItemAtItsMoment) {
    // Clips that come before a track are named from the track with its last character stepped back
    // (Start to Stars, End to Enc, 10 to 09), so they sort just ahead of it. The "zz~" end signals
    // sort after the tracks, and "!!title" comes before "!Series".
    const QStringList intended = {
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
    };
    // On failure, the message shows the plain plan for comparison.
    EXPECT_EQ(ExportedPlan(), intended) << Run({"plan", FProject}).Out.toStdString();

    const QString dest = FDir.File("dest");
    QDir().mkpath(dest);
    const TRun copy = Run({"copy", FProject, dest});
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    // Equality proves the destination holds exactly the planned files, beside the log, in the
    // planned order.
    EXPECT_EQ(PlayOrder(dest), intended);
    const TRun verify = Run({"verify", FProject, dest});
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out.toStdString() << verify.Err.toStdString();

    // Spoken clips are MP3 files: an ID3 tag or a frame header first.
    for (const char* clip :
         {"Series/!!title.mp3", "Series/Book 1/!Book 1~t.mp3", "Series/Book 2/Track 09~n.mp3"}) {
        QFile file(dest + '/' + clip);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << clip;
        // MPEG frame sync is eleven set bits: a 0xFF byte, then the top three bits of the next
        // byte.
        const QByteArray head = file.read(3);
        EXPECT_TRUE(head == "ID3" ||
                    (head.size() == 3 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0))
            << clip;
    }
}

// The player's auto-copy files join the plan at the places its definition names.
TEST_F(AnnouncementCli, PlayerAutoCopyFilesArePlanned) {
    // A project with just a target player and one folder, so any other printed entries come from
    // the player definition.
    const TRun r =
        Run({"plan", FDir.Write("Box.dnxcopy",
                                Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=Box",
                                             "TargetPlayer=TalesBox", "", "[VelmoCopy Project Files]",
                                             FDir.File("src/Series/Book 2").toUtf8() + " | Story", ""}))});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QString out = QString::fromUtf8(r.Out);
    // Plan lines read as two spaces, the target, "  <-  ", and an absolute source inside the
    // player's AutoCopy folder.
    EXPECT_TRUE(out.contains(
        QRegularExpression("^  SYSTEM\\\\LIBRARY\\.INI  <-  \\S.*/AutoCopy/TalesBox/LIBRARY\\.INI$",
                           QRegularExpression::MultilineOption)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(
        "^  Read Me\\.txt  <-  \\S.*/AutoCopy/TalesBox/Read Me\\.txt$", QRegularExpression::MultilineOption)))
        << out.toStdString();
}

} // namespace
