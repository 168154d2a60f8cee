/*
 * Provides the "probe" command. It opens a drive or image through the host's probe devices and
 * runs ProbeCapacity on a worker thread, while the GUI thread's event loop redraws a progress
 * line. The worker stores progress in atomics that a 200 ms timer reads. A signal sets an atomic
 * cancel flag that the probe polls through its callbacks. When the thread finishes, the loop
 * quits, and the result becomes an error, a cancellation message, or a report whose exit code says
 * genuine or counterfeit.
 */
#include "CliCommand.h"

#include <atomic>
#include <csignal>
#include <memory>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "CapacityProbe.h"
#include "HostServices.h"
#include "InterruptNotifier.h"
#include "OSError.h"
#include "ProgressLine.h"

namespace {

int Probe(const TCliArgs& args) {
    const QString path = args.Positional[0];
    std::unique_ptr<IProbeDevice> device;
    try {
        // An EOSError from opening, such as a refused or missing device, becomes an ECliError so
        // the tool reports it as a failure.
        device = CreateHostProbeDevices()->Open(path);
    } catch (const EOSError& e) {
        throw ECliError(QString::fromUtf8(e.what()));
    }
    TProgressLine progress;
    // Written by the worker thread and read by the GUI timer, so these are atomics rather than
    // plain integers.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    // The first callback records progress from the worker. The second lets the probe ask whether
    // the operator has cancelled.
    const TProbeCallbacks callbacks{[&](qint64 d, qint64 t) {
                                        done = d;
                                        total = t;
                                    },
                                    [&cancelled] { return cancelled.load(); }};
    TProbeResult result;
    QEventLoop loop;
    // The lambda captures by reference. result is written on the worker and read only after
    // wait(), and device and callbacks outlive the thread.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = ProbeCapacity(*device, callbacks); }));
    // The loop is the event loop's context, so quit runs on the GUI thread when the worker ends.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // A shutdown or a closed terminal puts the drive's bytes back too.
    const TInterruptNotifier interrupt({SIGINT, SIGTERM, SIGHUP}, [&](int) {
        progress.Message(QStringLiteral("Cancelling: putting back what the probe wrote; a second signal ends "
                                        "the tool at once."));
        cancelled = true;
    });
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, [&] {
        const qint64 t = total.load();
        // Example: done 30 and total 120 give 30 * 100 / 120 = 25%. Before the probe reports a
        // total, 0% is shown.
        progress.ShowText(QStringLiteral("Probing %1: %2%").arg(path).arg(t > 0 ? done.load() * 100 / t : 0));
    });
    redraw.start(200);
    worker->start();
    loop.exec();
    // Makes sure the thread has returned, so result is complete before it is read.
    worker->wait();
    redraw.stop();
    progress.Clear();
    const double seconds = double(progress.ElapsedMs()) / 1000;
    // An error takes precedence over a cancellation, because bytes may not have been restored.
    if (result.Error != 0)
        throw ECliError(QStringLiteral("probe of %1 failed after %2 s: %3; what it overwrote may not be back")
                            .arg(path)
                            .arg(seconds, 0, 'f', 1)
                            .arg(result.ErrorText));
    if (result.Cancelled)
        throw ECliError(QStringLiteral("probe of %1 cancelled; what it wrote is put back").arg(path));
    const QString text =
        QStringLiteral("Device:           %1\n"
                       "Claimed capacity: %2\n"
                       "Real capacity:    %3\n"
                       "Time taken:       %4 s\n"
                       "Result:           %5\n")
            .arg(path, CapacityText(result.Claimed), CapacityText(result.Real))
            .arg(seconds, 0, 'f', 1)
            .arg(result.Genuine() ? QStringLiteral("genuine") : QStringLiteral("counterfeit"));
    WriteOut(text.toUtf8());
    // Exit 0 for genuine, ExitCounterfeit otherwise. Failures leave through the ECliError thrown
    // above.
    return result.Genuine() ? ExitOk : ExitCounterfeit;
}

} // namespace

QList<TCliCommand> ProbeCommands() {
    return {
        {"probe",
         "DEVICE|IMAGE",
         "find how much a drive really stores, and whether it claims more",
         QStringLiteral(
             "DEVICE is a whole removable drive (/dev/sdb, not a partition) or a loop device, with no\n"
             "volume of it mounted; IMAGE is an image file, not mounted or attached. Blocks spread over\n"
             "the size it claims are written, read back past every cache, and a bisection finds the\n"
             "first block that does not hold what was written (its address wraps onto another block, or\n"
             "its write is lost). Everything overwritten is read first and written back, so a genuine\n"
             "drive ends as it was. Prints the claimed and the real capacity, the time taken and\n"
             "\"genuine\" or \"counterfeit\". Exit 0 genuine, 5 counterfeit, 1 refused or failed. Ctrl-C\n"
             "puts back what was written and stops."),
         {},
         1,
         1,
         Probe}};
}
