#pragma once

#include <atomic>
#include <functional>

#include <QMutex>
#include <QStringList>

#include "IFormatRunner.h"

// A format runner whose "format program" ends when the test says so. Records every call, counts
// runs, and keeps the highest number of runs at once. Any worker thread may call it.
class TFakeFormatRunner : public IFormatRunner {
public:
    int UnmountError = 0;
    int MountError = 0;
    int LabelError = 0;
    // Where a mount puts the file system; empty: where it was.
    QString MountAt;
    int StartError = 0;
    int ExitCode = 0;
    // While set, a started run goes on until Release.
    std::atomic<bool> Hold{false};
    // Runs on the worker after a mount, for tests that change the host there.
    std::function<void()> OnMount;

    void Release() { Hold.store(false); }
    QStringList Calls() const;
    void AddCall(const QString& call);
    void ClearCalls();

    std::atomic<int> Started{0};
    std::atomic<int> Running{0};
    std::atomic<int> PeakRunning{0};
    std::atomic<int> Killed{0};

    int Unmount(const QString& device, const QString& mountPoint) override;
    std::unique_ptr<IFormatProcess> Formatter(const QString& device, const TFormatRequest& request) override;
    int Label(const QString& device, const QString& label) override;
    TMountResult Mount(const QString& device, const QString& mountPoint) override;

private:
    mutable QMutex FLock;
    QStringList FCalls;
};
