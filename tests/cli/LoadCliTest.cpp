/*
 * Runs the command-line tool once against sixteen destination folders and a generated source tree
 * of 50 folders of 100 small files, then checks the printed summary and each destination's log.
 * The source sizes come from a seeded generator, so every run builds the same tree. After the
 * child process ends, standard output must show a Complete row with the full file count for each
 * destination. In each log, the time-stamped entries must never go back in time, and there must be
 * one successful copy and one successful verify per file.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "CliFixture.h"

namespace {

constexpr int Destinations = 16;
constexpr int Folders = 50;
// 50 folders of 100 files give the 5,000 files that each destination's log must count below.
constexpr int FilesPerFolder = 100;

// Sixteen destinations at once, 5,000 files each, verification on: long, so it runs only when
// DNX_LOAD_TEST is set. Every job must end Complete with its device log whole and in order.
TEST_F(CliTest, SixteenDestinationsOfFiveThousandFiles) {
    if (qEnvironmentVariableIsEmpty("DNX_LOAD_TEST"))
        GTEST_SKIP() << "set DNX_LOAD_TEST=1 to run";
    // Seed 16 fixes every size, so a failing run can be repeated on the same tree. Sizes fall in
    // 100 to 5999 bytes, and the fill letter cycles with n: 'a' for n 0, 'b' for 1, and back to
    // 'a' at 26.
    QRandomGenerator random(16);
    for (int f = 0; f < Folders; ++f)
        for (int n = 0; n < FilesPerFolder; ++n)
            FDir.Write(QString("src/Part %1/%2.mp3").arg(f, 2, 10, QChar('0')).arg(n, 3, 10, QChar('0')),
                       QByteArray(int(random.bounded(100, 6000)), char('a' + n % 26)));
    const QString project = FDir.Write(
        "Load.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Load\r\nMultiLevelFolders=2\r\n"
                              "OnlyExts=mp3\r\nVerifyFileMD5=3\r\nVerifyFileTime=1\r\n\r\n"
                              "[VelmoCopy Project Files]\r\nsrc/*.* | Load\\\r\n");
    QStringList dests;
    for (int d = 0; d < Destinations; ++d) {
        dests << FDir.File(QString("dest%1").arg(d));
        QDir().mkpath(dests.last());
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DNXCOPY_USER_DIR", FDir.File("user"));
    env.insert("DNXCOPY_SHARED_DIR", FDir.File("shared"));
    p.setProcessEnvironment(env);
    p.start(DNX_CLI_PATH, QStringList{"copy", "--yes", project} + dests);
    // A timeout of -1 waits for as long as the run takes. Output is read only after the end, and
    // QProcess keeps it buffered until then.
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const int files = Folders * FilesPerFolder;
    const QRegularExpression stamp("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) ");
    for (const QString& dest : dests) {
        // The row must start with the destination path, then Complete, then exactly 5000 as a
        // separate word. escape keeps path characters literal, and MultilineOption lets ^ match at
        // the start of every output line.
        const QRegularExpression row("^" + QRegularExpression::escape(dest) + " +Complete +" +
                                         QString::number(files) + " ",
                                     QRegularExpression::MultilineOption);
        EXPECT_TRUE(out.contains(row)) << dest.toStdString();
        QFile file(dest + "/DNXCopy Load.log");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << dest.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QDateTime last;
        int copied = 0;
        int verified = 0;
        // Stays -1 until a " Verify drive " line is seen, so an [OK] verify logged before that
        // header fails the EXPECT_GT below; a header on the very first line, index 0, fails it
        // too.
        int verifyStart = -1;
        for (int i = 0; i < lines.size(); ++i) {
            const auto m = stamp.match(lines[i]);
            // A line without a time stamp continues the entry above it.
            ASSERT_TRUE(m.hasMatch() || i > 0) << lines[i].toStdString();
            if (!m.hasMatch())
                continue;
            const QDateTime time = QDateTime::fromString(m.captured(1), "yyyy-MM-dd hh:mm:ss.zzz");
            EXPECT_GE(time, last) << lines[i].toStdString();
            last = time;
            if (lines[i].contains(" Copy \"") && lines[i].endsWith("[OK]"))
                ++copied;
            if (lines[i].contains(" Verify: ") && lines[i].endsWith("[OK]")) {
                ++verified;
                EXPECT_GT(verifyStart, 0);
            }
            if (lines[i].contains(" Verify drive "))
                verifyStart = i;
        }
        // Each file must be logged as copied once and verified once with [OK], 5,000 of each.
        EXPECT_EQ(copied, files) << dest.toStdString();
        EXPECT_EQ(verified, files) << dest.toStdString();
    }
}

} // namespace
