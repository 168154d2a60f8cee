/*
 * Tests the main log: its file name and time stamps, stamping of each line and the LineAdded
 * signal, when lines reach the file, and the global log opened, fed through hooks and closed. Each
 * test points the user directory at a temporary folder and guards the settings. The fixture closes
 * the global log on destruction, so a test that stops early leaves none open for the next.
 */
#include <gtest/gtest.h>

#include <ctime>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "EnvironmentGuard.h"
#include "MainLog.h"
#include "QelApplication.h"
#include "QelLogHooks.h"
#include "SettingsGuard.h"
#include "TempDir.h"

namespace {

QStringList FileLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The file must begin with a UTF-8 byte-order mark, which is cut off before splitting.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // Every line ends in CRLF, so the split leaves one empty last element.
    EXPECT_EQ(lines.takeLast(), QString());
    return lines;
}

QString TextOf(const QString& line) {
    // Skips the 23-character stamp "yyyy-MM-dd hh:mm:ss.zzz" and the space after it.
    return line.mid(24);
}

class MainLogTest : public ::testing::Test {
protected:
    // FTemp is declared before FUserDir, so it is built first and its path exists when the
    // environment guard takes it.
    MainLogTest() : FUserDir("DNXCOPY_USER_DIR", FTemp.Path().toUtf8()) {}
    ~MainLogTest() override { CloseMainLog(QStringLiteral("1.2.3.4")); }

    TTempDir FTemp;
    TEnvironmentGuard FUserDir;
    TSettingsGuard FSettings;
};

} // namespace

TEST_F(MainLogTest, NamesTheFileAfterTheStartTimeInTheUserFolder) {
    const QDateTime start(QDate(2026, 12, 11), QTime(17, 33, 44, 512));
    EXPECT_EQ(TMainLog::FileNameFor(start),
              FTemp.Path() + QStringLiteral("/DNXCopy 2026-12-11 17-33-44.log"));
    EXPECT_EQ(TMainLog::TimeStamp(start), QStringLiteral("2026-12-11 17:33:44.512"));
}

TEST_F(MainLogTest, TimeStampsArePaddedAsTheLocaleFormatPadsThem) {
    const QDateTime times[] = {
        {QDate(2026, 1, 2), QTime(3, 4, 5, 6)},
        {QDate(987, 10, 31), QTime(0, 0, 0, 0)},
        {QDate(9999, 12, 31), QTime(23, 59, 59, 999)},
        {QDate(12345, 6, 7), QTime(8, 9, 10, 11)},
    };
    for (const QDateTime& time : times)
        EXPECT_EQ(TMainLog::TimeStamp(time), time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
}

TEST_F(MainLogTest, StampsThisMomentInTheLocalTimeZone) {
    {
        // A stamp made just before in another zone must not carry over.
        const TEnvironmentGuard zone("TZ", "<-07>7");
        ::tzset();
        TMainLog::NowStamp();
    }
    {
        // Far from universal time, so that a stamp in the wrong zone falls outside the bracket.
        const TEnvironmentGuard zone("TZ", "<+0530>-5:30");
        ::tzset();
        const QString before = TMainLog::TimeStamp(QDateTime::currentDateTime());
        const QString now = TMainLog::NowStamp();
        const QString after = TMainLog::TimeStamp(QDateTime::currentDateTime());
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
        // A stamp in the wrong zone would be hours off and fall outside the bracket; 23 is the
        // stamp's fixed length.
        EXPECT_EQ(now.size(), 23);
    }
    ::tzset();
}

TEST_F(MainLogTest, StampsEveryLineAndTellsListeners) {
    // With an empty file name the log keeps lines in memory only, so Save returns false (496).
    TMainLog log{QString()};
    QStringList heard;
    QObject::connect(&log, &TMainLog::LineAdded, [&](const QString& line) { heard << line; });
    log.Add(QStringLiteral("Refresh selected"));
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Refresh selected$)"))
            .match(log.Lines().first())
            .hasMatch())
        << log.Lines().first().toStdString();
    EXPECT_EQ(heard, log.Lines());
    EXPECT_FALSE(log.Save());
}

TEST_F(MainLogTest, SavesOnFailedLinesAndInDebugModeOnly) {
    struct Case {
        int debug;
        const char* text;
        bool saved;
    } cases[] = {
        {0, "Refresh selected", false},
        {0, "Format E: [FAILED] - Error 5 - Access denied", true},
        {1, "Refresh selected", true},
        {3, "Refresh selected", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Settings().Debug = c.debug;
        const QString fileName = FTemp.File(QStringLiteral("case.log"));
        QFile::remove(fileName);
        TMainLog log(fileName);
        log.Add(QStringLiteral("first"));
        // A line added with debug off still reaches the file once saving happens, so all three
        // lines are written. For debug 0 and an ordinary text nothing is saved. The "[FAILED]"
        // line saves with debug 0.
        Settings().Debug = 0;
        log.Add(QStringLiteral("quiet"));
        Settings().Debug = c.debug;
        log.Add(QString::fromUtf8(c.text));
        if (c.saved) {
            const QStringList lines = FileLines(fileName);
            ASSERT_EQ(lines.size(), 3);
            EXPECT_EQ(TextOf(lines[0]), QStringLiteral("first"));
            EXPECT_EQ(TextOf(lines[2]), QString::fromUtf8(c.text));
        } else {
            EXPECT_FALSE(QFile::exists(fileName));
        }
    }
}

// A crash or a kill keeps what was logged a few seconds before: the file grows with the log,
// each line once.
TEST_F(MainLogTest, TheFileGrowsWithTheLog) {
    const QString fileName = FTemp.File(QStringLiteral("growing.log"));
    TMainLog log(fileName);
    const auto reaches = [&fileName](int count) {
        // Polls up to 20000 ms, turning the event loop between reads in case the write is queued
        // on it.
        QDeadlineTimer deadline(20000);
        while (FileLines(fileName).size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(50);
        }
        // An exact count, so a line written twice fails the test.
        return FileLines(fileName).size() == count;
    };
    log.Add(QStringLiteral("first"));
    ASSERT_TRUE(reaches(1));
    log.Add(QStringLiteral("second"));
    log.Add(QStringLiteral("third"));
    ASSERT_TRUE(reaches(3));
    QStringList texts;
    for (const QString& line : FileLines(fileName))
        texts << TextOf(line);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_TRUE(log.Save());
    // Saving after the writes adds no repeated lines.
    EXPECT_EQ(FileLines(fileName).size(), 3);
}

TEST_F(MainLogTest, RunOfTheLogFromStartedToEnded) {
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    Settings().Debug = 0;
    OpenMainLog(QStringLiteral("1.2.3.4"));
    ASSERT_NE(MainLog(), nullptr);
    const QString fileName = MainLog()->FileName();
    EXPECT_TRUE(fileName.startsWith(FTemp.Path() + QStringLiteral("/DNXCopy ")));
    EXPECT_EQ(TextOf(MainLog()->Lines().value(0)), QStringLiteral("DNXCopy 1.2.3.4 started"));

    QelErrorLog(QStringLiteral("ERROR: disk gone"));
    QelDebugLog(QStringLiteral("WARNING: not in debug mode"));
    // An "ERROR:" line alone does not write the file, unlike a failed line.
    EXPECT_FALSE(QFile::exists(fileName)) << "saved too early";
    Settings().Debug = 1;
    AddDebugLog(QStringLiteral("debug line"));
    Settings().Debug = 0;

    CloseMainLog(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(MainLog(), nullptr);
    QStringList texts;
    for (const QString& line : FileLines(fileName))
        texts << TextOf(line);
    // The warning sent with debug off is missing, while the error and the debug line added in
    // debug mode appear between the start and end lines.
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("DNXCopy 1.2.3.4 started"), QStringLiteral("ERROR: disk gone"),
                           QStringLiteral("debug line"), QStringLiteral("DNXCopy 1.2.3.4 ended")}));

    // After the end nothing is logged and the hooks lead nowhere.
    AddMainLog(QStringLiteral("late"));
    QelErrorLog(QStringLiteral("late"));
    // The late lines reach no file once the log is closed.
    EXPECT_EQ(FileLines(fileName).size(), 4);
}
