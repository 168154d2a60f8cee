#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// Dialog types, in their fixed order (values 0 to 11).
enum TQelMsgDlgType {
    qmtError,
    qmtErrorRetryCancel,
    qmtWarning,
    qmtInformation,
    qmtOkCancel,
    qmtYesNo,
    qmtAddCancel,
    qmtUpdateCancel,
    qmtRefreshCancel,
    qmtYesNoCancel,
    qmtAppendReplaceCancel,
    qmtAddUpdateCancel
};

// Modal results.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrRetry = 4;

// Shows one message dialog and returns its modal result. The GUI installs a host that opens a
// window; without one, a headless host answers with the safe choice (Cancel, or No where there
// is no Cancel) so that nothing is overwritten or deleted unasked. Used on the GUI thread.
class IQelDialogHost {
public:
    virtual ~IQelDialogHost() = default;
    virtual int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString& caption) = 0;
};

IQelDialogHost& QelDialogHost();
// Installs a host (not owned); nullptr restores the headless one.
void SetQelDialogHost(IQelDialogHost* host);

// Shows the dialog through the installed host on the GUI thread; a caller on another thread
// waits for the answer.
int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString& caption = {});
// Every line break as CR LF, whether the text had CR, LF or both.
QString NormalizeLineBreaks(const QString& text);

// Message operations; arguments follow the numbered message's format string. Callable from any
// thread: errors and warnings are logged (the error log hook with "ERROR: ", the debug log hook
// with "WARNING: ") and shown on the GUI thread while the caller waits.
void ShowErrorMesg(const QString& text, const QString& caption = {});
void ShowWarningMesg(const QString& text, const QString& caption = {});
void ShowErrorMesg(int mesgNo, const QVariantList& args = {});
void ShowWarningMesg(int mesgNo, const QVariantList& args = {});
bool ConfirmOkCancel(int mesgNo, const QVariantList& args = {}, const QString& caption = {});
bool ConfirmYesNo(int mesgNo, const QVariantList& args = {}, const QString& caption = {});
int AskYesNoCancel(int mesgNo, const QVariantList& args = {}, const QString& caption = {});
int AskYesNoCancel(const QList<int>& mesgNos, const QVariantList& args = {}, const QString& caption = {});
