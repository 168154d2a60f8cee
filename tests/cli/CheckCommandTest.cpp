/*
 * Drives the check command against projects written in the temporary folder and reads its stdout
 * as lines. Each check prints a verdict word padded to ten columns, its number and its text, and
 * the overall verdict comes last. The asserted exit codes are 0 for passed or warnings only, 3 for
 * a failed check, 4 for a critical one, and 1 when the project or a rewrite rule stops the plan.
 * Overlays in the shared folder add checks or rewrite rules to the shipped definitions.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CliFixture.h"

namespace {

struct TCheckRun {
    int ExitCode;
    QStringList Lines;
    QByteArray Err;
};

// "dnxcopy-cli check" with the shipped definitions; the shared folder may hold definition
// overlays.
class CheckCommand : public CliTest {
protected:
    // Empty lines are dropped, so the last element is the overall verdict line.
    TCheckRun Check(const QString& project) {
        const TRun r = Run({"check", project});
        return {r.ExitCode, QString::fromUtf8(r.Out).split(u'\n', Qt::SkipEmptyParts), r.Err};
    }

    // A project with the options given and the file specs ("source | target").
    QString Project(const QString& name, const QString& options, const QStringList& sources) {
        // Written without a BOM and with LF lines. Each spec becomes a key with an empty value in
        // the files section.
        QString text = "[VelmoCopy Project Options]\n" + options + "\n[VelmoCopy Project Files]\n";
        for (const QString& s : sources)
            text += s + "=\n";
        return FDir.Write(name + ".dnxcopy", text.toUtf8());
    }

    // Each case makes its source tree from these empty files under src.
    void Touch(const QString& name) { FDir.Write("src/" + name, ""); }

    // Overlays must not be writable by others to be merged.
    void Overlay(const QString& name, const QByteArray& text) {
        const QString path = FDir.Write("shared/" + name, text);
        // Owner read and write, others read only, and nothing for the group.
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
};

// The example project, with its audio tree generated at build time, meets every check of every
// bundled player in every structure.
TEST_F(CheckCommand, ExampleProjectPassesEveryBundledPlayer) {
    // The example audio lies beside the built tool. The ASSERT stops the test when the build did
    // not generate it.
    const QString audio = QDir::cleanPath(QFileInfo(DNX_CLI_PATH).absolutePath() + "/../examples/audio");
    ASSERT_TRUE(QFileInfo(audio + "/Songs").isDir());
    const QStringList sources = {audio + "/Book One/*.* | Book One\\", audio + "/Book Two/*.* | Book Two\\",
                                 audio + "/Songs/*.mp3 | Songs\\"};
    const QStringList players = {"Custom 0",   "PEBBLE2 0",   "PEBBLE2 1",
                                 "TALESBOX 0", "VOXREADER 0", "VOXREADER 1"};
    for (const QString& player : players) {
        // Each pair splits at its space, so "Custom 0" gives TargetPlayer=Custom and
        // TargetStruct=0.
        const QString options =
            QStringLiteral("ProjectTitle=Example Tones\nTargetPlayer=%1\nTargetStruct=%2\n"
                           "MultiLevelFolders=2\nSequenceFileNames=1\nIncludeEmptyDirs=1\n"
                           "SourceRewriteRules=AuthorTitle\nTargetRewriteRules=NoDiscFolders\n")
                .arg(player.section(' ', 0, 0), player.section(' ', 1));
        const TCheckRun r = Check(Project("Example", options, sources));
        EXPECT_EQ(r.ExitCode, 0) << player.toStdString() << r.Err.toStdString();
        // value() returns an empty string for index -1, so an empty output fails here instead of
        // reading out of range.
        EXPECT_EQ(r.Lines.value(r.Lines.size() - 1), "Checks passed") << player.toStdString();
        // Any failing, warning or excluded line for a pair shows up as its own failure.
        for (const QString& line : r.Lines)
            EXPECT_TRUE(line.startsWith("passed") || line.startsWith("note") || line == "Checks passed")
                << player.toStdString() << ": " << line.toStdString();
    }
}

// For every bundled check, a project made to break it, and the line the check gives then.
TEST_F(CheckCommand, EachBundledCheckFailsOnAProjectThatBreaksIt) {
    // Each case holds a player, extra options, files under src, the expected exit code and one
    // line the output must contain. The verdict word is padded to ten characters, as in "warning"
    // plus three spaces or "FAILED" plus four.
    const struct {
        const char* player;
        const char* options;
        QStringList files;
        int exitCode;
        const char* line;
    } cases[] = {
        {"Custom",
         "",
         {"Café.mp3"},
         0,
         "warning   1 File names with letters outside plain ASCII may show wrongly on the player: "
         "File Café.mp3 fails this rule"},
        {"PEBBLE2",
         "",
         {"notes.txt"},
         3,
         "FAILED    2 The project puts at least one audio file on the drive: 0 matching entries"},
        {"PEBBLE2",
         "MultiLevelFolders=4\nSequenceFileNames=0",
         {"a/b/c/x.mp3"},
         3,
         "FAILED    3 The player shows at most two folder levels: Folder a\\b\\c\\ fails this rule"},
        {"TALESBOX",
         "",
         {"story/a.ogg"},
         3,
         "FAILED    2 The project puts at least one story on the card: 0 matching entries"},
        {"VOXREADER",
         "TargetStruct=1",
         {"Book/01.mp3", "Loose.mp3"},
         3,
         "FAILED    3 Every chapter must lie in a book folder: File 001_Loose.mp3 fails this rule"},
        {"VOXREADER",
         "IncludeHiddenFiles=1",
         {"Book/01.mp3", "Book/._01.mp3"},
         3,
         "excluded  4 Resource files that other computers leave beside the chapters are left out: "
         "File 001000_T Book\\001001_._01.mp3 fails this rule"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty src, so no file of an earlier case is checked again. The
        // project file T is rewritten each round.
        QDir(FDir.File("src")).removeRecursively();
        for (const QString& f : c.files)
            Touch(f);
        const TCheckRun r = Check(
            Project("T", QStringLiteral("TargetPlayer=%1\n%2").arg(c.player, c.options), {"src/*.* | "}));
        // A warning alone keeps exit 0, as in the first case.
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.line << r.Err.toStdString();
        EXPECT_TRUE(r.Lines.contains(QString::fromUtf8(c.line))) << c.line << "\n"
                                                                 << r.Lines.join('\n').toStdString();
    }
}

// Two bundled checks need many files: a folder of 501 files warns (the root too), one of 100
// stories fails.
TEST_F(CheckCommand, CrowdedFoldersWarnOrFail) {
    // With this spec the 501 files land in the destination root, which the warning names as "\".
    for (int i = 1; i <= 501; ++i)
        Touch(QStringLiteral("big/%1.mp3").arg(i));
    TCheckRun r = Check(Project("T", "TargetPlayer=PEBBLE2\nSequenceFileNames=0", {"src/*.* | "}));
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(r.Lines.contains("warning   4 Folders with more than 500 files load slowly on the player: "
                                 "Folder \\ fails this rule"))
        << r.Lines.join('\n').toStdString();
    // Warnings without failures still pass, and the exit code stays 0.
    EXPECT_EQ(r.Lines.value(r.Lines.size() - 1), "Checks passed with warnings");

    r = Check(Project("T", "TargetPlayer=TALESBOX", {"src/big/*.* | Story\\"}));
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_TRUE(
        r.Lines.contains("FAILED    3 A story folder holds at most 99 files: Folder 001\\ fails this rule"))
        << r.Lines.join('\n').toStdString();
    EXPECT_EQ(r.Lines.value(r.Lines.size() - 1), "Checks failed");
}

TEST_F(CheckCommand, CriticalFailuresAndFaultyRules) {
    // Check 5 requires some entry to match \.wav$ and is critical. Check 6's rule "(" is an
    // unbalanced group, so it is not a valid pattern.
    Overlay("DNXCopy-test.ctl", "[Custom]\nCheck5Type=ANY\nCheck5Tone=CRITICAL\nCheck5Rule=\\.wav$\n"
                                "Check5Text=Needs a <b>wave</b> file\nCheck6Rule=(\nCheck6Tone=WARN\n");
    Touch("a.mp3");
    TCheckRun r = Check(Project("T", "TargetPlayer=Custom", {"src/*.* | "}));
    EXPECT_EQ(r.ExitCode, 4) << r.Err.toStdString();
    // The markup in the text is not printed. The invalid rule gets its own line without stopping
    // the run, and the critical result gives exit 4.
    EXPECT_EQ(r.Lines, QStringList({"CRITICAL  5 Needs a wave file: 0 matching entries",
                                    "bad rule  6 Rule: (: the rule of this check is not valid",
                                    "Checks failed critically"}));

    // A rewrite rule that cannot be applied ends the plan with one line.
    Overlay("DNXCopy_rewrites-test.ctl", "[Broken]\n(=x\n");
    // The overlay's rewrite pattern "(" cannot be compiled. The plan stops with exit 1, a single
    // stderr line and no stdout.
    r = Check(Project("T", "TargetPlayer=PEBBLE1\nSourceRewriteRules=Broken", {"src/*.* | "}));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Lines.isEmpty());

    // A missing project file also exits with 1.
    r = Check(FDir.File("missing.dnxcopy"));
    EXPECT_EQ(r.ExitCode, 1);
}

// No destination can hold what the plan could not read: the check fails and says what and why.
TEST_F(CheckCommand, ASourceThatCannotBeReadFailsTheCheck) {
    Touch("open.mp3");
    Touch("secret.mp3");
    // Without any permission bits the file cannot be opened. Running through
    // RunHeldToPermissionBits keeps that true even under root.
    ASSERT_TRUE(QFile::setPermissions(FDir.File("src/secret.mp3"), QFile::Permissions{}));
    const TRun r = RunHeldToPermissionBits({"check", Project("T", "", {FDir.File("src") + " | "})});
    EXPECT_EQ(r.ExitCode, 3) << r.Out.toStdString() << r.Err.toStdString();
    // The "Left out" line comes directly before the overall verdict, and the exit code is 3, the
    // code of a failed check.
    EXPECT_TRUE(r.Out.contains("Left out " + FDir.File("src/secret.mp3").toUtf8() +
                               ": it cannot be read (Permission denied)\nChecks failed\n"))
        << r.Out.toStdString();
}

} // namespace
