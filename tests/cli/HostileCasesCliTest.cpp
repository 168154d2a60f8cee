#include <functional>

#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "CliFixture.h"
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
    // Sends Ctrl-C once the copy began.
    bool Interrupt = false;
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

    // Runs the copy; with interrupt, Ctrl-C goes once the first file is being copied.
    TRun Copy(const QString& project, const QString& dest, bool interrupt) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DNXCOPY_USER_DIR", FDir.File("user"));
        env.insert("DNXCOPY_SHARED_DIR", FDir.File("shared"));
        p.setProcessEnvironment(env);
        p.start(DNX_CLI_PATH, {"copy", "--yes", "--log", FDir.File("main.log"), project, dest});
        QByteArray out;
        if (interrupt) {
            QElapsedTimer waited;
            waited.start();
            while (!out.contains("Copy \"") && waited.elapsed() < 60000 && p.waitForReadyRead(60000))
                out += p.readAllStandardOutput();
            ::kill(pid_t(p.processId()), SIGINT);
        }
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), out + p.readAllStandardOutput(), p.readAllStandardError()};
    }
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
         "/Book/01 One.mp3 - has different file content Source="},
        {"a kept file equal to its source", "",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(5000, '1')); }, 0,
         "01 One.mp3\" bypassed, target file already exists [OK]"},
        {"what a killed run left: a part of a file", "",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(1000, '1')); }, 1,
         "- is wrong size (1000 instead of 5000 bytes) [UNMATCHED]"},
        {"the re-run of a killed run replaces what changed", "OverwriteFiles=1",
         [](const QString& f) { Write(f, "dest/Book/01 One.mp3", QByteArray(1000, '1')); }, 0,
         "Verify drive"},
        {"a file below a path past the system's limit", "",
         [](const QString& f) { ASSERT_TRUE(WriteRawFile(f + "/src", DeepPath(), "deep")); }, 0,
         "/deep.mp3 [OK]"},
        {"a name that is not UTF-8 beside its U+FFFD twin", "",
         [](const QString& f) {
             ASSERT_TRUE(WriteRawFile(f + "/src", {"a\xFF.mp3"}, "raw"));
             ASSERT_TRUE(WriteRawFile(f + "/src", {"a\xEF\xBF\xBD.mp3"}, "twin"));
         },
         1, "/src/a\\xFF.mp3: name is not valid UTF-8 [UNMATCHED]"},
        {"a name holding a backslash", "", [](const QString& f) { Write(f, "src/a\\b.mp3", "slash"); }, 1,
         "a name holding a backslash cannot be placed on a destination [UNMATCHED]"},
        {"a planned file named like the device log", "",
         [](const QString& f) { Write(f, "src/DNXCopy Hostile.log", "planned"); }, 0,
         "Log file not written to Drive "},
        {"a link on the destination to a folder outside", "",
         [](const QString& f) {
             Write(f, "outside/victim.mp3", "victim");
             ASSERT_TRUE(QFile::link(f + "/outside", f + "/dest/Book"));
         },
         1, "[FAILED] - Error"},
        {"Ctrl-C during the copy",
         "",
         {},
         1,
         "Cancelling every job; a second Ctrl-C ends the tool at once.",
         true},
    };
    int n = 0;
    for (const THostileCase& c : cases) {
        const QString folder = FDir.File(QString("case%1").arg(++n));
        Write(folder, "src/Book/01 One.mp3", QByteArray(5000, '1'));
        Write(folder, "src/Book/02 Two.mp3", "two");
        Write(folder, "src/top.mp3", "top");
        // Enough to copy that Ctrl-C comes while it is copied.
        for (int i = 0; c.Interrupt && i < 64; ++i)
            Write(folder, QString("src/Big/%1.mp3").arg(i), QByteArray(4 << 20, char('a' + i % 26)));
        QDir().mkpath(folder + "/dest");
        if (c.Plant)
            c.Plant(folder);
        // A new project's defaults: nothing deleted, nothing replaced, no content check.
        const QString project = FDir.Write(
            QString("case%1/hostile.dnxcopy").arg(n),
            Bom + ("[VelmoCopy Project Options]\r\nProjectTitle=Hostile\r\nMultiLevelFolders=4\r\n" +
                   c.Options + "\r\n\r\n[VelmoCopy Project Files]\r\n" + folder + "/src | \r\n")
                      .toUtf8());
        const auto before = Outside(folder);

        const TRun r = Copy(project, folder + "/dest", c.Interrupt);

        const std::string output = r.Out.toStdString() + r.Err.toStdString();
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name << "\n" << output;
        EXPECT_TRUE((r.Out + r.Err).contains(c.Line)) << c.Name << "\n" << output;
        if (r.ExitCode == 0) {
            EXPECT_EQ(Copied(folder), ReadRawTree(folder + "/src")) << c.Name;
        }
        EXPECT_EQ(Outside(folder), before) << c.Name;
        RemoveRawTree(folder);
    }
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
