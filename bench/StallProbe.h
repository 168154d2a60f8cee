#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QTimer>

// The longest gap between two ticks of a fast timer on the main thread: the stall a window would
// suffer. A thread that only sleeps and wakes beside it measures how late the system itself wakes
// a thread that has nothing to do, so the two together tell our stall from the machine's.
class TStallProbe {
public:
    static constexpr int IntervalMs = 2;

    TStallProbe() : FIdle([this] { WatchIdle(); }) {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(IntervalMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { FLongest = qMax(FLongest, FSince.restart()); });
        FSince.start();
        FTimer.start();
    }
    ~TStallProbe() {
        FStop.store(true);
        FIdle.join();
    }
    TStallProbe(const TStallProbe&) = delete;
    TStallProbe& operator=(const TStallProbe&) = delete;

    qint64 LongestMs() const { return FLongest; }
    qint64 IdleLongestMs() const { return FIdleLongest.load(); }

private:
    void WatchIdle() {
        QElapsedTimer since;
        since.start();
        while (!FStop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(IntervalMs));
            const qint64 gap = since.restart();
            if (gap > FIdleLongest.load())
                FIdleLongest.store(gap);
        }
    }

    QTimer FTimer;
    QElapsedTimer FSince;
    qint64 FLongest = 0;
    std::atomic<qint64> FIdleLongest{0};
    std::atomic<bool> FStop{false};
    std::thread FIdle;
};
