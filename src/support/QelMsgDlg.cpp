/*
 * Sends message dialogs to an installed host or, with none, to a headless host that answers each
 * type with a fixed choice. Each public call formats its text, runs on the GUI thread through
 * OnGuiThread, and blocks until the host answers. Errors and warnings are logged inside that same
 * GUI-thread call, just before the dialog shows. Line breaks become CR LF before any host sees the
 * text.
 */
#include "QelMsgDlg.h"

#include <QCoreApplication>
#include <QThread>

#include "QelFormat.h"
#include "QelLogHooks.h"
#include "QelTranslate.h"

namespace {

// Answers without asking: the choice that overwrites or deletes nothing.
class TQelHeadlessDialogHost : public IQelDialogHost {
public:
    // qmtErrorRetryCancel and the other types not listed get mrCancel.
    int ShowMessageDialog(const QString&, TQelMsgDlgType type, const QString&) override {
        switch (type) {
        case qmtError:
        case qmtWarning:
        case qmtInformation:
            return mrOk;
        case qmtYesNo:
            return mrNo;
        default:
            return mrCancel;
        }
    }
};

// A reference to the static pointer, so SetQelDialogHost can replace it.
IQelDialogHost*& InstalledHost() {
    static IQelDialogHost* host = nullptr;
    return host;
}

// Runs f on the GUI thread and waits for it; at once when already there or when there is no
// application object to own the GUI thread.
template <typename F> int OnGuiThread(F f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return f();
    // Stays mrCancel if the queued call never writes a result.
    int result = mrCancel;
    // The lambda captures locals by reference, which holds because BlockingQueuedConnection keeps
    // this thread waiting until it has run.
    QMetaObject::invokeMethod(
        app, [&result, &f] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

int ShowLogged(const QString& prefixed, void (*log)(const QString&), const QString& text, TQelMsgDlgType type,
               const QString& caption) {
    return OnGuiThread([&] {
        // Logging inside the lambda calls the log hooks on the GUI thread too.
        log(prefixed);
        return QelDialogHost().ShowMessageDialog(NormalizeLineBreaks(text), type, caption);
    });
}

} // namespace

IQelDialogHost& QelDialogHost() {
    static TQelHeadlessDialogHost headless;
    // A nullptr pointer falls back to the headless host.
    return InstalledHost() != nullptr ? *InstalledHost() : headless;
}

void SetQelDialogHost(IQelDialogHost* host) {
    InstalledHost() = host;
}

int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString& caption) {
    return OnGuiThread(
        [&] { return QelDialogHost().ShowMessageDialog(NormalizeLineBreaks(text), type, caption); });
}

QString NormalizeLineBreaks(const QString& text) {
    QString result;
    // Reserves a little extra room for CRs that may be added.
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            result += QStringLiteral("\r\n");
            // A CR LF pair is emitted once: the LF after a CR is skipped. So "a\r\nb\nc\rd"
            // becomes "a\r\nb\r\nc\r\nd".
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            result += QStringLiteral("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

void ShowErrorMesg(const QString& text, const QString& caption) {
    ShowLogged(QStringLiteral("ERROR: ") + text, QelErrorLog, text, qmtError, caption);
}

void ShowWarningMesg(const QString& text, const QString& caption) {
    // Warnings go through the debug hook, not the error hook.
    ShowLogged(QStringLiteral("WARNING: ") + text, QelDebugLog, text, qmtWarning, caption);
}

void ShowErrorMesg(int mesgNo, const QVariantList& args) {
    ShowErrorMesg(FormatMesg(mesgNo, args));
}

void ShowWarningMesg(int mesgNo, const QVariantList& args) {
    ShowWarningMesg(FormatMesg(mesgNo, args));
}

bool ConfirmOkCancel(int mesgNo, const QVariantList& args, const QString& caption) {
    return ShowMessageDialog(FormatMesg(mesgNo, args), qmtOkCancel, caption) == mrOk;
}

bool ConfirmYesNo(int mesgNo, const QVariantList& args, const QString& caption) {
    return ShowMessageDialog(FormatMesg(mesgNo, args), qmtYesNo, caption) == mrYes;
}

int AskYesNoCancel(int mesgNo, const QVariantList& args, const QString& caption) {
    return ShowMessageDialog(FormatMesg(mesgNo, args), qmtYesNoCancel, caption);
}

// The message texts are joined with a blank line and formatted once, so every message draws on the
// same args.
int AskYesNoCancel(const QList<int>& mesgNos, const QVariantList& args, const QString& caption) {
    QStringList texts;
    for (int n : mesgNos)
        texts << GetMesg(n);
    return ShowMessageDialog(QelFormat(texts.join(QStringLiteral("\r\n\r\n")), args), qmtYesNoCancel,
                             caption);
}
