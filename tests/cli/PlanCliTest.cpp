/*
 * Tests the plan command on a fixed project. It checks the printed plan with its renames,
 * duplicates, left-out files and totals, the CSV export to a file or to standard output, and the
 * exit codes for failures and bad command lines. The fixture writes four source files and a
 * project whose options all appear explicitly. The file list names cover.jpg twice, once through
 * the src/Book wildcard and once on its own, so that one entry shows up as a duplicate.
 */
#include "CliFixture.h"

namespace {

// A project beside its source tree, with every layout option written out so that no player
// default decides the result.
class PlanCli : public CliTest {
protected:
    QString FProjectFile;

    void SetUp() override {
        // The sizes are 3, 2 and 4 bytes, adding up to the 9 bytes in the expected total.
        // notes.txt is left out because OnlyExts accepts only mp3 and jpg.
        FDir.Write("src/Book/01 Start.mp3", "abc");
        FDir.Write("src/Book/02 End.mp3", "de");
        FDir.Write("src/Book/cover.jpg", "ghij");
        FDir.Write("src/Extra/notes.txt", "f");
        FProjectFile = FDir.Write(
            "Tales.dnxcopy",
            Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=Tales", "MultiLevelFolders=1",
                         "SequenceFileNames=1", "SequenceBefore=1", "SixDigitSequence=0", "AllInOneFolder=0",
                         "ProjectAsTopFolder=0", "IncludeHiddenFiles=0", "IncludeEmptyDirs=0",
                         "OnlyExts=mp3;jpg", "OnlyExtsNotRoot=0", "ReportExts=", "",
                         "[VelmoCopy Project Files]", "src/Book/*.* | Book\\", "src/Book/cover.jpg | Book\\",
                         "src/Extra | ", ""}));
    }
};

TEST_F(PlanCli, PrintsThePlanTheChangesAndTheTotals) {
    const TRun r = Run({"plan", FProjectFile});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QString out = QString::fromUtf8(r.Out);
    // With sequence numbering before the name and SixDigitSequence=0, Book becomes 001_Book and
    // "01 Start.mp3" becomes "001_01 Start.mp3".
    EXPECT_TRUE(out.contains("001_Book\\001_01 Start.mp3  <-  " + FDir.File("src/Book/01 Start.mp3")));
    EXPECT_TRUE(out.contains("001_Book\\cover.jpg  <-  " + FDir.File("src/Book/cover.jpg") +
                             " [duplicate, not copied]"));
    EXPECT_TRUE(out.contains("Left out " + FDir.File("src/Extra/notes.txt") + ": file type not accepted\n"));
    EXPECT_TRUE(out.contains("such as \"Book\" \u2794 \"001_Book\"\n"));
    // Three files are counted, two mp3 and one cover, totalling 9 bytes. The second mention of
    // cover.jpg is the one duplicate not copied.
    EXPECT_TRUE(
        out.endsWith("Total: 3 files in 1 folder (9 bytes) - not copied: 1 duplicate\nChecks passed\n"));
    // The printed plan is plain text, with no HTML entities or line-break tags.
    EXPECT_FALSE(out.contains("&#x"));
    EXPECT_FALSE(out.contains("<br>"));
}

TEST_F(PlanCli, ExportsTheListToAFileOrToStandardOutput) {
    const TRun toFile = Run({"plan", FProjectFile, "--export", FDir.File("out.csv")});
    ASSERT_EQ(toFile.ExitCode, 0) << toFile.Err.toStdString();
    const QByteArray csv = FDir.Read("out.csv");
    EXPECT_TRUE(csv.startsWith(Bom + "FileSpecId,SourcePath,TargetPath,DerivePath,"));
    EXPECT_EQ(csv.count("\r\n"), 5);
    EXPECT_TRUE(csv.contains(",\"Book\\02 End.mp3\",\"001_Book\\002_02 End.mp3\",2,"));
    // When exporting to a file, the CSV goes only to that file, and the plan text stays on
    // standard output.
    EXPECT_FALSE(toFile.Out.contains("FileSpecId"));
    EXPECT_TRUE(toFile.Out.contains("Total: 3 files"));

    const TRun toOut = Run({"plan", FProjectFile, "--export", "-"});
    ASSERT_EQ(toOut.ExitCode, 0) << toOut.Err.toStdString();
    // With "-", standard output carries the same CSV bytes as the file, and the plan text moves to
    // standard error.
    EXPECT_EQ(toOut.Out, csv);
    EXPECT_TRUE(toOut.Err.contains("Total: 3 files"));
}

TEST_F(PlanCli, FailuresAndBadCommandLines) {
    const TRun missing = Run({"plan", FDir.File("missing.dnxcopy")});
    EXPECT_EQ(missing.ExitCode, 1);
    // A missing project gives exactly one line on standard error and code 1.
    EXPECT_EQ(missing.Err.count('\n'), 1);
    EXPECT_TRUE(missing.Out.isEmpty());

    // An export into a folder that does not exist fails with 1, not the usage code 2.
    const TRun unwritable = Run({"plan", FProjectFile, "--export", FDir.File("no/such/out.csv")});
    EXPECT_EQ(unwritable.ExitCode, 1);

    // No project, --export without a value and an unknown option: each is a usage error with code
    // 2 and nothing on standard output.
    for (const QStringList& args : QList<QStringList>{
             {"plan"}, {"plan", FProjectFile, "--export"}, {"plan", FProjectFile, "--other", "x"}}) {
        const TRun r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

} // namespace
