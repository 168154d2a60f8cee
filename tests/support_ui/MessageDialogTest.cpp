/*
 * Tests the message dialog. Each dialog type sets the caption, shows one of four image labels, and
 * shows up to three buttons with their captions, results and default. Other tests cover closing,
 * Enter and Escape, growth with the text up to the screen's work area, line breaks, captions from
 * a [Dialogs] language section, and a host that parents dialogs to the main window, including for
 * a worker thread. Dialogs run modally through exec(). The helpers act either through the dialog's
 * own start timer or by polling for the active modal widget and clicking a named button.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "QelMessageDialog.h"
#include "QelTranslate.h"
#include "TempDir.h"

namespace {

// One button: its object name, its expected caption and the modal result that clicking it returns.
struct TButtonCase {
    const char* Name;
    const char* Caption;
    int Result;
};

// One dialog type: its caption, the one image label shown, the buttons shown (all others hidden)
// and the default button, where an empty name means none.
struct TTypeCase {
    TQelMsgDlgType Type;
    const char* Caption;
    const char* Image;
    std::vector<TButtonCase> Buttons;
    const char* DefaultButton;
};

// Built once in a function-local static. Button3 appears in every type, and Button1 only in the
// three-choice types. The yes/no style types have no default button.
const std::vector<TTypeCase>& TypeCases() {
    static const std::vector<TTypeCase> cases = {
        {qmtError, "Error", "Image1", {{"Button3", "&Close", mrOk}}, "Button3"},
        {qmtErrorRetryCancel,
         "Error",
         "Image1",
         {{"Button2", "&Retry", mrRetry}, {"Button3", "Cancel", mrCancel}},
         "Button2"},
        {qmtWarning, "Warning", "Image2", {{"Button3", "&Close", mrOk}}, "Button3"},
        {qmtInformation, "Information", "Image3", {{"Button3", "&OK", mrOk}}, "Button3"},
        {qmtOkCancel,
         "Confirm",
         "Image4",
         {{"Button2", "&OK", mrOk}, {"Button3", "Cancel", mrCancel}},
         "Button2"},
        {qmtYesNo, "Confirm", "Image4", {{"Button2", "&Yes", mrYes}, {"Button3", "&No", mrNo}}, ""},
        {qmtAddCancel,
         "Confirm",
         "Image4",
         {{"Button2", "&Add", mrOk}, {"Button3", "Cancel", mrCancel}},
         "Button2"},
        {qmtUpdateCancel,
         "Confirm",
         "Image4",
         {{"Button2", "&Update", mrOk}, {"Button3", "Cancel", mrCancel}},
         "Button2"},
        {qmtRefreshCancel,
         "Confirm",
         "Image4",
         {{"Button2", "&Refresh", mrOk}, {"Button3", "Cancel", mrCancel}},
         "Button2"},
        {qmtYesNoCancel,
         "Confirm",
         "Image4",
         {{"Button1", "&Yes", mrYes}, {"Button2", "&No", mrNo}, {"Button3", "Cancel", mrCancel}},
         ""},
        {qmtAppendReplaceCancel,
         "Confirm",
         "Image4",
         {{"Button1", "&Append", mrYes}, {"Button2", "&Replace", mrNo}, {"Button3", "Cancel", mrCancel}},
         ""},
        {qmtAddUpdateCancel,
         "Confirm",
         "Image4",
         {{"Button1", "&Add", mrYes}, {"Button2", "&Update", mrNo}, {"Button3", "Cancel", mrCancel}},
         ""},
    };
    return cases;
}

QPushButton* ButtonOf(const QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Runs the dialog, letting action act on it once it is shown.
int RunDialog(TQelMessageDialog& dialog, const std::function<void(TQelMessageDialog&)>& action) {
    // A zero delay lets the callback run once exec() has started the loop. Timer1 is stopped first
    // so a later tick cannot repeat the action.
    dialog.StartTimer(
        [action](TQelMessageDialog& shown) {
            shown.findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
            action(shown);
        },
        0);
    return dialog.exec();
}

// Clicks a button of the next message dialog that opens, whichever thread asked for it, after
// letting inspect look at the dialog.
void AnswerNextDialog(const char* buttonName, std::function<void(TQelMessageDialog&)> inspect = {}) {
    // Checks every 5 ms for a modal message dialog, because the call that opens it blocks its
    // caller. At the first dialog found, the timer stops and deletes itself, so it answers exactly
    // one dialog. buttonName is captured as a pointer and must outlive the timer.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, buttonName, inspect] {
        auto* dialog = qobject_cast<TQelMessageDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        if (inspect)
            inspect(*dialog);
        ButtonOf(*dialog, buttonName)->click();
    });
    poll->start(5);
}

} // namespace

// Every type is tried with every one of its buttons. Images, visibility, captions and the default
// are checked before the dialog runs, and then the chosen button's result is compared.
TEST(MessageDialog, EachTypeShowsItsButtonsAndReturnsTheirResults) {
    for (const TTypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.Caption + std::string(" type ") + std::to_string(c.Type));
        for (const TButtonCase& pressed : c.Buttons) {
            TQelMessageDialog dialog;
            dialog.ApplyType(c.Type);
            dialog.SetMessage(QStringLiteral("Question?"));
            EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.Caption));
            for (const char* image : {"Image1", "Image2", "Image3", "Image4"})
                EXPECT_EQ(!dialog.findChild<QLabel*>(QString::fromLatin1(image))->isHidden(),
                          qstrcmp(image, c.Image) == 0)
                    << image;
            for (const char* name : {"Button1", "Button2", "Button3"}) {
                const auto shown =
                    std::find_if(c.Buttons.begin(), c.Buttons.end(),
                                 [name](const TButtonCase& b) { return qstrcmp(b.Name, name) == 0; });
                QPushButton* button = ButtonOf(dialog, name);
                EXPECT_EQ(!button->isHidden(), shown != c.Buttons.end()) << name;
                if (shown != c.Buttons.end()) {
                    EXPECT_EQ(button->text(), QString::fromLatin1(shown->Caption)) << name;
                }
                EXPECT_EQ(button->isDefault(), qstrcmp(name, c.DefaultButton) == 0) << name;
            }
            EXPECT_EQ(
                RunDialog(dialog, [&pressed](TQelMessageDialog& d) { ButtonOf(d, pressed.Name)->click(); }),
                pressed.Result)
                << pressed.Name;
        }
    }
}

// Closing the window gives mrCancel even for types without a Cancel button, such as Error and
// YesNo.
TEST(MessageDialog, ClosingTheWindowGivesCancel) {
    for (TQelMsgDlgType type : {qmtError, qmtYesNo, qmtYesNoCancel}) {
        TQelMessageDialog dialog;
        dialog.ApplyType(type);
        EXPECT_EQ(RunDialog(dialog, [](TQelMessageDialog& d) { d.close(); }), mrCancel) << type;
    }
}

// Enter clicks the default, OK. Escape cancels OkCancel. On YesNo, which has no Cancel button,
// Escape leaves the dialog open, so the action clicks Button3 (No) to end it and the result is
// mrNo.
TEST(MessageDialog, EnterPressesTheDefaultAndEscapeOnlyACancelButton) {
    TQelMessageDialog okCancel;
    okCancel.ApplyType(qmtOkCancel);
    EXPECT_EQ(RunDialog(okCancel, [](TQelMessageDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }), mrOk);

    TQelMessageDialog escaped;
    escaped.ApplyType(qmtOkCancel);
    EXPECT_EQ(RunDialog(escaped, [](TQelMessageDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
              mrCancel);

    TQelMessageDialog yesNo;
    yesNo.ApplyType(qmtYesNo);
    bool stillOpen = false;
    EXPECT_EQ(RunDialog(yesNo,
                        [&stillOpen](TQelMessageDialog& d) {
                            QTest::keyClick(&d, Qt::Key_Escape);
                            stillOpen = d.isVisible();
                            ButtonOf(d, "Button3")->click();
                        }),
              mrNo);
    EXPECT_TRUE(stillOpen);
}

// One line keeps the designed height. Twelve lines make the dialog taller but still below the work
// area, with no forced scroll bar. A hundred lines cap the height at the work area and turn the
// vertical scroll bar always on.
TEST(MessageDialog, GrowsWithTheTextUpToTheWorkAreaThenScrolls) {
    const int workArea = QGuiApplication::primaryScreen()->availableGeometry().height();
    auto lines = [](int n) {
        QStringList list;
        for (int i = 1; i <= n; ++i)
            list << QStringLiteral("Line %1").arg(i);
        return list.join(u'\n');
    };

    TQelMessageDialog shortText;
    shortText.ApplyType(qmtInformation);
    const int designed = shortText.height();
    shortText.SetMessage(QStringLiteral("One line"));
    EXPECT_EQ(shortText.height(), designed);

    TQelMessageDialog someLines;
    someLines.ApplyType(qmtInformation);
    someLines.SetMessage(lines(12));
    EXPECT_GT(someLines.height(), designed);
    EXPECT_LT(someLines.height(), workArea);
    EXPECT_NE(someLines.findChild<QPlainTextEdit*>()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    TQelMessageDialog manyLines;
    manyLines.ApplyType(qmtInformation);
    manyLines.SetMessage(lines(100));
    EXPECT_EQ(manyLines.height(), workArea);
    EXPECT_EQ(manyLines.findChild<QPlainTextEdit*>()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// LF, CR and CR LF each end a line, giving four blocks, and Message() returns them joined with LF.
TEST(MessageDialog, ShowsEveryKindOfLineBreak) {
    TQelMessageDialog dialog;
    dialog.ApplyType(qmtWarning);
    dialog.SetMessage(QStringLiteral("one\ntwo\rthree\r\nfour"));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>()->document()->blockCount(), 4);
    EXPECT_EQ(dialog.Message(), QStringLiteral("one\ntwo\nthree\nfour"));
}

// Captions are read when ApplyType runs, so both dialogs keep the file's texts after the file is
// closed again. Yes has no entry and keeps its built-in caption.
TEST(MessageDialog, TakesCaptionsFromTheLanguageFile) {
    const TTempDir dir;
    const QString file = dir.Write(QStringLiteral("Deutsch.lng"),
                                   "[Dialogs]\nError=Fehler\nClose=&Schliessen\nConfirm=Frage\n");
    OpenLanguageFile(file, QString());
    TQelMessageDialog error;
    error.ApplyType(qmtError);
    TQelMessageDialog question;
    question.ApplyType(qmtYesNo);
    OpenLanguageFile(QString(), QString());

    EXPECT_EQ(error.windowTitle(), QStringLiteral("Fehler"));
    EXPECT_EQ(ButtonOf(error, "Button3")->text(), QStringLiteral("&Schliessen"));
    EXPECT_EQ(question.windowTitle(), QStringLiteral("Frage"));
    EXPECT_EQ(ButtonOf(question, "Button2")->text(), QStringLiteral("&Yes"));
}

// The host is installed for the whole process and removed at the end. ConfirmOkCancel blocks until
// the poll clicks Button2 and then returns true. With no language open, the text is "Mesg #2003".
// The second part calls ShowErrorMesg from a worker thread.
TEST(MessageDialog, WindowHostShowsQuestionsAndWorkerErrorsOverTheMainWindow) {
    QMainWindow mainWindow;
    TQelWindowDialogHost host(&mainWindow);
    SetQelDialogHost(&host);

    QWidget* parent = nullptr;
    QString shownText;
    QString caption;
    AnswerNextDialog("Button2", [&](TQelMessageDialog& d) {
        parent = d.parentWidget();
        shownText = d.Message();
        caption = d.windowTitle();
    });
    EXPECT_TRUE(ConfirmOkCancel(2003, {}, QStringLiteral("Fast Copy")));
    EXPECT_EQ(parent, &mainWindow);
    EXPECT_EQ(shownText, QStringLiteral("Mesg #2003"));
    EXPECT_EQ(caption, QStringLiteral("Fast Copy"));

    AnswerNextDialog("Button3");
    bool returned = false;
    QThread* worker = QThread::create([&returned] {
        ShowErrorMesg(QStringLiteral("Worker failed"));
        returned = true;
    });
    // The test thread runs an event loop until the worker finishes rather than only calling
    // wait(), so timers and queued events, the poll included, keep running while the worker's call
    // is open.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_TRUE(returned);

    SetQelDialogHost(nullptr);
}
