/*
 * Checks the message helpers in two modes. With no host installed, each dialog type must return
 * its cautious answer. With a TRecordingHost installed, errors must be logged before their dialog
 * is shown, and warnings must go to the debug log. Line breaks must reach the host as CRLF, and
 * calls made on a worker thread must reach the host and hooks on the GUI thread while the worker
 * waits for the answer. The fixture points the dialog host and both log hooks at one Events list,
 * so a single list shows the order of logs and dialogs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "QelLogHooks.h"
#include "QelMsgDlg.h"

namespace {

// Answers every dialog with a fixed result and notes what it was asked, and on which thread.
class TRecordingHost : public IQelDialogHost {
public:
    explicit TRecordingHost(int answer) : FAnswer(answer) {}
    int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString& caption) override {
        // The expected strings in the tests are built from this format; for example, an error with
        // caption "Copy" is recorded as "dialog 0 Copy: Disk full".
        Events << QStringLiteral("dialog %1 %2: %3").arg(type).arg(caption, text);
        NoteThread();
        return FAnswer;
    }
    void NoteThread() {
        // The &= keeps the flag false once any single call has run off the GUI thread, so one
        // stray call fails the check.
        AllOnGuiThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    QStringList Events;
    bool AllOnGuiThread = true;

private:
    // Every dialog gets this answer, whatever its type or text.
    int FAnswer;
};

// Installs a host and log hooks that record into the host's event list; removes them after.
class Messages : public ::testing::Test {
protected:
    void Install(TRecordingHost& host) {
        SetQelDialogHost(&host);
        // The hook captures the host by reference, so it must be cleared before the host goes
        // away; the fixture's destructor does that.
        SetQelErrorLogHook([&host](const QString& line) {
            host.Events << QStringLiteral("error log: ") + line;
            host.NoteThread();
        });
        // This hook does not call NoteThread, so only dialogs and error-log lines count toward
        // AllOnGuiThread.
        SetQelDebugLogHook(
            [&host](const QString& line) { host.Events << QStringLiteral("debug log: ") + line; });
    }
    ~Messages() override {
        SetQelDialogHost(nullptr);
        SetQelErrorLogHook(nullptr);
        SetQelDebugLogHook(nullptr);
    }
};

} // namespace

// No Install here, so the helpers run with no host, as the previous test's destructor left them.
// Types offering Cancel answer mrCancel, yes/no answers mrNo, and single-button types answer mrOk.
TEST_F(Messages, HeadlessHostAnswersWithTheSafeChoice) {
    const struct {
        TQelMsgDlgType Type;
        int Expected;
    } cases[] = {
        {qmtError, mrOk},
        {qmtErrorRetryCancel, mrCancel},
        {qmtWarning, mrOk},
        {qmtInformation, mrOk},
        {qmtOkCancel, mrCancel},
        {qmtYesNo, mrNo},
        {qmtAddCancel, mrCancel},
        {qmtUpdateCancel, mrCancel},
        {qmtRefreshCancel, mrCancel},
        {qmtYesNoCancel, mrCancel},
        {qmtAppendReplaceCancel, mrCancel},
        {qmtAddUpdateCancel, mrCancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowMessageDialog(QStringLiteral("text"), c.Type), c.Expected) << c.Type;
    // The numbers are message ids. The bool helpers give false for the Cancel or No answer.
    EXPECT_FALSE(ConfirmOkCancel(2003));
    EXPECT_FALSE(ConfirmYesNo(2004));
    EXPECT_EQ(AskYesNoCancel(2020, {QStringLiteral("Project")}), mrCancel);
}

// The error line is logged before its dialog. The warning is logged with its original LF but shown
// with CRLF, and with no caption the line reads "dialog 2 : ...".
TEST_F(Messages, ErrorsAndWarningsAreLoggedThenShown) {
    TRecordingHost host(mrOk);
    Install(host);
    ShowErrorMesg(QStringLiteral("Disk full"), QStringLiteral("Copy"));
    ShowWarningMesg(QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(host.Events, QStringList({
                               QStringLiteral("error log: ERROR: Disk full"),
                               QStringLiteral("dialog 0 Copy: Disk full"),
                               QStringLiteral("debug log: WARNING: Line one\nLine two"),
                               QStringLiteral("dialog 2 : Line one\r\nLine two"),
                           }));
}

// Each bool helper is true only for its own affirmative answer: mrYes confirms YesNo but not
// OkCancel, and mrOk the reverse.
TEST_F(Messages, QuestionsReturnTheHostsAnswer) {
    TRecordingHost yes(mrYes);
    Install(yes);
    EXPECT_TRUE(ConfirmYesNo(2004));
    EXPECT_FALSE(ConfirmOkCancel(2003));
    // Two message ids are joined with a blank line between them: "Mesg #2010", CRLF CRLF, "Mesg
    // #2012".
    EXPECT_EQ(AskYesNoCancel({2010, 2012}, {}, QStringLiteral("Copy")), mrYes);
    EXPECT_EQ(yes.Events.last(), QStringLiteral("dialog 9 Copy: Mesg #2010\r\n\r\nMesg #2012"));

    TRecordingHost ok(mrOk);
    Install(ok);
    EXPECT_TRUE(ConfirmOkCancel(2003));
    EXPECT_FALSE(ConfirmYesNo(2004));
}

TEST_F(Messages, WorkerWaitsWhileTheGuiThreadLogsAndShows) {
    TRecordingHost host(mrYes);
    Install(host);
    bool answer = false;
    QThread* worker = QThread::create([&answer] {
        ShowErrorMesg(QStringLiteral("from worker"));
        answer = ConfirmYesNo(2004);
    });
    // The test expects the host and hooks to run on this thread, so the worker's calls are served
    // while this event loop spins; the loop ends when finished makes it quit.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished can be emitted before the thread has fully stopped, so the test waits before
    // deleting it.
    worker->wait();
    delete worker;

    EXPECT_TRUE(answer);
    EXPECT_TRUE(host.AllOnGuiThread);
    // The three events are the error log line, the error dialog and the yes/no dialog.
    ASSERT_EQ(host.Events.size(), 3);
    EXPECT_EQ(host.Events[0], QStringLiteral("error log: ERROR: from worker"));
}

// CR, LF and CRLF each become one CRLF, and LF followed by CR counts as two breaks: "a\n\rb\r"
// becomes "a\r\n\r\nb\r\n".
TEST(LineBreaks, BecomeCrLf) {
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"one", "one"},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb\r", "a\r\n\r\nb\r\n"},
        {"\n\n", "\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeLineBreaks(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Expected)) << c.Text;
}
