/*
 * Checks the manifest that a copy writes into each destination, and the tool's manifest-only
 * verify. After a copy, the standard md5sum tool must accept the manifest on its own. A
 * manifest-only verify must report Complete, or Different when one byte changes, and must flag an
 * unlisted file. A destination without a manifest must be refused. The fixture writes a two-file
 * source, a project with WriteManifest=1 and VerifyFileMD5=0, and two empty destination folders;
 * each test runs the CLI through Run and reads states with TableState.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "CliFixture.h"

namespace {

// A project that writes a manifest but compares no content itself, and two destinations.
class ManifestCli : public CliTest {
protected:
    QString FProject;
    QStringList FDests;

    void SetUp() override {
        // 300,000 bytes, so the byte changed later at offset 123456 falls well inside this file.
        FDir.Write("src/Book/01 Start.mp3", QByteArray(300000, 's'));
        FDir.Write("src/Book/02 End.mp3", "end");
        FProject =
            FDir.Write("Tales.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\n"
                                              "MultiLevelFolders=2\r\nVerifyFileMD5=0\r\n"
                                              "InitializeDrive=0\r\nWriteManifest=1\r\n\r\n"
                                              "[VelmoCopy Project Files]\r\nsrc/Book/*.* | Book\\\r\n");
        for (const char* name : {"d1", "d2"}) {
            QDir().mkpath(FDir.File(name));
            FDests << FDir.File(name);
        }
    }

    // md5sum run in the destination's top folder, as a user checks a stick without the program.
    static TRun Md5sum(const QString& dest) {
        QProcess p;
        p.setWorkingDirectory(dest);
        // With -c, md5sum reads DNXCopy.md5 and checks each listed path relative to the working
        // directory. It exits non-zero when any file fails.
        p.start("md5sum", {"-c", "DNXCopy.md5"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }
};

TEST_F(ManifestCli, TheManifestChecksTheStickWithoutTheProject) {
    if (QStandardPaths::findExecutable("md5sum").isEmpty())
        GTEST_SKIP() << "md5sum is not installed";
    const TRun copy = Run(QStringList{"copy", FProject} + FDests);
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    for (const QString& dest : FDests) {
        const TRun tool = Md5sum(dest);
        EXPECT_EQ(tool.ExitCode, 0) << tool.Out.toStdString() << tool.Err.toStdString();
    }
    // Both destinations go to one verify run, so its table holds a row for each.
    const TRun good = Run(QStringList{"verify", "--manifest"} + FDests);
    EXPECT_EQ(good.ExitCode, 0) << good.Out.toStdString() << good.Err.toStdString();
    EXPECT_EQ(TableState(good, FDests[0]), "Complete");
    EXPECT_EQ(TableState(good, FDests[1]), "Complete");

    // One byte changed on the second stick, its size and time kept.
    ChangeByteKeepingTime(FDests[1] + "/Book/01 Start.mp3", 123456);
    const TRun tool = Md5sum(FDests[1]);
    EXPECT_NE(tool.ExitCode, 0);
    EXPECT_TRUE(tool.Out.contains("Book/01 Start.mp3: FAILED")) << tool.Out.toStdString();
    const TRun changed = Run(QStringList{"verify", "--manifest"} + FDests);
    // One differing destination is enough for exit code 1, while the untouched first one still
    // reports Complete.
    EXPECT_EQ(changed.ExitCode, 1) << changed.Out.toStdString();
    EXPECT_EQ(TableState(changed, FDests[0]), "Complete");
    EXPECT_EQ(TableState(changed, FDests[1]), "Different");
    EXPECT_TRUE(changed.Out.contains(
        ("Verify: " + FDests[1] + "/Book/01 Start.mp3 - has different file content Listed=").toUtf8()))
        << changed.Out.toStdString();

    // A file that the manifest does not list is reported as unmatched and also makes the run end
    // with 1.
    FDir.Write("d1/Book/added.mp3", "new");
    const TRun added = Run({"verify", "--manifest", FDests[0]});
    EXPECT_EQ(added.ExitCode, 1);
    EXPECT_TRUE(added.Out.contains(("File " + FDests[0] + "/Book/added.mp3 - unlisted [UNMATCHED]").toUtf8()))
        << added.Out.toStdString();
}

TEST_F(ManifestCli, ADestinationWithoutAManifestIsRefusedBeforeAnythingRuns) {
    // The refusal comes before any table, so standard output stays empty and the exit code is 2.
    // The message lists the three manifest file names that were looked for.
    const TRun r = Run({"verify", "--manifest", FDests[0]});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Out.isEmpty());
    EXPECT_TRUE(r.Err.startsWith(("dnxcopy-cli: " + FDests[0] + ": ").toUtf8())) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("holds no manifest (DNXCopy.md5, DNXCopy.xxh64, DNXCopy.xxh32)"));
    // Without --manifest a verify still needs its project.
    EXPECT_EQ(Run({"verify", FDests[0]}).ExitCode, 2);
}

} // namespace
