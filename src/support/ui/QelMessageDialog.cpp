/*
 * Builds the message dialog with fixed pixel geometry. Four hidden pictures and three hidden
 * buttons are made up front; ApplyType shows the one picture and the buttons a type needs, binding
 * each button to a result code through done(). SetMessage grows the window to fit the text. Every
 * resize re-runs PlaceComponents, which lays the buttons out from the right edge.
 * QelShowMessageDialog applies type, caption and message in that order, centres the dialog and
 * runs it modally, with an optional timer callback firing while it is open.
 */
#include "QelMessageDialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "QelTranslate.h"

namespace {

constexpr int ClientWidth = 423;
constexpr int ClientHeight = 200;
constexpr int Margin = 8;
constexpr int ImageSize = 64;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;

// Each picture sits in the top-left margin square and stays hidden until ApplyType shows the one
// for the type.
QLabel* MakeImage(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setPixmap(parent->style()->standardIcon(icon).pixmap(ImageSize, ImageSize));
    image->setGeometry(Margin, Margin, ImageSize, ImageSize);
    image->hide();
    return image;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // Auto-default is off so moving focus between buttons does not change which one Enter presses;
    // only ApplyType sets a default.
    button->setAutoDefault(false);
    button->hide();
    return button;
}

QScreen* ScreenOf(const QWidget* widget) {
    QScreen* screen = widget->screen();
    // A widget that is not shown yet may have no screen, and the primary screen is used then.
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

TQelMessageDialog::TQelMessageDialog(QWidget* owner)
    : QDialog(owner), Image1(MakeImage(this, "Image1", QStyle::SP_MessageBoxCritical)),
      Image2(MakeImage(this, "Image2", QStyle::SP_MessageBoxWarning)),
      Image3(MakeImage(this, "Image3", QStyle::SP_MessageBoxInformation)),
      Image4(MakeImage(this, "Image4", QStyle::SP_MessageBoxQuestion)), Button1(MakeButton(this, "Button1")),
      Button2(MakeButton(this, "Button2")), Button3(MakeButton(this, "Button3")),
      Memo1(new QPlainTextEdit(this)), Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("QelMessageDialog"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(ClientWidth, ClientHeight);
    resize(ClientWidth, ClientHeight);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = Memo1->palette();
    // The Base colour takes the window colour so the read-only text blends into the dialog instead
    // of looking like an edit box.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    Memo1->setPalette(palette);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Without a callback set, the timer's ticks do nothing.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (FTimerEvent)
            FTimerEvent(*this);
    });
    PlaceComponents();
}

void TQelMessageDialog::SetButton(QPushButton* button, const QString& key, const QString& def, int result) {
    button->setText(GetDialogText(key, def));
    button->show();
    // A click ends exec() with this result, which QelShowMessageDialog returns.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
}

void TQelMessageDialog::ApplyType(TQelMsgDlgType type) {
    fMsgDlgType = type;
    // Defaults for the types whose case does not set them (the OK/Cancel and Yes/No families): the
    // question picture and the "Confirm" caption.
    QLabel* image = Image4;
    QString captionKey = QStringLiteral("Confirm");
    QPushButton* defaultButton = nullptr;
    FCancelButton = nullptr;
    const QString cancel = QStringLiteral("Cancel");

    switch (type) {
    case qmtError:
    case qmtWarning:
        image = type == qmtError ? Image1 : Image2;
        captionKey = type == qmtError ? QStringLiteral("Error") : QStringLiteral("Warning");
        SetButton(Button3, QStringLiteral("Close"), QStringLiteral("&Close"), mrOk);
        defaultButton = Button3;
        break;
    case qmtErrorRetryCancel:
        image = Image1;
        captionKey = QStringLiteral("Error");
        SetButton(Button2, QStringLiteral("Retry"), QStringLiteral("&Retry"), mrRetry);
        SetButton(Button3, cancel, cancel, mrCancel);
        defaultButton = Button2;
        FCancelButton = Button3;
        break;
    case qmtInformation:
        image = Image3;
        captionKey = QStringLiteral("Information");
        SetButton(Button3, QStringLiteral("OK"), QStringLiteral("&OK"), mrOk);
        defaultButton = Button3;
        break;
    case qmtOkCancel:
    case qmtAddCancel:
    case qmtUpdateCancel:
    case qmtRefreshCancel: {
        const QString key = type == qmtOkCancel       ? QStringLiteral("OK")
                            : type == qmtAddCancel    ? QStringLiteral("Add")
                            : type == qmtUpdateCancel ? QStringLiteral("Update")
                                                      : QStringLiteral("Refresh");
        // The default caption is the key with '&' in front. Example: "Add" gives "&Add", and that
        // text is used when the language file has no entry.
        SetButton(Button2, key, u'&' + key, mrOk);
        SetButton(Button3, cancel, cancel, mrCancel);
        defaultButton = Button2;
        FCancelButton = Button3;
        break;
    }
    // Yes/No sets no cancel button and no default, so Escape does nothing; closing the window
    // still ends it through reject.
    case qmtYesNo:
        SetButton(Button2, QStringLiteral("Yes"), QStringLiteral("&Yes"), mrYes);
        SetButton(Button3, QStringLiteral("No"), QStringLiteral("&No"), mrNo);
        break;
    case qmtYesNoCancel:
    case qmtAppendReplaceCancel:
    case qmtAddUpdateCancel: {
        const QString first = type == qmtYesNoCancel           ? QStringLiteral("Yes")
                              : type == qmtAppendReplaceCancel ? QStringLiteral("Append")
                                                               : QStringLiteral("Add");
        const QString second = type == qmtYesNoCancel           ? QStringLiteral("No")
                               : type == qmtAppendReplaceCancel ? QStringLiteral("Replace")
                                                                : QStringLiteral("Update");
        SetButton(Button1, first, u'&' + first, mrYes);
        SetButton(Button2, second, u'&' + second, mrNo);
        SetButton(Button3, cancel, cancel, mrCancel);
        FCancelButton = Button3;
        break;
    }
    }
    // The caption key doubles as its default text.
    setWindowTitle(GetDialogText(captionKey, captionKey));
    image->show();
    if (defaultButton != nullptr) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
}

void TQelMessageDialog::SetMessage(const QString& text) {
    QString shown = NormalizeLineBreaks(text);
    // CRLF is reduced to LF so the count of '\n' below counts each break once.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(shown);

    const int lineHeight = Memo1->fontMetrics().lineSpacing();
    // One spare line is added to the text's lines. Example: 4 lines at 16 px need 80 px; if the
    // memo is 60 px high, the window grows by 20 px.
    const int needed = static_cast<int>(shown.count(u'\n') + 1) * lineHeight + lineHeight;
    if (needed <= Memo1->height())
        return;
    const int workArea = ScreenOf(this)->availableGeometry().height();
    int height = this->height() + needed - Memo1->height();
    // The height is capped at the screen's work area, and the scroll bar is forced on because the
    // text no longer fits.
    if (height > workArea) {
        height = workArea;
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    resize(width(), height);
}

QString TQelMessageDialog::Message() const {
    return Memo1->toPlainText();
}

void TQelMessageDialog::StartTimer(TQelDialogTimerEvent event, int intervalMs) {
    FTimerEvent = std::move(event);
    Timer1->start(intervalMs);
}

void TQelMessageDialog::reject() {
    // Closing by the title bar returns Cancel (2), even for Yes/No dialogs, which have no Cancel
    // button.
    done(mrCancel);
}

void TQelMessageDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Escape answers only where the dialog has a cancel button.
    if (FCancelButton != nullptr)
        FCancelButton->click();
    // The event is accepted even without a cancel button, so QDialog does not turn Escape into
    // reject and the dialog stays open.
    event->accept();
}

void TQelMessageDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceComponents();
}

void TQelMessageDialog::PlaceComponents() {
    const int w = width();
    const int h = height();
    const int buttonTop = h - Margin - ButtonHeight;
    const int memoLeft = Margin + ImageSize + Margin;
    // The memo fills the space to the right of the picture and above the buttons, with one margin
    // between it and the button row.
    Memo1->setGeometry(memoLeft, Margin, w - memoLeft - Margin, buttonTop - 2 * Margin);
    int left = w - Margin - ButtonWidth;
    // Buttons are placed right to left, so Button3 is always rightmost and a hidden Button1 or
    // Button2 still keeps its slot.
    for (QPushButton* button : {Button3, Button2, Button1}) {
        button->setGeometry(left, buttonTop, ButtonWidth, ButtonHeight);
        left -= ButtonWidth + ButtonGap;
    }
}

int QelShowMessageDialog(QWidget* owner, const QString& text, TQelMsgDlgType type, const QString& caption,
                         TQelDialogTimerEvent timerEvent) {
    TQelMessageDialog dialog(owner);
    dialog.ApplyType(type);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.SetMessage(text);
    const QRect area = ScreenOf(&dialog)->availableGeometry();
    // Centred on the screen's work area, not on the owner.
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    if (timerEvent)
        dialog.StartTimer(std::move(timerEvent));
    return dialog.exec();
}

TQelWindowDialogHost::TQelWindowDialogHost(QWidget* mainWindow) : FMainWindow(mainWindow) {}

void TQelWindowDialogHost::SetMainWindow(QWidget* mainWindow) {
    FMainWindow = mainWindow;
}

int TQelWindowDialogHost::ShowMessageDialog(const QString& text, TQelMsgDlgType type,
                                            const QString& caption) {
    // FMainWindow is a QPointer, so once the main window is destroyed, dialogs open with no owner.
    return QelShowMessageDialog(FMainWindow, text, type, caption);
}
