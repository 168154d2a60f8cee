#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "CliFixture.h"
#include "HostTools.h"
#include "QtPrinters.h"
#include "RawTree.h"

namespace {

// One hostile case of a copy by the command-line tool. Whatever it is, the copy ends Complete
// (exit 0) only when the destination holds every source file byte for byte, says what went
// wrong on a line of its own otherwise, and writes nothing outside the destination.
struct THostileCase {
    const char* Name;
    QString Options; // project option lines beyond the defaults of a new project
    // Plants the case in its folder, which holds "src" (the project's source) and "dest".
    std::function<void(const QString& folder)> Plant;
    int ExitCode;
    QByteArray Line; // in what the tool prints
    QString State;   // the destination's in the final table
    // Sent once the copy began (0: none).
    int Signal = 0;
    // Options of a file system in memory mounted on the destination (empty: none).
    QString Tmpfs;
};

class HostileCasesCli : public CliTest {
protected:
    // The destination without its own device log (unless the project copies a file of that name):
    // what is left is what the sources must be.
    static QMap<QByteArray, QByteArray> Copied(const QString& folder) {
        QMap<QByteArray, QByteArray> tree = ReadRawTree(folder + "/dest");
        if (!QFileInfo::exists(folder + "/src/DNXCopy Hostile.log"))
            tree.remove("DNXCopy Hostile.log");
        return tree;
    }

    // Everything of the case but its destination.
    static QMap<QByteArray, QByteArray> Outside(const QString& folder) {
        QMap<QByteArray, QByteArray> tree = ReadRawTree(folder);
        tree.removeIf([](const auto& entry) { return entry.key().startsWith("dest/"); });
        return tree;
    }

    // Runs the copy held to the permission bits of files, as a user runs it; with signal, it goes
    // once the first file is being copied.
    TRun Copy(const QString& project, const QString& dest, int signal) {
        QProcess p;
        p.setProcessEnvironment(Environment({}));
        p.start("setpriv", WithPermissionBitsHeld(DNX_CLI_PATH, {"copy", "--yes", "--log",
                                                                 FDir.File("main.log"), project, dest}));
        QByteArray out;
        if (signal != 0) {
            QElapsedTimer waited;
            waited.start();
            while (!out.contains("Copy \"") && waited.elapsed() < 60000 && p.waitForReadyRead(60000))
                out += p.readAllStandardOutput();
            // A process that has ended has no id: kill(0) would reach the tests themselves.
            EXPECT_EQ(p.state(), QProcess::Running) << "the copy ended before the signal";
            if (p.processId() > 0)
                ::kill(pid_t(p.processId()), signal);
        }
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), out + p.readAllStandardOutput(), p.readAllStandardError()};
    }

    void Check(const THostileCase& c, const QString& folder);
};

QList<QByteArray> DeepPath() {
    QList<QByteArray> parts;
    for (int i = 0; i < 24; ++i)
        parts << QByteArray(200, char('a' + i));
    return parts << "deep.mp3";
}

void Write(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder + '/' + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(HostileCasesCli, CompleteOnlyWhenEverySourceFileIsThereByteForByte) {
    const THostileCase cases[] = {
        {"a kept file of the right size with other bytes", "",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(5000, 'X')); }, 1,
         "/Book/01 One.mp3 - has different file content Source=", "Different"},
        {"a kept file equal to its source", "",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(5000, '1')); }, 0,
         "01 One.mp3\" bypassed, target file already exists [OK]", "Complete"},
        {"what a killed run left: a part of a file", "",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(1000, '1')); }, 1,
         "- is wrong size (1000 instead of 5000 bytes) [UNMATCHED]", "Different"},
        {"the re-run of a killed run replaces what changed", "OverwriteFiles=1",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(1000, '1')); }, 0, "Verify drive",
         "Complete"},
        {"a file below a path past the system's limit", "",
         [](const QString& f) { ASSERT_TRUE(WriteRawFile(f + "/src", DeepPath(), "deep")); }, 0,
         "/deep.mp3 [OK]", "Complete"},
        {"a name that is not UTF-8 beside its U+FFFD twin", "",
         [](const QString& f) {
             ASSERT_TRUE(WriteRawFile(f + "/src", {"a\xFF.mp3"}, "raw"));
             ASSERT_TRUE(WriteRawFile(f + "/src", {"a\xEF\xBF\xBD.mp3"}, "twin"));
         },
         1, "/src/a\\xFF.mp3: name is not valid UTF-8 [UNMATCHED]", "Different"},
        {"a name holding a backslash", "", [](const QString& f) { Write(f, "src/a\\b.mp3", "slash"); }, 1,
         "a name holding a backslash cannot be placed on a destination [UNMATCHED]", "Different"},
        {"a planned file named like the device log", "",
         [](const QString& f) { Write(f, "src/DNXCopy Hostile.log", "planned"); }, 0,
         "Log file not written to Drive ", "Complete"},
        {"a link on the destination to a folder outside", "",
         [](const QString& f) {
             Write(f, "outside/victim.mp3", "victim");
             ASSERT_TRUE(QFile::link(f + "/outside", f + "/dest/Book"));
         },
         1, "[FAILED] - Error", "Failed"},
        {"a source folder that cannot be read", "",
         [](const QString& f) {
             Write(f, "src/Locked/inside.mp3", "locked");
             ASSERT_TRUE(QFile::setPermissions(f + "/src/Locked", QFile::Permissions{}));
         },
         1, "/src/Locked/: it cannot be read (Permission denied) [UNMATCHED]", "Different"},
        {"a source file that cannot be read", "",
         [](const QString& f) {
             Write(f, "src/secret.mp3", "secret");
             ASSERT_TRUE(QFile::setPermissions(f + "/src/secret.mp3", QFile::Permissions{}));
         },
         1, "/src/secret.mp3: it cannot be read (Permission denied) [UNMATCHED]", "Different"},
        {"Ctrl-C during the copy",
         "",
         {},
         1,
         "Cancelling every job; a second Ctrl-C ends the tool at once.",
         "Cancelled",
         SIGINT},
        {"a shutdown during the copy",
         "",
         {},
         1,
         "SIGTERM received: cancelling every job; a second one ends the tool at once.",
         "Cancelled",
         SIGTERM},
        {"the terminal closed during the copy",
         "",
         {},
         1,
         "SIGHUP received: cancelling every job; a second one ends the tool at once.",
         "Cancelled",
         SIGHUP},
    };
    int n = 0;
    for (const THostileCase& c : cases)
        Check(c, FDir.File(QString("case%1").arg(++n)));
}

// A destination that cannot take the files fails with the system's reason.
TEST_F(HostileCasesCli, FullAndReadOnlyDestinationsFail) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system in memory needs the administrator's rights";
    const THostileCase cases[] = {
        {"a full destination", "",
         [](const QString& f) { Write(f, "src/Big/big.mp3", QByteArray(1 << 20, 'b')); }, 1,
         "No space left on device", "Failed", 0, "size=256k"},
        {"a read-only destination", "", {}, 1, "Read-only file system", "Failed", 0, "ro,size=1m"},
    };
    int n = 0;
    for (const THostileCase& c : cases)
        Check(c, FDir.File(QString("mounted%1").arg(++n)));
}

void HostileCasesCli::Check(const THostileCase& c, const QString& folder) {
    SCOPED_TRACE(c.Name);
    Write(folder, "src/Book/01 One.mp3", QByteArray(5000, '1'));
    Write(folder, "src/Book/02 Two.mp3", "two");
    Write(folder, "src/top.mp3", "top");
    // Enough to copy that the signal comes while it is copied.
    for (int i = 0; c.Signal != 0 && i < 64; ++i)
        Write(folder, QString("src/Big/%1.mp3").arg(i), QByteArray(4 << 20, char('a' + i % 26)));
    const QString dest = folder + "/dest";
    QDir().mkpath(dest);
    if (!c.Tmpfs.isEmpty())
        ASSERT_EQ(RunTool("mount", {"-t", "tmpfs", "-o", c.Tmpfs, "tmpfs", dest}), QString());
    if (c.Plant)
        c.Plant(folder);
    // A new project's defaults: nothing deleted, nothing replaced, no content check.
    const QString project =
        FDir.Write(QDir(FDir.Path()).relativeFilePath(folder) + "/hostile.dnxcopy",
                   Bom + ("[VelmoCopy Project Options]\r\nProjectTitle=Hostile\r\nMultiLevelFolders=4\r\n" +
                          c.Options + "\r\n\r\n[VelmoCopy Project Files]\r\n" + folder + "/src | \r\n")
                             .toUtf8());
    const auto before = Outside(folder);

    const TRun r = Copy(project, dest, c.Signal);

    const std::string output = r.Out.toStdString() + r.Err.toStdString();
    EXPECT_EQ(r.ExitCode, c.ExitCode) << output;
    EXPECT_TRUE((r.Out + r.Err).contains(c.Line)) << output;
    EXPECT_EQ(TableState(r, dest), c.State) << output;
    if (r.ExitCode == 0) {
        EXPECT_EQ(Copied(folder), ReadRawTree(folder + "/src"));
    }
    EXPECT_EQ(Outside(folder), before);
    if (!c.Tmpfs.isEmpty()) {
        EXPECT_EQ(RunTool("umount", {dest}), QString());
    }
    // What a case made unreadable is removed all the same when the tests do not run as root.
    RunTool("chmod", {"-R", "u+rwX", folder});
    RemoveRawTree(folder);
}

// A killed run keeps its record: the main log is written while the tool runs, not at its end.
TEST_F(HostileCasesCli, AKilledRunKeepsItsMainLog) {
    const QString source = FDir.Write("src/a.mp3", "a");
    QDir().mkpath(FDir.File("dest"));
    const QString project =
        FDir.Write("killed.dnxcopy", Bom +
                                         "[VelmoCopy Project Options]\r\nProjectTitle=Killed\r\n\r\n"
                                         "[VelmoCopy Project Files]\r\n" +
                                         FDir.File("src").toUtf8() + " | \r\n");
    // A lease on the source holds the copy still: opening it waits until the lease goes (or the
    // system's lease-break time passes), as a slow source would. The lease's notice is not wanted.
    const auto notice = ::signal(SIGIO, SIG_IGN);
    const int leased = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::fcntl(leased, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
    const QString log = FDir.File("main.log");
    QProcess p;
    p.setProcessEnvironment(Environment({}));
    p.start(DNX_CLI_PATH, {"copy", "--log", log, project, FDir.File("dest")});
    const auto logged = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QElapsedTimer waited;
    waited.start();
    while (!logged().contains("Copying project \"Killed\"") && waited.elapsed() < 20000)
        p.waitForFinished(50);
    const bool running = p.state() == QProcess::Running;
    // A process that has ended has no id: kill(0) would reach the tests themselves.
    if (p.processId() > 0)
        ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
    ::fcntl(leased, F_SETLEASE, F_UNLCK);
    ::close(leased);
    ::signal(SIGIO, notice);
    EXPECT_TRUE(running) << "the copy ended while its source was held";
    const QByteArray bytes = logged();
    EXPECT_TRUE(bytes.startsWith(Bom + QByteArray(1, '2'))) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.contains("Copying project \"Killed\"")) << bytes.toStdString();
}

// Another process on the destination (here flock(1), as any program holding the lock would):
// the copy is refused at once and nothing is written.
TEST_F(HostileCasesCli, ADestinationInUseByAnotherProcessIsRefused) {
    if (!QFileInfo(QStringLiteral("/run/lock")).isWritable())
        GTEST_SKIP() << "the tool keeps its locks in /run/lock only where it may write there";
    const QString dest = FDir.File("dest");
    QDir().mkpath(dest);
    FDir.Write("src/a.mp3", "a");
    const QString project =
        FDir.Write("busy.dnxcopy", Bom +
                                       "[VelmoCopy Project Options]\r\nProjectTitle=Busy\r\n\r\n"
                                       "[VelmoCopy Project Files]\r\n" +
                                       FDir.File("src").toUtf8() + " | \r\n");
    struct stat root {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &root), 0);
    const QString lock = QStringLiteral("/run/lock/DNXCopy-destination-%1-%2.lock")
                             .arg(quint64(root.st_dev))
                             .arg(quint64(root.st_ino));
    // Inode numbers come again: a file left by an earlier holder of the same key goes first.
    QFile::remove(lock);
    QProcess holder;
    holder.start("flock", {"--exclusive", lock, "sh", "-c", "echo held; exec sleep 120"});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "flock(1) could not take " << lock.toStdString();

    const TRun r = Run({"copy", project, dest});
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(r.ExitCode, 1) << r.Out.toStdString() << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(" refused: another job runs on it, in another program"))
        << r.Out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest + "/a.mp3"));
    QFile::remove(lock);
}

} // namespace
