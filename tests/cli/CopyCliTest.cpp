/*
 * Drives the command-line tool through copy, verify and plan runs of small projects, and checks
 * exit codes, printed lines, logs and the final table. SetUp writes three source files under src
 * and a project beside them, and makes three empty destinations. Project rewrites that project
 * with a chosen initialize line, so a test that needs another line calls it again before running.
 * Each test starts the tool with Run, then reads its output, the device logs on the destinations
 * and the main log. TableState reads each destination's state from the final table.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "CliFixture.h"

namespace {

// A small project beside its source tree, and three empty destination folders.
class CopyCli : public CliTest {
protected:
    // Path of the project under test; several tests replace it with a project of their own before
    // running.
    QString FProject;
    // Absolute paths of d1, d2 and d3 in that order; tests index them directly.
    QStringList FDests;

    void SetUp() override {
        // The 300000-byte track leaves room for the byte that the content test changes at offset
        // 123456. 02 End.mp3 holds 3 bytes, which explains "1 instead of 3 bytes" later.
        FDir.Write("src/Book/01 Start.mp3", QByteArray(300000, 's'));
        FDir.Write("src/Book/02 End.mp3", "end");
        FDir.Write("src/Songs/Tune.mp3", "tune");
        FProject = Project("InitializeDrive=0");
        for (const char* name : {"d1", "d2", "d3"}) {
            QDir().mkpath(FDir.File(name));
            FDests << FDir.File(name);
        }
    }

    // Overwrites Tales.dnxcopy each call and returns its path, with the given line spliced between
    // the fixed options and the files section. OnlyExts=mp3 and the two file lines give 3 files in
    // 2 folders: two in Book and one in Songs.
    QString Project(const QString& initialize) {
        const QByteArray lines = "\xEF\xBB\xBF[VelmoCopy Project "
                                 "Options]\r\nProjectTitle=Tales\r\nMultiLevelFolders=2\r\nOnlyExts=mp3\r\n"
                                 "VerifyFileMD5=3\r\nVerifyFileTime=1\r\n" +
                                 initialize.toUtf8() +
                                 "\r\n\r\n[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n"
                                 "src/Songs/*.mp3 | Songs\\\r\n";
        return FDir.Write("Tales.dnxcopy", lines);
    }
};

TEST_F(CopyCli, CopyThenVerifyOntoThreeFoldersEndsComplete) {
    const QString log = FDir.File("main.log");
    // The destinations follow the project, so one run copies onto all three.
    const TRun copy = Run(QStringList{"copy", "--log", log, FProject} + FDests);
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    for (const QString& dest : FDests) {
        EXPECT_EQ(TableState(copy, dest), "Complete") << dest.toStdString();
        // FDir.Read takes a path relative to the fixture folder, so dest is made relative first.
        EXPECT_EQ(FDir.Read(QDir(FDir.Path()).relativeFilePath(dest) + "/Book/01 Start.mp3").size(), 300000);
        // Each device log line carries its destination.
        EXPECT_TRUE(QString::fromUtf8(copy.Out).contains(
            QRegularExpression("^" + QRegularExpression::escape(dest) + ": \\S+ \\S+ Verify drive " +
                                   QRegularExpression::escape(dest) + "/ Totals: .* \\[OK\\]$",
                               QRegularExpression::MultilineOption)))
            << copy.Out.toStdString();
        // The device log is named after the project title.
        EXPECT_TRUE(QFileInfo::exists(dest + "/DNXCopy Tales.log"));
    }
    // Standard error is no terminal here: no progress line, nothing drawn.
    EXPECT_EQ(copy.Err, ("Main log: " + log + "\n").toUtf8());
    const QString mainLog = QString::fromUtf8(FDir.Read("main.log"));
    // Counts 3 because the totals line is written once per destination, and there are three
    // destinations.
    EXPECT_EQ(mainLog.count("Copying project \"Tales\" Totals: 3 files in 2 folders"), 3)
        << mainLog.toStdString();
    EXPECT_FALSE(mainLog.contains("Verify: ")) << "device-only lines stay out of the main log";

    const TRun verify = Run(QStringList{"verify", "--log", log, FProject} + FDests);
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out.toStdString() << verify.Err.toStdString();
    // A verify run copies nothing, so no Copy line may appear.
    EXPECT_FALSE(verify.Out.contains("Copy \""));
    for (const QString& dest : FDests)
        EXPECT_EQ(TableState(verify, dest), "Complete");
}

TEST_F(CopyCli, DamagedDestinationFailsVerification) {
    const TRun copy = Run(QStringList{"copy", FProject} + FDests);
    ASSERT_EQ(copy.ExitCode, 0);
    // Cuts d2's 3-byte 02 End.mp3 to 1 byte. Only d2 turns Different, and the run exits 1.
    QFile::resize(FDests[1] + "/Book/02 End.mp3", 1);
    const TRun r = Run(QStringList{"verify", FProject} + FDests);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Out.contains((FDests[1] + ": ").toUtf8())) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("- is wrong size (1 instead of 3 bytes) [UNMATCHED]")) << r.Out.toStdString();
    EXPECT_EQ(TableState(r, FDests[0]), "Complete");
    EXPECT_EQ(TableState(r, FDests[1]), "Different");
    EXPECT_EQ(TableState(r, FDests[2]), "Complete");
}

// Without --yes the question is answered No: what the destination holds stays.
TEST_F(CopyCli, WithoutYesNothingIsDeleted) {
    // InitializeDrive=2 makes the run ask the deletion question, and old/keep.txt is what that
    // question puts at stake.
    FProject = Project("InitializeDrive=2");
    const QString dest = FDests[0];
    FDir.Write("d1/old/keep.txt", "old");
    const TRun no = Run({"copy", FProject, dest});
    EXPECT_EQ(no.ExitCode, 1);
    EXPECT_TRUE(QFileInfo::exists(dest + "/old/keep.txt"));
    EXPECT_EQ(TableState(no, dest), "Different") << no.Out.toStdString();
}

TEST_F(CopyCli, BadArgumentsExitTwo) {
    const QString d = FDests[0];
    // Each list is wrong once. The faults are no destination, an unknown option, --log taking the
    // project path as its value, --yes on verify, a missing destination, a plain file as the
    // destination, one folder given twice as d and d/, and one destination nested in another.
    const QList<QStringList> cases = {
        {"copy", FProject},
        {"copy", "--bogus", FProject, d},
        {"copy", "--log", FProject, d},
        {"verify", "--yes", FProject, d},
        {"copy", FProject, FDir.File("missing")},
        {"copy", FProject, FDir.Write("plain.txt", "x")},
        {"copy", FProject, d, d + "/"},
        {"verify", FProject, FDests[1], FDests[1] + "/inner"},
    };
    // inner has to exist before the loop, so the last case is refused for nesting and not for a
    // missing folder.
    QDir().mkpath(FDests[1] + "/inner");
    for (const QStringList& args : cases) {
        const TRun r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString() << "\n" << r.Err.toStdString();
        // Usage errors print only to standard error.
        EXPECT_TRUE(r.Out.isEmpty()) << args.join(' ').toStdString();
    }
    // d1, named by most cases and twice by one, must stay empty.
    EXPECT_EQ(QDir(d).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

// The main log is "DNXCopy <start time>.log" in the per-user folder, moved or not.
TEST_F(CopyCli, MainLogIsWrittenInThePerUserFolder) {
    // When moved, the test environment's DNXCOPY_USER_DIR chooses the folder. When not moved, that
    // variable is removed and XDG_DATA_HOME is set, so data/DNXCopy is expected.
    for (const bool moved : {true, false}) {
        const QString folder = moved ? FDir.File("user") : FDir.File("data/DNXCopy");
        const TRun r = Run({"copy", FProject, FDests[0]}, [this, moved](QProcessEnvironment& env) {
            if (!moved) {
                env.remove("DNXCOPY_USER_DIR");
                env.insert("XDG_DATA_HOME", FDir.File("data"));
            }
        });
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        // The start time in the name is year-month-day hour-minute-second, all separated by
        // hyphens and a space, with no colons.
        const QRegularExpression named("^Main log: (" + QRegularExpression::escape(folder) +
                                           "/DNXCopy \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.log)$",
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = named.match(QString::fromUtf8(r.Err));
        ASSERT_TRUE(m.hasMatch()) << r.Err.toStdString();
        QFile log(m.captured(1));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << m.captured(1).toStdString();
        EXPECT_TRUE(log.readAll().contains("Copying project \"Tales\" Totals: 3 files"));
        EXPECT_FALSE(r.Err.contains("cannot write"));
    }
}

// One changed byte in a file whose size and time are unchanged: only a comparison of content
// finds it, and --content makes one whatever the project asks for.
TEST_F(CopyCli, VerifyContentFindsAChangedByteOfTheSameSizeAndTime) {
    // This project asks for no MD5 check, only a time check, and copies only Book.
    FProject =
        FDir.Write("Plain.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Plain\r\n"
                                          "MultiLevelFolders=2\r\nVerifyFileMD5=0\r\nVerifyFileTime=1\r\n"
                                          "InitializeDrive=0\r\n\r\n[VelmoCopy Project Files]\r\n"
                                          "src/Book/*.* | Book\\\r\n");
    ASSERT_EQ(Run({"copy", FProject, FDests[0]}).ExitCode, 0);
    // The changed byte lies inside the 300000-byte file, and the time is put back, so size and
    // time still match the source.
    ChangeByteKeepingTime(FDests[0] + "/Book/01 Start.mp3", 123456);

    // A verify writes nothing, so it reads every file it is to call a copy, content check or not.
    EXPECT_EQ(Run({"verify", FProject, FDests[0]}).ExitCode, 1);
    const TRun r = Run({"verify", "--content", FProject, FDests[0]});
    EXPECT_EQ(r.ExitCode, 1) << r.Out.toStdString();
    EXPECT_EQ(TableState(r, FDests[0]), "Different") << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("01 Start.mp3")) << r.Out.toStdString();
}

// A tree of known size with a duplicate, folder announcements and track end signals: the plan,
// the logs and the final table give the files, folders and bytes the destination holds, each
// injected file counted once and the duplicate not at all.
TEST_F(CopyCli, CountsAreWhatWasPlannedAndDone) {
    // The tracks come to 1000+2000+3000+4000 = 10000 bytes spread over A, B and B/sub.
    FDir.Write("tree/A/1.mp3", QByteArray(1000, '1'));
    FDir.Write("tree/A/2.mp3", QByteArray(2000, '2'));
    FDir.Write("tree/B/3.mp3", QByteArray(3000, '3'));
    FDir.Write("tree/B/sub/4.mp3", QByteArray(4000, '4'));
    FDir.Write("sounds/folder/hello.mp3", QByteArray(500, 'h'));
    FDir.Write("sounds/end.mp3", QByteArray(100, 'e'));
    const QString project =
        FDir.Write("Counts.dnxcopy",
                   Bom + ("[VelmoCopy Project Options]\r\nProjectTitle=Counts\r\nMultiLevelFolders=4\r\n"
                          "InitializeDrive=0\r\nVerifyFileMD5=3\r\nFolderAnnouncements=1\r\n"
                          "FolderAnnouncementsDir=" +
                          FDir.File("sounds/folder") +
                          "\r\nTrackEndSignals=1\r\nTrackEndSignalFile=" + FDir.File("sounds/end.mp3") +
                          "\r\n\r\n[VelmoCopy Project Files]\r\ntree | \r\ntree/A/1.mp3 | A\\\r\n")
                             .toUtf8());
    const QString dest = FDests[0];
    const QString log = FDir.File("main.log");
    const TRun plan = Run({"plan", project});
    const TRun copy = Run({"copy", "--log", log, project, dest});
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();

    // What the destination holds, its own device log aside.
    int files = 0;
    int folders = 0;
    qint64 bytes = 0;
    QDirIterator it(dest, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isDir())
            ++folders;
        else if (info.fileName() != "DNXCopy Counts.log")
            ++files, bytes += info.size();
    }
    // Four tracks, three folder announcements, four end signals; the duplicate of 1.mp3 adds nothing.
    ASSERT_EQ(files, 11);
    // 10000 for tracks, plus 3×500 = 1500 for announcements, plus 4×100 = 400 for end signals,
    // gives 11900.
    ASSERT_EQ(bytes, 10000 + 3 * 500 + 4 * 100);
    // One totals string is checked in the plan, the output, the table and the main log, so all
    // four must agree.
    const QString totals = QString("%1 files in %2 folders").arg(files).arg(folders);
    const QString out = QString::fromUtf8(copy.Out);
    EXPECT_TRUE(QString::fromUtf8(plan.Out).contains("Total: " + totals + " (")) << plan.Out.toStdString();
    EXPECT_TRUE(out.contains("Copying project \"Counts\" Totals: " + totals + "\n")) << out.toStdString();
    EXPECT_TRUE(out.contains(QString(" from %1 files in ").arg(files))) << out.toStdString();
    EXPECT_TRUE(out.contains("Verify drive " + dest + "/ Totals: " + totals + " [OK]\n"))
        << out.toStdString();
    // The final table row has the destination, its state, then the file, folder and byte counts,
    // separated by spaces.
    EXPECT_TRUE(out.contains(QRegularExpression(QString("^%1 +Complete +%2 +%3 +%4$")
                                                    .arg(QRegularExpression::escape(dest))
                                                    .arg(files)
                                                    .arg(folders)
                                                    .arg(bytes),
                                                QRegularExpression::MultilineOption)))
        << out.toStdString();
    const QString mainLog = QString::fromUtf8(FDir.Read("main.log"));
    // Lines in the main log end in CR LF, while the output ends its lines in LF.
    EXPECT_TRUE(mainLog.contains("Copying project \"Counts\" Totals: " + totals + "\r\n"));
    EXPECT_TRUE(mainLog.contains("Verify drive " + dest + "/ Totals: " + totals + "\r\n"));
}

// Names with characters that markup escapes, and a renaming report with its arrow: the device log,
// the main log and everything the tool prints are plain text.
TEST_F(CopyCli, LogsAndOutputArePlainText) {
    // The name holds &, ', <, > and ", the characters that markup escapes.
    const QString folder = "Tom & Jerry's <Best> \"Tales\"";
    FDir.Write("odd/" + folder + "/01 A&B.mp3", "ab");
    FDir.Write("odd/" + folder + "/notes & more.txt", "n");
    const QString project = FDir.Write(
        "Odd.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tom & Jerry's <Show>\r\n"
                             "MultiLevelFolders=2\r\nSequenceFileNames=1\r\nOnlyExts=mp3\r\nReportExts=\r\n"
                             "InitializeDrive=0\r\n\r\n[VelmoCopy Project Files]\r\nodd | \r\n");
    const TRun plan = Run({"plan", project});
    const TRun copy = Run({"copy", "--log", FDir.File("main.log"), project, FDests[0]});
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    // The device log name drops the title's angle brackets: "Tom & Jerry's <Show>" gives "Tom &
    // Jerry's Show".
    QFile deviceLog(FDests[0] + "/DNXCopy Tom & Jerry's Show.log");
    ASSERT_TRUE(deviceLog.open(QIODevice::ReadOnly));
    const QByteArray device = deviceLog.readAll();
    // SequenceFileNames=1 renames the folder to 001, and the report keeps the arrow U+2794 as is.
    EXPECT_TRUE(device.contains(("\"" + folder + "\" \u2794 \"001\"").toUtf8())) << device.toStdString();
    for (const QByteArray& text : {plan.Out, copy.Out, copy.Err, FDir.Read("main.log"), device})
        for (const char* markup : {"&amp;", "&lt;", "&gt;", "&quot;", "&#"})
            EXPECT_FALSE(text.contains(markup)) << markup << " in\n" << text.toStdString();
}

TEST_F(CopyCli, MissingProjectExitsOne) {
    // A missing project fails the run with exit 1, unlike the usage errors, which exit 2.
    const TRun r = Run({"copy", FDir.File("none.dnxcopy"), FDests[0]});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.contains("project file not found"));
}

// A main log that cannot be written leaves the jobs done but fails the run: the record is lost.
TEST_F(CopyCli, UnwritableMainLogFailsTheRun) {
    // Under a plain file: no folder can be made there, whatever the rights.
    const QString log = FDir.Write("plain file", "x") + "/main.log";
    const TRun r = Run(QStringList{"copy", "--log", log, FProject, FDests[0]});
    EXPECT_EQ(r.ExitCode, 1) << r.Out.toStdString() << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("dnxcopy-cli: cannot write the log file " + log.toUtf8()))
        << r.Err.toStdString();
    // The copy still ends Complete in the table, even though the lost log makes the run exit 1.
    EXPECT_EQ(TableState(r, FDests[0]), "Complete");
}

} // namespace
