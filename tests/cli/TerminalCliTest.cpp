#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "CliFixture.h"

namespace {

// What a terminal shows of the bytes written to it: carriage returns go back to the start of the
// line, "erase to end of line" cuts it there, line feeds end it.
QStringList ScreenLines(const QByteArray& bytes) {
    QStringList lines;
    QString line;
    qsizetype cursor = 0;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (text.mid(i, 3) == QLatin1String("\x1b[K")) {
            line.truncate(cursor);
            i += 2;
        } else if (c == u'\r') {
            cursor = 0;
        } else if (c == u'\n') {
            lines << line;
            line.clear();
            cursor = 0;
        } else {
            if (cursor < line.size())
                line[cursor] = c;
            else
                line += c;
            ++cursor;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The tool run as in a terminal window: its terminal is a pseudo-terminal whose other end the test
// reads, and a Ctrl-C typed there reaches it as from a keyboard.
class TerminalCli : public CliTest {
protected:
    int FMaster = -1;
    int FSlave = -1;

    void SetUp() override { ASSERT_EQ(::openpty(&FMaster, &FSlave, nullptr, nullptr, nullptr), 0); }
    void TearDown() override {
        ::close(FMaster);
        ::close(FSlave);
    }

    void Start(QProcess& p, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DNXCOPY_USER_DIR", FDir.File("user"));
        env.insert("DNXCOPY_SHARED_DIR", FDir.File("shared"));
        p.setProcessEnvironment(env);
        const int slave = FSlave;
        p.setChildProcessModifier([slave] {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
        });
        p.start(DNX_CLI_PATH, args);
        ASSERT_TRUE(p.waitForStarted());
    }

    // Reads what the terminal got until the text appears or the process has ended and nothing is
    // left to read.
    bool ReadUntil(QProcess& p, QByteArray& seen, const QByteArray& text) {
        const QDeadlineTimer deadline(60000);
        bool ended = false;
        while (!seen.contains(text) && !deadline.hasExpired()) {
            char buffer[4096];
            const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, n);
            else if (ended)
                break;
            else
                ended = p.state() == QProcess::NotRunning || p.waitForFinished(10);
        }
        return seen.contains(text);
    }
};

TEST_F(TerminalCli, CopyShowsProgressAndCtrlCPrintsOneWholeLine) {
    QRandomGenerator random(7);
    // Enough to be still running when the Ctrl-C comes, on a busy machine too.
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        FDir.Write(QString("src/Part %1.mp3").arg(i, 3, 10, QChar('0')), bytes);
    }
    const QString project = FDir.Write(
        "Big.dnxcopy", Bom + "[VelmoCopy Project Options]\r\nProjectTitle=Big\r\nVerifyFileMD5=3\r\n"
                             "InitializeDrive=0\r\n\r\n[VelmoCopy Project Files]\r\nsrc | \r\n");
    QDir().mkpath(FDir.File("dest"));
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);

    QProcess p;
    Start(p, {"copy", project, FDir.File("dest")});
    QByteArray seen;
    ASSERT_TRUE(ReadUntil(p, seen, "Copying 1 destination, 200 files (200MB) each: ")) << seen.toStdString();
    ASSERT_EQ(::write(FMaster, "\x03", 1), 1);
    // The table's row, which comes after the device log's own "Cancelled" line.
    ReadUntil(p, seen, (FDir.File("dest") + "  Cancelled ").toUtf8());
    ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(60000));

    EXPECT_EQ(p.exitCode(), 1);
    const QStringList screen = ScreenLines(seen);
    EXPECT_TRUE(screen.contains("Cancelling every job; a second Ctrl-C ends the tool at once."))
        << screen.join('\n').toStdString();
    // Every line the jobs printed stands whole; the progress line is gone from the screen.
    for (const QString& line : screen)
        EXPECT_FALSE(line.contains("each: ")) << line.toStdString();
    EXPECT_TRUE(
        screen
            .filter(QRegularExpression("^" + QRegularExpression::escape(FDir.File("dest")) + " +Cancelled "))
            .size() == 1)
        << screen.join('\n').toStdString();
}

} // namespace
