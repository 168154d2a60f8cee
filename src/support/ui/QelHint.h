#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;
class TQelBalloon;

// Balloon hints (a titled hint above right of a control that closes itself after a while), the
// hide time of the application's ordinary hints, and the busy cursor. One module lives for the
// whole run, created before any window; it is the application's module from construction to
// destruction. GUI thread only.
class TQelHintModule : public QObject {
    Q_OBJECT
public:
    explicit TQelHintModule(QObject* parent = nullptr);
    ~TQelHintModule() override;

    // Shows a balloon on control after delayMs (at once for 0 or less), for timeoutMs (0 or less:
    // a time that grows with the text). With a position (x or y above 0) the balloon points at
    // that position of the control's window. An empty text hides the balloon; the same title
    // and text as the current ones change nothing.
    void ShowBalloonHint(QWidget* control, const QString& title, const QString& text, QPoint position = {},
                         int delayMs = 0, int timeoutMs = 0);
    // Hides the balloon when it shows this title or text, else shows it.
    void ToggleBalloonHint(QWidget* control, const QString& title, const QString& text, QPoint position = {},
                           int delayMs = 0, int timeoutMs = 0);
    void HideBalloonHint();
    // Whether a balloon is showing this title or this text; with both empty, whether any is.
    bool HintShowing(const QString& title = {}, const QString& text = {}) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPending();

    QPointer<TQelBalloon> JvBalloonHint1;
    QTimer HintTimer1;
    QPointer<QWidget> FHintControl;
    QPoint FHintPos;
    QString FHintTitle;
    QString FHintText;
    int FHintTimeout = 0;
};

// The application's hint module; nullptr when none exists.
TQelHintModule* QelHintModule();

// How long a balloon stays: timeoutMs, or 5000 ms + 50 ms per character for 0 or less.
int BalloonHintTimeout(const QString& text, int timeoutMs);
// How long an ordinary hint stays: 20000 ms + 50 ms per character.
int OrdinaryHintTimeout(const QString& hint);

// The hourglass while the program is busy. Calls nest; each BeginBusy is paired with an
// EndBusy, and the cursor returns when the last one ends. BeginBusy hides any balloon.
void BeginBusy();
void EndBusy();
