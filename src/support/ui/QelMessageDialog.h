#pragma once

#include <functional>

#include <QDialog>
#include <QPointer>

#include "QelMsgDlg.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TQelMessageDialog;
// Called by the dialog's timer while it is shown; may update or close the dialog.
using TQelDialogTimerEvent = std::function<void(TQelMessageDialog&)>;

// The program's one message dialog: a picture, the message and up to three buttons whose
// captions come from the language file's "Dialogs" section. The type decides caption, picture,
// buttons, their results and which button Enter and Escape press. Closing the window gives
// Cancel. GUI thread only; lives while it is shown.
class TQelMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit TQelMessageDialog(QWidget* owner = nullptr);

    void ApplyType(TQelMsgDlgType type);
    TQelMsgDlgType MsgDlgType() const { return fMsgDlgType; }
    // Shows the text and lets the dialog grow to fit it, up to the screen's work area; beyond
    // that the text scrolls.
    void SetMessage(const QString& text);
    QString Message() const;
    void StartTimer(TQelDialogTimerEvent event, int intervalMs = 1000);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetButton(QPushButton* button, const QString& key, const QString& def, int result);
    void PlaceComponents();

    QLabel* Image1;
    QLabel* Image2;
    QLabel* Image3;
    QLabel* Image4;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPlainTextEdit* Memo1;
    QTimer* Timer1;
    QPushButton* FCancelButton = nullptr;
    TQelDialogTimerEvent FTimerEvent;
    TQelMsgDlgType fMsgDlgType = qmtInformation;
};

// Shows a message dialog owned by owner (may be null), centred on the screen, and returns its
// result: OK 1, Cancel 2, Yes 6, No 7. An empty caption keeps the type's caption.
int QelShowMessageDialog(QWidget* owner, const QString& text, TQelMsgDlgType type,
                         const QString& caption = {}, TQelDialogTimerEvent timerEvent = {});

// The dialog host of the desktop program: message dialogs owned by the main window.
class TQelWindowDialogHost : public IQelDialogHost {
public:
    explicit TQelWindowDialogHost(QWidget* mainWindow = nullptr);
    void SetMainWindow(QWidget* mainWindow);
    int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString& caption) override;

private:
    QPointer<QWidget> FMainWindow;
};
