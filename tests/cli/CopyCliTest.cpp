#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "CliFixture.h"

namespace {

// A small project beside its source tree, and three empty destination folders.
class CopyCli : public CliTest {
protected:
    QString FProject;
    QStringList FDests;

    void SetUp() override {
        FDir.Write("src/Book/01 Start.mp3", QByteArray(300000, 's'));
        FDir.Write("src/Book/02 End.mp3", "end");
        FDir.Write("src/Songs/Tune.mp3", "tune");
        FProject = Project("InitializeDrive=0");
        for (const char* name : {"d1", "d2", "d3"}) {
            QDir().mkpath(FDir.File(name));
            FDests << FDir.File(name);
        }
    }

    QString Project(const QString& initialize) {
        const QByteArray lines = "\xEF\xBB\xBF[VelmoCopy Project "
                                 "Options]\r\nProjectTitle=Tales\r\nMultiLevelFolders=2\r\nOnlyExts=mp3\r\n"
                                 "VerifyFileMD5=3\r\nVerifyFileTime=1\r\n" +
                                 initialize.toUtf8() +
                                 "\r\n\r\n[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n"
                                 "src/Songs/*.mp3 | Songs\\\r\n";
        return FDir.Write("Tales.dnxcopy", lines);
    }

    // The state the final table gives a destination.
    static QString TableState(const TRun& r, const QString& dest) {
        for (const QString& line : QString::fromUtf8(r.Out).split('\n'))
            if (line.startsWith(dest + ' '))
                return line.mid(dest.size()).simplified().section(' ', 0, 0);
        return {};
    }
};

TEST_F(CopyCli, CopyThenVerifyOntoThreeFoldersEndsComplete) {
    const QString log = FDir.File("main.log");
    const TRun copy = Run(QStringList{"copy", "--log", log, FProject} + FDests);
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    for (const QString& dest : FDests) {
        EXPECT_EQ(TableState(copy, dest), "Complete") << dest.toStdString();
        EXPECT_EQ(FDir.Read(QDir(FDir.Path()).relativeFilePath(dest) + "/Book/01 Start.mp3").size(), 300000);
        // Each device log line carries its destination.
        EXPECT_TRUE(QString::fromUtf8(copy.Out).contains(
            QRegularExpression("^" + QRegularExpression::escape(dest) + ": \\S+ \\S+ Verify drive " +
                                   QRegularExpression::escape(dest) + "/ Totals: .* \\[OK\\]$",
                               QRegularExpression::MultilineOption)))
            << copy.Out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dest + "/DNXCopy Tales.log"));
    }
    const QString mainLog = QString::fromUtf8(FDir.Read("main.log"));
    EXPECT_EQ(mainLog.count("Copying project \"Tales\" Totals: 3 files in 2 folders"), 3)
        << mainLog.toStdString();
    EXPECT_FALSE(mainLog.contains("Verify: ")) << "device-only lines stay out of the main log";

    const TRun verify = Run(QStringList{"verify", "--log", log, FProject} + FDests);
    EXPECT_EQ(verify.ExitCode, 0) << verify.Out.toStdString() << verify.Err.toStdString();
    EXPECT_FALSE(verify.Out.contains("Copy \""));
    for (const QString& dest : FDests)
        EXPECT_EQ(TableState(verify, dest), "Complete");
}

TEST_F(CopyCli, DamagedDestinationFailsVerification) {
    const TRun copy = Run(QStringList{"copy", FProject} + FDests);
    ASSERT_EQ(copy.ExitCode, 0);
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
    QDir().mkpath(FDests[1] + "/inner");
    for (const QStringList& args : cases) {
        const TRun r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString() << "\n" << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty()) << args.join(' ').toStdString();
    }
    EXPECT_EQ(QDir(d).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
}

// The main log is "DNXCopy <start time>.log" in the per-user folder, moved or not.
TEST_F(CopyCli, MainLogIsWrittenInThePerUserFolder) {
    for (const bool moved : {true, false}) {
        const QString folder = moved ? FDir.File("user") : FDir.File("data/DNXCopy");
        const TRun r = Run({"copy", FProject, FDests[0]}, [this, moved](QProcessEnvironment& env) {
            if (!moved) {
                env.remove("DNXCOPY_USER_DIR");
                env.insert("XDG_DATA_HOME", FDir.File("data"));
            }
        });
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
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
    FProject =
        FDir.Write("Plain.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Plain\r\n"
                                          "MultiLevelFolders=2\r\nVerifyFileMD5=0\r\nVerifyFileTime=1\r\n"
                                          "InitializeDrive=0\r\n\r\n[VelmoCopy Project Files]\r\n"
                                          "src/Book/*.* | Book\\\r\n");
    ASSERT_EQ(Run({"copy", FProject, FDests[0]}).ExitCode, 0);
    QFile copy(FDests[0] + "/Book/01 Start.mp3");
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    const QDateTime time = copy.fileTime(QFileDevice::FileModificationTime);
    copy.seek(123456);
    copy.write("x");
    ASSERT_TRUE(copy.setFileTime(time, QFileDevice::FileModificationTime));
    copy.close();

    EXPECT_EQ(Run({"verify", FProject, FDests[0]}).ExitCode, 0);
    const TRun r = Run({"verify", "--content", FProject, FDests[0]});
    EXPECT_EQ(r.ExitCode, 1) << r.Out.toStdString();
    EXPECT_EQ(TableState(r, FDests[0]), "Different") << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("01 Start.mp3")) << r.Out.toStdString();
}

TEST_F(CopyCli, MissingProjectExitsOne) {
    const TRun r = Run({"copy", FDir.File("none.dnxcopy"), FDests[0]});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.contains("project file not found"));
}

} // namespace
