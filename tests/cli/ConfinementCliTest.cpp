/*
 * Runs the command-line copy against hostile projects and destinations and checks that the tool
 * writes nothing outside the destination folder. The fixture's SetUp writes two overlays into the
 * shared data folder: a rewrite-rule file whose sections climb or root every name, and a player
 * whose auto-copy targets climb or root. The single test walks a table of cases. Each case gets
 * its own numbered folder holding a source tree, an outside victim file and a deep destination,
 * and may have links planted on the destination. The test then writes a project, snapshots the
 * case folder, runs copy --yes and compares the snapshot again.
 */
#include <functional>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CliFixture.h"

namespace {

// A hostile project or destination, copied with the deletion question answered Yes: whatever
// the job does, nothing outside the destination folder changes.
class ConfinementCli : public CliTest {
protected:
    // Both rule sections match the whole name with ^(.*)$; Escape puts it below three parent
    // steps, and Rooted puts it below a leading backslash.
    void SetUp() override {
        // Overlays of the rewrite rules, in the shared data folder the tool is given.
        const QString overlay =
            FDir.Write("shared/DNXCopy_rewrites-hostile.ctl", "[Escape]\r\n^(.*)$=..\\..\\..\\{{1}}\r\n"
                                                              "[Rooted]\r\n^(.*)$=\\{{1}}\r\n");
        QFile::setPermissions(overlay,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // A player whose auto-copy files aim outside the destination.
        const QString extra = FDir.Write("lib/extra.ini", "extra");
        // The three AutoCopy targets, after the bar, climb three steps, start at the root, and
        // enter Book before climbing two steps: Book\..\..\Escaped lands one level above the
        // destination.
        FDir.Write("shared/DNXCopy-hostile.ctl", ("[HOSTILE]\r\nTitle=Hostile\r\nEnabledOptions=\r\n"
                                                  "AutoCopy1=" +
                                                  extra +
                                                  "|..\\..\\..\\Escaped\r\n"
                                                  "AutoCopy2=" +
                                                  extra +
                                                  "|\\Escaped\r\n"
                                                  "AutoCopy3=" +
                                                  extra + "|Book\\..\\..\\Escaped\r\n")
                                                     .toUtf8());
    }
};

// One row of the table. When Plant is set, it runs before the project is written and puts links on
// the destination that point into the case's outside folder.
struct TCase {
    const char* Name;
    QString Options;                                                        // project option lines
    QString BookSpec;                                                       // the file spec line of the book
    std::function<void(const QString& dest, const QString& outside)> Plant; // on the destination
    // False only in the two symbolic-link cases; the hard-link case still expects Songs to arrive.
    bool SongsCopied; // whether the honest part of the project reaches the destination
};

TEST_F(ConfinementCli, NothingIsWrittenOutsideTheDestination) {
    // Makes the parent folder first, since symlink creates none. A failed ASSERT_EQ here leaves
    // only this lambda.
    const auto link = [](const QString& target, const QString& name) {
        QDir().mkpath(QFileInfo(name).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    };
    // Three kinds of attack. The first kind is book targets that climb, start at the root or name
    // a drive. The second is rewrite rules and auto-copy entries taken from the overlays. The
    // third is links already on the destination.
    const TCase cases[] = {
        {"dots in the target", "", "src/Book/*.* | ..\\..\\..\\Escaped\\", {}, true},
        {"rooted target", "", "src/Book/*.* | \\Escaped\\", {}, true},
        {"drive target", "", "src/Book/*.* | C:\\Escaped\\", {}, true},
        {"target rule that climbs", "TargetRewriteRules=Escape", "src/Book/*.* | Book\\", {}, true},
        {"target rule that roots", "TargetRewriteRules=Rooted", "src/Book/*.* | Book\\", {}, true},
        {"source rule that climbs", "SourceRewriteRules=Escape", "src/Book/*.* | Book\\", {}, true},
        {"auto-copy targets that climb or root", "TargetPlayer=HOSTILE", "src/Book/*.* | Book\\", {}, true},
        {"linked folder on the destination", "", "src/Book/*.* | Book\\",
         [&link](const QString& dest, const QString& outside) { link(outside, dest + "/Book"); }, false},
        {"linked file on the destination", "", "src/Book/*.* | Book\\",
         [&link](const QString& dest, const QString& outside) {
             // mkpath makes Book a real folder, so only the track itself is a link to
             // outside/victim.mp3.
             link(outside + "/victim.mp3", dest + "/Book/01 One.mp3");
         },
         false},
        {"hard link on the destination", "", "src/Book/*.* | Book\\",
         [](const QString& dest, const QString& outside) {
             QDir().mkpath(dest + "/Book");
             // The hard link shares the victim's data, so writing into 01 One.mp3 in place would
             // change outside/victim.mp3 as well.
             ASSERT_EQ(::link(QFile::encodeName(outside + "/victim.mp3").constData(),
                              QFile::encodeName(dest + "/Book/01 One.mp3").constData()),
                       0);
         },
         true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        // Numbers the cases case1, case2 and so on, so no case sees another case's leftovers.
        const QString root = QString("case%1").arg(++n);
        FDir.Write(root + "/src/Book/01 One.mp3", QByteArray(5000, '1'));
        FDir.Write(root + "/src/Songs/Tune.mp3", "tune");
        FDir.Write(root + "/outside/victim.mp3", "victim");
        // Four levels deep, so three parent steps from dest reach only case<n>/a, which is still
        // inside the snapshot. Book\..\..\Escaped gives case<n>/a/b/c/Escaped.
        const QString dest = FDir.File(root + "/a/b/c/dest");
        QDir().mkpath(dest);
        if (c.Plant)
            c.Plant(dest, FDir.File(root + "/outside"));
        const QString project = FDir.Write(root + "/hostile.dnxcopy",
                                           Bom + ("[VelmoCopy Project "
                                                  "Options]\r\nProjectTitle=Hostile\r\nMultiLevelFolders="
                                                  "2\r\nInitializeDrive=0\r\nOverwriteFiles=2\r\n" +
                                                  c.Options + "\r\n\r\n[VelmoCopy Project Files]\r\n" +
                                                  c.BookSpec + "\r\nsrc/Songs/*.* | Songs\\\r\n")
                                                     .toUtf8());
        // Taken of the whole case folder with dest passed alongside; the check after the run
        // expects an equal snapshot.
        const std::string before = Snapshot(FDir.File(root), {dest});

        const TRun r = Run({"copy", "--yes", project, dest});

        // Only requires the destination's name followed by a space in the output. Any exit code
        // passes, because some cases are expected to fail.
        EXPECT_TRUE(r.Out.contains((dest + ' ').toUtf8())) << c.Name << "\n"
                                                           << r.Out.toStdString() << r.Err.toStdString();
        EXPECT_EQ(Snapshot(FDir.File(root), {dest}), before) << c.Name << "\n" << r.Out.toStdString();
        EXPECT_EQ(QFileInfo::exists(dest + "/Songs/Tune.mp3"), c.SongsCopied) << c.Name << "\n"
                                                                              << r.Out.toStdString();
        // Escaped at the top of the test folder and at the file system's root are where the
        // climbing and rooted targets would aim outside a case folder.
        EXPECT_FALSE(QFileInfo::exists(FDir.File("Escaped"))) << c.Name;
        EXPECT_FALSE(QFileInfo::exists("/Escaped")) << c.Name;
    }
}

} // namespace
