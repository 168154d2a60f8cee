#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest gap between two ticks of a fast timer on the main thread: the longest time the
// main thread went without running its events, as a window would suffer it. Main thread only.
class TStallProbe {
public:
    TStallProbe() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(IntervalMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { FLongest = qMax(FLongest, FSince.restart()); });
        FSince.start();
        FTimer.start();
    }
    qint64 LongestMs() const { return FLongest; }

private:
    static constexpr int IntervalMs = 2;
    QTimer FTimer;
    QElapsedTimer FSince;
    qint64 FLongest = 0;
};
