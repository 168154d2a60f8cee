/*
 * Tests TApplicationRun, which brings the program's services up for its lifetime: language,
 * messages, player definitions, window dialogs, hints and a main log written as it grows.
 * Destroying it ends the log, stores the settings and empties the player definitions. A second
 * test checks that an exception thrown while delivering an event is logged, shown as an error
 * dialog and survived. A third starts the real program and sends it SIGTERM and then SIGHUP, and
 * expects the same orderly end as closing the window.
 */
#include <cstring>
#include <stdexcept>

#include <signal.h>

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "ApplicationRun.h"
#include "MainLog.h"
#include "QelHint.h"
#include "QelIniFiles.h"
#include "QelMessageDialog.h"
#include "QelTranslate.h"
#include "ShellFixture.h"
#include "SoundPlayer.h"
#include "TempDir.h"
#include "VelmoCopyPlayers.h"

namespace {

class TThrowingObject : public QObject {
public:
    // Every event throws, so sending any event raises an exception inside Qt's event delivery.
    bool event(QEvent*) override { throw std::runtime_error("Disk full"); }
};

QStringList FileTexts(const QString& fileName) {
    QFile file(fileName);
    // A log file that does not exist yet reads as no lines, so waiting loops can keep polling it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    // Skips the first three bytes of the file, splits on CRLF, drops empty lines and cuts the
    // 24-character time stamp from each line.
    for (const QString& line : QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n")))
        if (!line.isEmpty())
            texts << line.mid(24);
    return texts;
}

using StartupTest = ShellTest;

} // namespace

TEST_F(StartupTest, RunBringsTheServicesUpAndWritesEverythingAtExit) {
    // The settings choose English, so the message text checked below is known.
    FTemp.Write(QStringLiteral("user/DNXCopy.ini"), "[ProgramOptions]\r\nLanguage=english\r\n");
    QString logFile;
    {
        TApplicationRun run(QStringLiteral("1.2.3.4"));
        EXPECT_EQ(CurrentLanguage().toLower(), QStringLiteral("english"));
        EXPECT_EQ(GetMesg(2004), QStringLiteral("Drives are still being processed. Stop them and exit?"));
        EXPECT_FALSE(PlayerDefinitions().ReadSections().isEmpty());
        // The run replaces the fixture's scripted host with the window-based one.
        EXPECT_NE(dynamic_cast<TQelWindowDialogHost*>(&QelDialogHost()), nullptr);
        EXPECT_NE(QelHintModule(), nullptr);
        ASSERT_NE(MainLog(), nullptr);
        EXPECT_EQ(MainLogTexts().value(0), QStringLiteral("DNXCopy 1.2.3.4 started"));
        logFile = MainLog()->FileName();
        // The log reaches its file while the program runs, not only at exit; the test polls for up
        // to 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return FileTexts(logFile).size() == 1; }, 20000))
            << "the file grows with the log";

        Settings().LastTargetPlayer = QStringLiteral("Victor");
        // A setting changed in memory is not in the file until the run ends.
        EXPECT_FALSE(TQelIniFile(SettingsPath())
                         .ValueExists(QStringLiteral("DNXCopy Options"), QStringLiteral("LastTargetPlayer")));
    }
    // Leaving the scope destroys the run: the main log is gone, its file ends with the ended line,
    // the settings are stored and the player definitions are empty.
    EXPECT_EQ(MainLog(), nullptr);
    const QStringList texts = FileTexts(logFile);
    EXPECT_EQ(texts.value(0), QStringLiteral("DNXCopy 1.2.3.4 started"));
    EXPECT_EQ(texts.value(texts.size() - 1), QStringLiteral("DNXCopy 1.2.3.4 ended"));
    const TQelIniFile stored(SettingsPath());
    EXPECT_EQ(stored.ReadString(QStringLiteral("DNXCopy Options"), QStringLiteral("LastTargetPlayer"), {}),
              QStringLiteral("Victor"));
    EXPECT_TRUE(PlayerDefinitions().ReadSections().isEmpty());
}

TEST_F(StartupTest, UnexpectedErrorsAreLoggedShownAndSurvived) {
    TApplicationRun run(QStringLiteral("1.2.3.4"));
    // The run installed its own dialog host, so the scripted one is put back to record the error
    // dialog.
    SetQelDialogHost(&FDialogs);
    TThrowingObject thrower;
    QEvent event(QEvent::User);
    // sendEvent delivers at once; the exception is expected to be caught before sendEvent returns,
    // or the test process would end here.
    QCoreApplication::sendEvent(&thrower, &event);

    const QStringList log = MainLogTexts();
    // The error appears twice in the main log, once as a plain line and once with the ERROR
    // prefix.
    EXPECT_TRUE(log.contains(QStringLiteral("Disk full")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: Disk full")));
    ASSERT_EQ(FDialogs.Asked.size(), 1);
    EXPECT_EQ(FDialogs.Asked[0].first, QStringLiteral("Disk full"));
    EXPECT_EQ(FDialogs.Asked[0].second, qmtError);
}

// A shutdown, a service stop or a closed terminal ends the program as closing its window does:
// the settings are stored and the main log, which was written as it grew, ends with its
// " ended" line.
TEST(ProgramEnd, SigtermAndSighupEndTheProgramAsClosingTheWindow) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        // sigabbrev_np gives the signal's short name, such as TERM, which is used for the trace
        // and for the expected log line.
        SCOPED_TRACE(::sigabbrev_np(signal));
        TTempDir temp;
        ASSERT_TRUE(QDir().mkpath(temp.File(QStringLiteral("runtime"))));
        QFile::setPermissions(temp.File(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.File(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DNXCOPY_USER_DIR"), temp.File(QStringLiteral("user")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DNX_APP_PATH), {});
        ASSERT_TRUE(program.waitForStarted());
        const auto logTexts = [&temp] {
            const QStringList logs = QDir(temp.File(QStringLiteral("user")))
                                         .entryList({QStringLiteral("DNXCopy *.log")}, QDir::Files);
            // The log file is found by a name pattern, and its lines are read only when exactly
            // one file matches.
            return logs.size() == 1 ? FileTexts(temp.File(QStringLiteral("user/") + logs[0])) : QStringList();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !logTexts().isEmpty(); }, 20000))
            << "the main log is written while the program runs";
        EXPECT_TRUE(logTexts().value(0).endsWith(QStringLiteral(" started")));

        // A process that has ended has no id: kill(0) would reach the tests themselves.
        ASSERT_GT(program.processId(), 0);
        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QStringList texts = logTexts();
        // For SIGTERM the expected line is "SIGTERM received: ending as on closing the window".
        EXPECT_TRUE(texts.contains(QStringLiteral("SIG%1 received: ending as on closing the window")
                                       .arg(QString::fromLatin1(::sigabbrev_np(signal)))))
            << texts.join(u'\n').toStdString();
        EXPECT_TRUE(texts.value(texts.size() - 1).endsWith(QStringLiteral(" ended")));
        // The settings file exists only because the program stored its settings while ending.
        EXPECT_TRUE(QFile::exists(temp.File(QStringLiteral("user/DNXCopy.ini"))));
    }
}
