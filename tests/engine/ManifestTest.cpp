/*
 * Tests the manifest that a complete copy job writes into its destination, and verify jobs that
 * read it back as their plan. Jobs run through RunFolderJob on a temporary destination.
 * ExpectedManifest hashes the copies again to build the expected text, and CheckWith runs the
 * matching system tool on the written file to prove its format. VerifyAgainstManifest turns the
 * manifest into a plan with ReadManifestPlan and runs a verify-only job on it. The ManifestText
 * tests call ParseManifest and ManifestLine directly on text, including lines that md5sum escapes.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "DriveThread.h"
#include "FileHash.h"
#include "HeadlessDriveRow.h"
#include "HostTools.h"
#include "Manifest.h"
#include "PlannedEntries.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

// A full job, and a pass that only checks the destination against a plan.
const TDriveStates CopyAndVerify{dsCopying, dsVerifying};
const TDriveStates VerifyOnly{dsVerifying};

// A checking tool run in the folder the manifest names its files from.
TToolRun CheckWith(const QString& tool, const QString& folder, const QString& manifest) {
    // "-c" makes the tool check the manifest's list. Running it in the folder lets the relative
    // paths in the manifest resolve against the destination.
    return Spawn(tool, {"-c", manifest}, folder);
}

// Methods 0 and 1 write .xxh32 and .xxh64 manifests, so xxhsum checks them; any other method is
// checked with md5sum.
QString ToolFor(int hashMethod) {
    return hashMethod == 0 || hashMethod == 1 ? "xxhsum" : "md5sum";
}

QString Log(const THeadlessDriveRow& row) {
    return row.DeviceLog().join('\n');
}

// Each test starts with manifest writing switched on and an empty destination folder; the test
// plans its own files.
class ManifestJobTest : public ::testing::Test {
protected:
    TTempDir FDir;
    std::shared_ptr<TVelmoProject> FProject = std::make_shared<TVelmoProject>("Test Book");

    ManifestJobTest() {
        UseCheckedJobDefaults(*FProject);
        FProject->FWriteManifest = true;
        QDir().mkpath(Dest());
    }

    // Ends with a slash, so a relative path is appended directly, as in Dest() + "Book/01
    // One.mp3".
    QString Dest() const { return FDir.File("dest/"); }

    void MakeBook() {
        AddPlannedFolder(*FProject, "Book\\");
        AddPlannedFile(*FProject, FDir, "Book\\01 One.mp3", QByteArray(70000, 'a'));
        // 1536 KiB, so the byte changed later at offset 1200000 lies inside this file.
        AddPlannedFile(*FProject, FDir, "Book\\02 Two.mp3", QByteArray(1536 * 1024, 'b'));
        // The leading space is kept in the name, and later log lines match it with that space.
        AddPlannedFile(*FProject, FDir, " top.mp3", "top");
    }

    // What the manifest must hold: each planned file's whole hash, read from the destination
    // here, in plan order.
    QByteArray ExpectedManifest(int method) const {
        // One line per planned file, folders skipped: the lower-case hash, two spaces, then the
        // path with forward slashes.
        QByteArray text;
        for (const auto& item : FProject->FSourceList)
            if (!item->IsFolderEntry()) {
                const QString path = QString(item->DerivePath).replace('\\', '/');
                text += HashFileContent(Dest() + path, -1, method).toLower().toLatin1() + "  " +
                        path.toUtf8() + "\n";
            }
        return text;
    }

    // Verifies the destination against its own manifest.
    std::unique_ptr<THeadlessDriveRow> VerifyAgainstManifest() {
        QString error;
        // error is filled only when no plan comes back. A null plan fails the test, and the helper
        // then returns null as well.
        const std::shared_ptr<TVelmoProject> plan = ReadManifestPlan(Dest(), error);
        EXPECT_TRUE(plan) << error.toStdString();
        return plan ? RunFolderJob(plan, Dest(), VerifyOnly) : nullptr;
    }
};

// Each hash method writes the manifest its standard tool checks, with every file hashed whole
// as read back, whatever amount the project compares.
TEST_F(ManifestJobTest, CompleteJobWritesTheManifestTheToolChecks) {
    // Method is the project's hash method, and Compared is the amount set in FVerifyFileHash;
    // methods 2 and 3 both write DNXCopy.md5.
    struct TCase {
        int Method;
        int Compared;
        const char* Name;
    };
    for (const TCase c : {TCase{0, 0, "DNXCopy.xxh32"}, TCase{1, 1, "DNXCopy.xxh64"},
                          TCase{2, 3, "DNXCopy.md5"}, TCase{3, 2, "DNXCopy.md5"}}) {
        SCOPED_TRACE(c.Name);
        // The destination, the plan and its counters are reset, so every case starts from the same
        // three-file book.
        QDir(Dest()).removeRecursively();
        QDir().mkpath(Dest());
        FProject->FSourceList.clear();
        FProject->FSourceFileCount = 0;
        FProject->FSourceFileSize = 0;
        FProject->FTargetDirCount = 0;
        MakeBook();
        FProject->FHashMethod = c.Method;
        FProject->FVerifyFileHash = c.Compared;
        const auto row = RunFolderJob(FProject, Dest(), CopyAndVerify);
        ASSERT_EQ(row->State(), dsComplete) << Log(*row).toStdString();
        EXPECT_TRUE(Log(*row).contains("Write manifest: " + Dest() + c.Name + " [OK]"))
            << Log(*row).toStdString();
        EXPECT_EQ(QDir(Dest()).entryList({"DNXCopy.*"}, QDir::Files), QStringList{c.Name});
        // Method 2's manifest must match the text expected for method 3, so its expected hashes
        // are computed with 3.
        EXPECT_EQ(FDir.Read(QString("dest/") + c.Name), ExpectedManifest(c.Method == 2 ? 3 : c.Method));
        // A missing tool fails the case instead of skipping it.
        if (QStandardPaths::findExecutable(ToolFor(c.Method)).isEmpty()) {
            ADD_FAILURE() << ToolFor(c.Method).toStdString() << " is not installed (scripts/deps.sh)";
        } else {
            const TToolRun tool = CheckWith(ToolFor(c.Method), Dest(), c.Name);
            EXPECT_EQ(tool.Failure, QString()) << tool.Output.toStdString();
        }
        // A later verify counts the manifest as planned, even when the project deletes what is not.
        const auto again = RunFolderJob(FProject, Dest(), VerifyOnly);
        // The totals stay at the three planned files in one folder, with the manifest beside them.
        EXPECT_EQ(again->State(), dsComplete) << Log(*again).toStdString();
        EXPECT_TRUE(Log(*again).contains("Totals: 3 files in 1 folder [OK]")) << Log(*again).toStdString();
    }
}

// Two cases write no manifest: the option switched off on a complete job, and the option on with a
// verify that ends Different because 01 One.mp3 was cut to 5 bytes.
TEST_F(ManifestJobTest, NoManifestWithoutTheOptionOrACompleteVerify) {
    MakeBook();
    FProject->FWriteManifest = false;
    EXPECT_EQ(RunFolderJob(FProject, Dest(), CopyAndVerify)->State(), dsComplete);
    EXPECT_FALSE(QFileInfo::exists(Dest() + "DNXCopy.md5"));
    FProject->FWriteManifest = true;
    QFile::resize(Dest() + "Book/01 One.mp3", 5);
    EXPECT_EQ(RunFolderJob(FProject, Dest(), VerifyOnly)->State(), dsDifferent);
    EXPECT_FALSE(QFileInfo::exists(Dest() + "DNXCopy.md5"));
}

// A name with a line break has no line in the xxHash tool's form: such a plan gets an MD5
// manifest, escaped as md5sum escapes it.
TEST_F(ManifestJobTest, NameWithALineBreakFallsBackToMd5) {
    // Method 1 is set below, yet this name forces the MD5 form.
    AddPlannedFile(*FProject, FDir, "two\nlines.mp3", "x");
    AddPlannedFile(*FProject, FDir, "plain.mp3", "y");
    FProject->FHashMethod = 1;
    const auto row = RunFolderJob(FProject, Dest(), CopyAndVerify);
    ASSERT_EQ(row->State(), dsComplete) << Log(*row).toStdString();
    const QByteArray manifest = FDir.Read("dest/DNXCopy.md5");
    // The escaped line starts with a backslash and spells the break as \n, as md5sum writes it.
    EXPECT_TRUE(manifest.startsWith("\\" +
                                    HashFileContent(Dest() + "two\nlines.mp3", -1, 3).toLower().toLatin1() +
                                    "  two\\nlines.mp3\n"))
        << manifest.toStdString();
    // md5sum must accept the escaped line, and the verify job below must read the same name back.
    EXPECT_EQ(CheckWith("md5sum", Dest(), "DNXCopy.md5").Failure, QString());
    EXPECT_EQ(VerifyAgainstManifest()->State(), dsComplete);
}

TEST_F(ManifestJobTest, VerifyAgainstTheManifestNamesEachDifference) {
    MakeBook();
    ASSERT_EQ(RunFolderJob(FProject, Dest(), CopyAndVerify)->State(), dsComplete);
    // The project's own device log, saved after the manifest, is no listed file.
    FDir.Write("dest/DNXCopy Test Book.log", "log");
    const auto good = VerifyAgainstManifest();
    ASSERT_EQ(good->State(), dsComplete) << Log(*good).toStdString();
    EXPECT_TRUE(Log(*good).contains("Verify: " + Dest() + "Book/02 Two.mp3 [OK]"));

    // One byte changed, size and time kept; one file gone; files added in a listed and an
    // unlisted folder.
    QFile changed(Dest() + "Book/02 Two.mp3");
    // Restoring the modification time after a same-size overwrite means only the content hash can
    // reveal the change.
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    const QDateTime time = changed.fileTime(QFileDevice::FileModificationTime);
    changed.seek(1200000);
    changed.write("x");
    changed.setFileTime(time, QFileDevice::FileModificationTime);
    changed.close();
    QFile::remove(Dest() + " top.mp3");
    FDir.Write("dest/Book/added.mp3", "new");
    FDir.Write("dest/Other/Deep/added.txt", "new");
    // Each difference gets its own line: changed content, a missing file, and extras in a listed
    // folder and in a folder the manifest never names.
    const auto bad = VerifyAgainstManifest();
    EXPECT_EQ(bad->State(), dsDifferent);
    const QString log = Log(*bad);
    EXPECT_TRUE(log.contains("Verify: " + Dest() + "Book/02 Two.mp3 - has different file content Listed="))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Verify: " + Dest() + " top.mp3 - does not exist [UNMATCHED]"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("File " + Dest() + "Book/added.mp3 - unlisted [UNMATCHED]"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("File " + Dest() + "Other/Deep/added.txt - unlisted [UNMATCHED]"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("DNXCopy Test Book.log"));
}

// Lines that lead out of the destination, or through a link, are error lines: never entries,
// never opened.
TEST_F(ManifestJobTest, UnsafeLinesFailWithoutLeavingTheDestination) {
    // The manifest has four lines: a good one, one leading up through "..", an absolute path, and
    // a link to a file outside. The three bad lines carry the outside file's real hash, so only
    // the path checks can reject them.
    FDir.Write("dest/a.mp3", "a");
    FDir.Write("outside.txt", "secret");
    ASSERT_TRUE(QFile::link(FDir.File("outside.txt"), Dest() + "link.txt"));
    const QByteArray hashOf = HashFileContent(FDir.File("outside.txt"), -1, 3).toLower().toLatin1();
    FDir.Write("dest/DNXCopy.md5", HashFileContent(Dest() + "a.mp3", -1, 3).toLower().toLatin1() +
                                       "  a.mp3\n" + hashOf + "  ../outside.txt\n" + hashOf + "  " +
                                       FDir.File("outside.txt").toUtf8() + "\n" + hashOf + "  link.txt\n");
    const auto row = VerifyAgainstManifest();
    EXPECT_EQ(row->State(), dsDifferent);
    const QString log = Log(*row);
    EXPECT_TRUE(
        log.contains("DNXCopy.md5 line 2: \"../outside.txt\" leads out of the destination [UNMATCHED]"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("DNXCopy.md5 line 3: \"" + FDir.File("outside.txt") +
                             "\" is an absolute path [UNMATCHED]"))
        << log.toStdString();
    // The link is reported as missing, not followed to the file outside.
    EXPECT_TRUE(log.contains("Verify: " + Dest() + "link.txt - does not exist [UNMATCHED]"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Verify: " + Dest() + "a.mp3 [OK]"));
}

TEST(ManifestText, LinesTheToolsWriteReadBackAndBadLinesAreNamed) {
    const QByteArray md5(32, 'a');
    const TManifestContent content =
        ParseManifest("\\" + md5 + "  back\\\\slash\\nname\n" + md5 + " *binary mode.mp3\r\n\n" + md5 +
                          "  a//b\n" + md5 + "  ./a\n" + md5 + "  dir/\n" + QByteArray(31, 'a') +
                          "  short\n" + "\\" + md5 + "  bad\\tescape\n" + md5 + "  sub/ü.mp3\n" + md5 + "\n",
                      3, "DNXCopy.md5");
    ASSERT_EQ(content.Entries.size(), 2u);
    // Hashes are read back in upper case, though written in lower case.
    EXPECT_EQ(content.Entries[0].Hash, QString(32, 'A'));
    EXPECT_EQ(content.Entries[0].Path, "binary mode.mp3");
    // Entry paths use backslashes, as planned paths do.
    EXPECT_EQ(content.Entries[1].Path, "sub\\ü.mp3");
    const QStringList expectedErrors = {
        "DNXCopy.md5 line 1: \"back\\slash\nname\" holds a backslash, which a planned path cannot",
        "DNXCopy.md5 line 4: \"a//b\" is not the path of a file",
        "DNXCopy.md5 line 5: \"./a\" is not the path of a file",
        "DNXCopy.md5 line 6: \"dir/\" is not the path of a file",
        "DNXCopy.md5 line 7: not a line of a 32-digit hash and a file name",
        "DNXCopy.md5 line 8: not a line of a 32-digit hash and a file name",
        "DNXCopy.md5 line 10: not a line of a 32-digit hash and a file name",
    };
    EXPECT_EQ(content.Errors, expectedErrors);
}

// What md5sum itself writes for awkward names reads back as the same paths.
TEST(ManifestText, Md5sumOutputReadsBack) {
    if (QStandardPaths::findExecutable("md5sum").isEmpty())
        GTEST_SKIP() << "md5sum is not installed";
    TTempDir dir;
    // Names md5sum has to escape or that need care: a leading space, a line feed, a carriage
    // return, and a non-ASCII name in a subfolder.
    const QStringList names = {" lead space.mp3", "new\nline.mp3", "cr\rx.mp3", "sub/ü.mp3"};
    for (const QString& name : names)
        dir.Write("t/" + name, name.toUtf8());
    const TToolRun run = Spawn("md5sum", names, dir.File("t"));
    ASSERT_EQ(run.Failure, QString());
    const QByteArray output = run.Output;
    const TManifestContent content = ParseManifest(output, 3, "DNXCopy.md5");
    EXPECT_TRUE(content.Errors.isEmpty()) << content.Errors.join('\n').toStdString();
    // The names must parse with no errors and in the tool's order.
    ASSERT_EQ(content.Entries.size(), size_t(names.size()));
    QByteArray written;
    for (size_t i = 0; i < content.Entries.size(); ++i) {
        EXPECT_EQ(content.Entries[i].Path, QString(names[int(i)]).replace('/', '\\'));
        // ManifestLine, fed each hash and name, must rebuild md5sum's output byte for byte.
        written += ManifestLine(content.Entries[i].Hash, names[int(i)]);
    }
    EXPECT_EQ(written, output);
}

} // namespace
