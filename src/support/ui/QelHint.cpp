/*
 * Keeps one hint module reachable through a function-local pointer, so free functions such as
 * BeginBusy can reach its balloon. ShowBalloonHint records the pending control, title, text,
 * anchor and timeout. ShowPending then builds a self-deleting balloon, either at once or when the
 * single-shot timer fires. The QPointer member drops to null when that balloon closes itself. The
 * module also filters every tool-tip event of the application to lengthen ordinary hints, and
 * counts nested busy calls so the wait cursor is set and restored once.
 */
#include "QelHint.h"

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

TQelHintModule*& Instance() {
    static TQelHintModule* module = nullptr;
    return module;
}

int& BusyCount() {
    static int count = 0;
    return count;
}

constexpr int BalloonMaxWidth = 320;
constexpr int BalloonAnimationMs = 200;

} // namespace

// The balloon itself: a titled hint window that closes and frees itself after its timeout.
class TQelBalloon : public QFrame {
public:
    // Created without a parent as a tool-tip window; WA_DeleteOnClose means the timeout's close
    // destroys it, which the module's QPointer then sees as null.
    TQelBalloon(const QString& title, const QString& text, int timeoutMs) : QFrame(nullptr, Qt::ToolTip) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("JvBalloonHint1"));
        setFrameShape(QFrame::Box);
        setMaximumWidth(BalloonMaxWidth);
        setPalette(QToolTip::palette());
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        if (!title.isEmpty()) {
            auto* titleLabel = new QLabel(title, this);
            QFont bold = titleLabel->font();
            bold.setBold(true);
            titleLabel->setFont(bold);
            layout->addWidget(titleLabel);
        }
        auto* textLabel = new QLabel(text, this);
        textLabel->setWordWrap(true);
        layout->addWidget(textLabel);
        QTimer::singleShot(timeoutMs, this, &QWidget::close);
    }

    // Shows the balloon above right of anchor, or below it where the screen ends above.
    void ShowAt(QPoint anchor) {
        // adjustSize comes first so height() is the laid-out height used to put the balloon's
        // bottom edge on the anchor. Example: anchor y 100 and height 60 give top 40; if the work
        // area starts at 50, the balloon moves down to y 100, below the anchor.
        adjustSize();
        QPoint topLeft(anchor.x(), anchor.y() - height());
        if (const QScreen* screen = QGuiApplication::screenAt(anchor)) {
            const QRect area = screen->availableGeometry();
            if (topLeft.y() < area.top())
                topLeft.setY(anchor.y());
            topLeft.setX(qMin(topLeft.x(), area.right() - width()));
        }
        move(topLeft);
        setWindowOpacity(0.0);
        show();
        // Fades in from opacity 0 over BalloonAnimationMs; the animation deletes itself when it
        // stops.
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(BalloonAnimationMs);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
};

TQelHintModule::TQelHintModule(QObject* parent) : QObject(parent) {
    HintTimer1.setSingleShot(true);
    connect(&HintTimer1, &QTimer::timeout, this, &TQelHintModule::ShowPending);
    // A later module takes over this pointer; the destructor clears it only while it still points
    // here.
    Instance() = this;
    qApp->installEventFilter(this);
}

TQelHintModule::~TQelHintModule() {
    qApp->removeEventFilter(this);
    HideBalloonHint();
    if (Instance() == this)
        Instance() = nullptr;
}

void TQelHintModule::ShowBalloonHint(QWidget* control, const QString& title, const QString& text,
                                     QPoint position, int delayMs, int timeoutMs) {
    if (text.isEmpty()) {
        HideBalloonHint();
        return;
    }
    // A repeated call with the same title and text keeps the current balloon and timer rather than
    // restarting them.
    if (title == FHintTitle && text == FHintText)
        return;
    HideBalloonHint();
    FHintControl = control;
    FHintPos = position;
    FHintTitle = title;
    FHintText = text;
    // The timeout is fixed here from the text. Example: 100 characters with timeoutMs 0 give 5000
    // + 5000 = 10000 ms.
    FHintTimeout = BalloonHintTimeout(text, timeoutMs);
    if (delayMs <= 0)
        ShowPending();
    else
        HintTimer1.start(delayMs);
}

void TQelHintModule::ToggleBalloonHint(QWidget* control, const QString& title, const QString& text,
                                       QPoint position, int delayMs, int timeoutMs) {
    if (HintShowing(title, text))
        HideBalloonHint();
    else
        ShowBalloonHint(control, title, text, position, delayMs, timeoutMs);
}

void TQelHintModule::HideBalloonHint() {
    HintTimer1.stop();
    if (JvBalloonHint1)
        JvBalloonHint1->close();
    FHintControl = nullptr;
    FHintPos = {};
    FHintTitle.clear();
    FHintText.clear();
    FHintTimeout = 0;
}

bool TQelHintModule::HintShowing(const QString& title, const QString& text) const {
    if (!JvBalloonHint1 || !JvBalloonHint1->isVisible())
        return false;
    if (title.isEmpty() && text.isEmpty())
        return true;
    return (!title.isEmpty() && title == FHintTitle) || (!text.isEmpty() && text == FHintText);
}

void TQelHintModule::ShowPending() {
    HintTimer1.stop();
    // The control may have been destroyed during the delay; the QPointer is then null and nothing
    // shows.
    if (!FHintControl)
        return;
    QPoint anchor;
    QWidget* window = FHintControl->window();
    // A position counts only while x or y is positive, and it is cleared once used; otherwise the
    // balloon points at the top centre of the control.
    if ((FHintPos.x() > 0 || FHintPos.y() > 0) && window != nullptr) {
        anchor = window->mapToGlobal(FHintPos);
        FHintPos = {};
    } else {
        anchor = FHintControl->mapToGlobal(QPoint(FHintControl->width() / 2, 0));
    }
    if (JvBalloonHint1)
        JvBalloonHint1->close();
    JvBalloonHint1 = new TQelBalloon(FHintTitle, FHintText, FHintTimeout);
    JvBalloonHint1->ShowAt(anchor);
}

bool TQelHintModule::eventFilter(QObject* watched, QEvent* event) {
    // Only tool-tip events of widgets are handled. Returning true stops Qt's own tool tip, so the
    // longer timeout applies.
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QString hint = widget->toolTip();
    if (hint.isEmpty())
        return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint, widget, {},
                       OrdinaryHintTimeout(hint));
    return true;
}

TQelHintModule* QelHintModule() {
    return Instance();
}

int BalloonHintTimeout(const QString& text, int timeoutMs) {
    // Example: 40 characters with timeoutMs 0 give 5000 + 2000 = 7000 ms.
    return timeoutMs > 0 ? timeoutMs : 5000 + 50 * static_cast<int>(text.size());
}

int OrdinaryHintTimeout(const QString& hint) {
    return 20000 + 50 * static_cast<int>(hint.size());
}

void BeginBusy() {
    if (TQelHintModule* module = QelHintModule())
        module->HideBalloonHint();
    // Only the outermost BeginBusy sets the override cursor, so nested calls push it onto Qt's
    // cursor stack once.
    if (BusyCount()++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndBusy() {
    // An EndBusy without a matching BeginBusy is ignored, so the count never goes below zero.
    if (BusyCount() <= 0)
        return;
    if (--BusyCount() == 0)
        QGuiApplication::restoreOverrideCursor();
}
