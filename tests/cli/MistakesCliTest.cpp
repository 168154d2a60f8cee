/*
 * Runs the CLI on a table of wrong command lines and checks each one the same way: the exit code,
 * the exact text on standard error, an empty standard output and an unchanged test directory. The
 * fixture builds a small source tree, a good project and a project with misspelled sources. It
 * also writes an empty file and files that are not projects at all, a destination that already
 * holds content, and the tool's own folders. Each case snapshots the whole directory before and
 * after its run, so any file the tool creates fails that case, for example an export or a log.
 */
#include <QDir>
#include <QFile>

#include "CliFixture.h"

namespace {

// A newcomer's mistakes, each run as it would be typed: the exit code, exactly the lines on
// standard error, nothing on standard output, and nothing written anywhere.
class MistakesCli : public CliTest {
protected:
    QString FGood;
    QString FTypo;

    void SetUp() override {
        FDir.Write("src/Book/01 Start.mp3", QByteArray(1000, 's'));
        FDir.Write("src/Book/02 End.mp3", "end");
        FDir.Write("src/Songs/Tune.mp3", "tune");
        QDir().mkpath(FDir.File("src/Songs/inner"));
        // Both projects share these options, so they differ only in their file lines.
        const QByteArray options = Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Tales\r\n"
                                         "MultiLevelFolders=2\r\nInitializeDrive=0\r\n\r\n"
                                         "[VelmoCopy Project Files]\r\n";
        FGood = FDir.Write("good.dnxcopy", options + "src/Book/*.* | Book\\\r\nsrc/Songs | Songs\\\r\n");
        // Two of the three sources do not exist, src/Bok and src/Songs/Tun.mp3, while src/Songs
        // does. The expected error therefore names exactly those two, in file order.
        FTypo = FDir.Write("typo.dnxcopy", options + "src/Bok/*.* | Book\\\r\nsrc/Songs/Tun.mp3 | \r\n"
                                                     "src/Songs | Songs\\\r\n");
        FDir.Write("empty.dnxcopy", "");
        // Arbitrary bytes followed by 300 copies of one byte, with no section header anywhere in
        // the file.
        FDir.Write("random.dnxcopy",
                   QByteArray::fromHex("8f3a00c1ffe2109b7d0e5a6b") + QByteArray(300, '\x91'));
        FDir.Write("picture.png", QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001"));
        QFile program(DNX_CLI_PATH);
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        // The first 8192 bytes of the CLI's own executable give a binary file to pass as a
        // project.
        FDir.Write("program", program.read(8192));
        QDir().mkpath(FDir.File("d1"));
        // d2 holds a file and a subfolder, so d2/inner is an existing folder inside another
        // destination.
        FDir.Write("d2/keep.txt", "kept");
        QDir().mkpath(FDir.File("d2/inner"));
        // The tool's own folders exist before, as after a first run.
        QDir().mkpath(FDir.File("user"));
        QDir().mkpath(FDir.File("shared"));
    }
};

TEST_F(MistakesCli, EachMistakeEndsWithItsLineAndWritesNothing) {
    const QString d1 = FDir.File("d1");
    const QString d2 = FDir.File("d2");
    // A regular file passed as a destination. Below, d1/../stick.img names this same file by
    // another path, and the tool must report the overlap.
    const QString image = FDir.Write("stick.img", "not attached twice");
    const QString notFound = "dnxcopy-cli: Source not found: ";
    const QStringList typoLines = {notFound + FDir.File("src/Bok/*.*"),
                                   notFound + FDir.File("src/Songs/Tun.mp3")};
    // Builds the single expected error line for a file rejected as a project, quoting its full
    // path.
    const auto notProject = [this](const QString& name, const QString& why) {
        return QStringList{"dnxcopy-cli: \"" + FDir.File(name) + "\" is not a project file: " + why};
    };
    const QString noSection = "it has no [VelmoCopy Project Options] or [VelmoCopy Project Files] section";
    // args is the command line and exitCode the expected code. err holds the expected
    // standard-error lines, which are compared joined by newlines with one final newline.
    const struct {
        QStringList args;
        int exitCode;
        QStringList err;
    } cases[] = {
        {{"plan", FDir.File("empty.dnxcopy")}, 1, notProject("empty.dnxcopy", "it is empty")},
        {{"plan", FDir.File("random.dnxcopy"), "--export", FDir.File("list.csv")},
         1,
         notProject("random.dnxcopy", noSection)},
        {{"copy", FDir.File("picture.png"), d1}, 1, notProject("picture.png", noSection)},
        {{"check", FDir.File("program")}, 1, notProject("program", noSection)},
        {{"plan", FDir.File("none.dnxcopy")},
         1,
         {"dnxcopy-cli: project file not found: " + FDir.File("none.dnxcopy")}},
        {{"plan", FTypo}, 1, typoLines},
        {{"check", FTypo}, 1, typoLines},
        {{"copy", "--yes", FTypo, d1}, 1, typoLines},
        {{"verify", FTypo, d1}, 1, typoLines},
        {{"copy", FGood, FDir.File("d3")}, 2, {"dnxcopy-cli: " + FDir.File("d3") + " is not a folder"}},
        {{"copy", FGood, d1, d1 + "/"}, 2, {"dnxcopy-cli: " + d1 + "/ overlaps the destination " + d1}},
        {{"copy", FGood, image, d1 + "/../stick.img"},
         2,
         {"dnxcopy-cli: " + d1 + "/../stick.img overlaps the destination " + image}},
        {{"verify", FGood, d2, d2 + "/inner"},
         2,
         {"dnxcopy-cli: " + d2 + "/inner overlaps the destination " + d2}},
        {{"copy", "--yes", FGood, FDir.File("src/Songs/inner")},
         2,
         {"dnxcopy-cli: " + FDir.File("src/Songs/inner") + " lies inside the source " +
          FDir.File("src/Songs")}},
        {{"copy", "--yes", FGood, FDir.Path()},
         2,
         {"dnxcopy-cli: " + FDir.Path() + " holds the source " + FDir.File("src/Book")}},
        {{"copy", "--bogus", FGood, d1},
         2,
         {"dnxcopy-cli: copy: unknown option --bogus",
          "Usage: dnxcopy-cli copy [--yes] [--log FILE] PROJECT DEST..."}},
        {{"verify", "--yes", FGood, d1},
         2,
         {"dnxcopy-cli: verify: unknown option --yes", "Usage: dnxcopy-cli verify [--content] [--log FILE] "
                                                       "PROJECT DEST... | --manifest [--log FILE] DEST..."}},
        {{"copy", FGood},
         2,
         {"dnxcopy-cli: copy: missing arguments",
          "Usage: dnxcopy-cli copy [--yes] [--log FILE] PROJECT DEST..."}},
        {{"plan", FGood, "--export"},
         2,
         {"dnxcopy-cli: plan: --export needs a value", "Usage: dnxcopy-cli plan PROJECT [--export FILE]"}},
        {{"new", FGood, FDir.File("src")}, 1, {"dnxcopy-cli: " + FGood + " exists (--force replaces it)"}},
        {{"new", FDir.File("new.dnxcopy"), FDir.File("src/Bok")}, 1, {notFound + FDir.File("src/Bok")}},
        {{"new", FDir.File("new.dnxcopy"), FDir.File("src"), "--player", "NOSUCH"},
         1,
         {"dnxcopy-cli: unknown player \"NOSUCH\" (\"dnxcopy-cli players\" lists them)"}},
        {{"help", "frobnicate"},
         2,
         {"dnxcopy-cli: unknown command \"frobnicate\"", "Usage: dnxcopy-cli help [COMMAND]"}},
    };
    // The snapshot is taken again for each case. A file written by one case therefore fails only
    // that case and does not spill into the next.
    for (const auto& c : cases) {
        const std::string line = c.args.join(' ').toStdString();
        const std::string before = Snapshot(FDir.Path(), {});
        const TRun r = Run(c.args);
        EXPECT_EQ(r.ExitCode, c.exitCode) << line << "\n" << r.Err.toStdString();
        // An exact comparison, so an extra line such as a usage text the case does not list also
        // fails it.
        EXPECT_EQ(QString::fromUtf8(r.Err), c.err.join('\n') + '\n') << line;
        EXPECT_TRUE(r.Out.isEmpty()) << line << "\n" << r.Out.toStdString();
        // The empty exclusion list means every file under the test directory counts, the user and
        // shared folders included.
        EXPECT_EQ(Snapshot(FDir.Path(), {}), before) << line;
    }
}

} // namespace
