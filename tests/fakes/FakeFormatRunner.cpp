/*
 * Fake format runner. Each command is logged as a text line under a mutex, so worker threads can
 * call it at the same time. Formatter returns a fake process that updates atomic counters on the
 * runner. A started process counts as running until it ends by a wait, a kill or its destruction.
 * PeakRunning keeps the highest running count seen.
 */
#include "FakeFormatRunner.h"

#include <QMutexLocker>
#include <QThread>

namespace {

class TFakeFormatProcess : public IFormatProcess {
public:
    TFakeFormatProcess(TFakeFormatRunner& runner, QStringList arguments)
        : FRunner(runner), FArguments(std::move(arguments)) {}
    // A process dropped while still running also leaves the running count.
    ~TFakeFormatProcess() override {
        if (FRunning)
            FRunner.Running.fetch_sub(1);
    }

    QString Program() const override { return QStringLiteral("mkfs.fake"); }
    QStringList Arguments() const override { return FArguments; }
    // A set StartError fails the start without counting it as started or running.
    int Start() override {
        if (FRunner.StartError != 0)
            return FRunner.StartError;
        FRunner.Started.fetch_add(1);
        FRunning = true;
        const int running = FRunner.Running.fetch_add(1) + 1;
        int peak = FRunner.PeakRunning.load();
        // The peak is raised only while this count is higher. On failure, compare_exchange_weak
        // reloads peak, so a racing higher value ends the loop. For example, with peak 2 and
        // running 3, it stores 3.
        while (running > peak && !FRunner.PeakRunning.compare_exchange_weak(peak, running)) {
        }
        return 0;
    }
    bool WaitForEnd(int milliseconds) override {
        // While Hold is set, a wait sleeps its full time and reports not ended if Hold is still
        // set. A Release during the sleep lets it end.
        if (FRunning && FRunner.Hold.load()) {
            QThread::msleep(milliseconds);
            if (FRunner.Hold.load())
                return false;
        }
        End();
        return true;
    }
    // A killed run reports 9; otherwise it reports the runner's ExitCode.
    int ExitCode() const override { return FKilled ? 9 : FRunner.ExitCode; }
    void Kill() override {
        FRunner.Killed.fetch_add(1);
        FKilled = true;
        End();
    }

private:
    // Clearing FRunning stops a later End or the destructor from lowering the count twice.
    void End() {
        if (FRunning)
            FRunner.Running.fetch_sub(1);
        FRunning = false;
    }

    TFakeFormatRunner& FRunner;
    QStringList FArguments;
    bool FRunning = false;
    bool FKilled = false;
};

} // namespace

QStringList TFakeFormatRunner::Calls() const {
    const QMutexLocker lock(&FLock);
    return FCalls;
}

void TFakeFormatRunner::AddCall(const QString& call) {
    const QMutexLocker lock(&FLock);
    FCalls.append(call);
}

void TFakeFormatRunner::ClearCalls() {
    const QMutexLocker lock(&FLock);
    FCalls.clear();
}

int TFakeFormatRunner::Unmount(const QString& device, const QString& mountPoint) {
    AddCall(QStringLiteral("Unmount %1 %2").arg(device, mountPoint));
    return UnmountError;
}

std::unique_ptr<IFormatProcess> TFakeFormatRunner::Formatter(const QString& device,
                                                             const TFormatRequest& request) {
    // The recorded call reads as file system, allocation size, "full" or "quick", then device; for
    // example, "Format exfat 131072 quick /dev/sdb".
    const QStringList arguments = {request.FileSystem, QString::number(request.AllocationSize),
                                   request.Full ? QStringLiteral("full") : QStringLiteral("quick"), device};
    AddCall(QStringLiteral("Format ") + arguments.join(u' '));
    return std::make_unique<TFakeFormatProcess>(*this, arguments);
}

int TFakeFormatRunner::Label(const QString& device, const QString& label) {
    AddCall(QStringLiteral("Label %1 \"%2\"").arg(device, label));
    return LabelError;
}

TMountResult TFakeFormatRunner::Mount(const QString& device, const QString& mountPoint) {
    AddCall(QStringLiteral("Mount %1 %2").arg(device, mountPoint));
    if (OnMount)
        OnMount();
    // An empty MountAt reports the file system mounted where it was asked.
    return {MountError, MountAt.isEmpty() ? mountPoint : MountAt};
}
