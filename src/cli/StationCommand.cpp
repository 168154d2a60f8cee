/*
 * Provides the "station" command, which serves removable drives until it is told to stop. It loads
 * the project, builds a headless destination host and a drive list fed by device events, and
 * records each finished drive in a run report. Every arrival, step state, finish and removal
 * prints one event line. A signal or --max sets the stopping flag and drops the device events. A
 * 200 ms timer quits the event loop once stopping is set and no job runs. The main log is then
 * saved and the exit code is chosen from the counts.
 */
#include "CliCommand.h"

#include <csignal>
#include <cstring>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveStateNames.h"
#include "HeadlessDestinationHost.h"
#include "HostServices.h"
#include "IDeviceEvents.h"
#include "IFormatRunner.h"
#include "IVolumeServices.h"
#include "InterruptNotifier.h"
#include "MainLog.h"
#include "QelApplication.h"
#include "RunReport.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// One line per event: time, slot, device, state and, where there is one, the reason.
void EventLine(const QString& slot, const QString& device, const QString& state, const QString& reason = {}) {
    // Example line: "14:02:07  slot  device  Copying". Two spaces separate the fields, and the
    // reason is added only if one exists.
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                   slot + QStringLiteral("  ") + device + QStringLiteral("  ") + state;
    if (!reason.isEmpty())
        line += QStringLiteral("  ") + reason;
    WriteOut((line + u'\n').toUtf8());
}

QString SlotOf(const TDriveFrame& frame) {
    // Falls back to the drive when the row has no slot name. DeviceOf does the same for the device
    // node.
    return frame.SlotName().isEmpty() ? frame.Drive() : frame.SlotName();
}

QString DeviceOf(const TDriveFrame& frame) {
    return frame.DeviceNode().isEmpty() ? frame.Drive() : frame.DeviceNode();
}

// Prints a row's arrival, the state of each step its jobs reach, and its going.
void FollowFrame(TDriveList& list, TDriveFrame* frame) {
    EventLine(SlotOf(*frame), DeviceOf(*frame), QStringLiteral("Arrived"), frame->Drive());
    // Shared with the lambda, so every call of the handler compares against and updates the same
    // last printed state.
    auto shown = std::make_shared<TDriveState>(frame->DriveState());
    // The list is the connection's context, so the handler stops when the list is destroyed.
    QObject::connect(frame, &TDriveFrame::Changed, &list, [frame, shown] {
        // The outcome comes with the job's record, and its reason.
        if (!frame->JobRunning() || frame->DriveState() == *shown ||
            FinishedStates.Contains(frame->DriveState()) || frame->DriveState() == dsUnverified)
            return;
        *shown = frame->DriveState();
        EventLine(SlotOf(*frame), DeviceOf(*frame), DriveStateName(*shown));
    });
}

int RunStation(const TCliArgs& args) {
    const bool verifyOnly = args.Has(QStringLiteral("--verify-only"));
    // 0 means no limit. --max must parse as an integer of at least 1, so "0", "-2" or "x" gives a
    // usage error.
    int max = 0;
    if (args.Has(QStringLiteral("--max"))) {
        bool ok = false;
        max = args.Value(QStringLiteral("--max")).toInt(&ok);
        if (!ok || max < 1) {
            ErrorLine(QStringLiteral("station: --max takes a number of drives, 1 or more"));
            return ExitUsage;
        }
    }
    const std::shared_ptr<TVelmoProject> project = LoadJobProject(args.Positional[0]);
    // A copy verifies at its end; attaching only looks. A check station verifies on attaching.
    project->FDontVerifyOnAttach = !verifyOnly;
    Settings().OperatingMode = verifyOnly ? 2 : 1;
    QString logFile = args.Value(QStringLiteral("--log"));
    if (logFile.isEmpty()) {
        // Creates the per-user folder so the default log file can be written there.
        QDir().mkpath(UserDataDir());
        logFile = TMainLog::FileNameFor(QDateTime::currentDateTime());
    }
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    const std::unique_ptr<IFormatRunner> formats = CreateHostFormatRunner();
    // Starting a station is the operator's yes to every deletion the project asks for, as
    // choosing Fast Copy is in the window.
    THeadlessDestinationHost host(*services, formats.get(), project, logFile, true,
                                  QStringLiteral(DNX_VERSION));
    host.OnErrorMessage = [](const QString& text) { ErrorLine(text); };
    TDriveList list(host);
    // --report names the CSV. Otherwise the file comes from the settings.
    TRunRecorder recorder(list, TRunReport(args.Has(QStringLiteral("--report"))
                                               ? args.Value(QStringLiteral("--report"))
                                               : RunReportFileName(Settings())));
    WriteErr(QStringLiteral("Main log: %1\nRun report: %2\n").arg(logFile, recorder.Report().FileName()));
    // finished counts every recorded drive, and complete counts those whose record is Complete.
    // Both decide the exit code.
    int finished = 0;
    int complete = 0;
    bool stopping = false;
    std::unique_ptr<IDeviceEvents> events;
    // No more drives are taken, nor mounted: the device events go once the current event is done.
    const auto stop = [&stopping, &list, &events] {
        // Read by the check timer below. Once set, the loop ends as soon as no job runs.
        stopping = true;
        QTimer::singleShot(0, &list, [&events] { events.reset(); });
    };
    QObject::connect(&recorder, &TRunRecorder::ReportFailed,
                     [](const QString& reason) { ErrorLine(reason); });
    QObject::connect(&recorder, &TRunRecorder::Recorded, [&](const TRunRecord& r) {
        EventLine(r.Slot.isEmpty() ? r.Device : r.Slot, r.Device, r.State, r.Reason);
        ++finished;
        complete += r.Complete() ? 1 : 0;
        // Example with --max 3: the third Complete record stops the station. The !stopping test
        // keeps later records from stopping it again or repeating the message.
        if (max > 0 && complete >= max && !stopping) {
            stop();
            WriteErr(QStringLiteral("%1 drives Complete: no more drives are taken.\n").arg(complete));
        }
    });
    // Each new row is followed from its arrival on.
    QObject::connect(&list, &TDriveList::FrameAdded, &list,
                     [&list](TDriveFrame* frame) { FollowFrame(list, frame); });
    QObject::connect(&list, &TDriveList::FrameRemoving, &list, [](TDriveFrame* frame) {
        EventLine(SlotOf(*frame), DeviceOf(*frame), QStringLiteral("Removed"));
    });

    const bool newOnly = args.Has(QStringLiteral("--new-only"));
    events = CreateHostDeviceEvents(!newOnly);
    // Arrivals and removals of volumes add and remove rows through the list, which is the context
    // of each connection.
    QObject::connect(events.get(), &IDeviceEvents::VolumesArrived, &list,
                     [&list](const QStringList& mountPoints) { list.InitFrames(mountPoints); });
    QObject::connect(events.get(), &IDeviceEvents::VolumesRemoved, &list,
                     [&list](const QStringList& mountPoints) { list.RemoveFrames(mountPoints); });
    QObject::connect(events.get(), &IDeviceEvents::MountFailed, &list,
                     [&host](const QString& device, const QString& reason) {
                         host.AddMainLog(QStringLiteral("Mount ") + device + QStringLiteral(" [FAILED] - ") +
                                         reason);
                         EventLine(device, device, QStringLiteral("Not mounted"), reason);
                     });
    // Drives already present are taken only without --new-only.
    if (!newOnly)
        list.InitialiseFrames();
    WriteErr(QStringLiteral("Waiting for drives; Ctrl-C stops.\n"));

    // Set up only after the list and events exist, since the handler stops them and cancels the
    // running jobs.
    const TInterruptNotifier interrupt({SIGINT, SIGTERM, SIGHUP}, [&](int signal) {
        WriteErr(QStringLiteral("SIG%1 received: no more drives are taken; cancelling the running jobs. A "
                                "second one ends the tool at once.\n")
                     .arg(QString::fromLatin1(::sigabbrev_np(signal))));
        stop();
        list.CancelAllDrives(nullptr);
    });
    QEventLoop loop;
    QTimer check;
    // Polled every 200 ms. Stopping alone does not end the loop, so cancelled jobs can finish and
    // be recorded first.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (stopping && !list.AnyJobRunning())
            loop.quit();
    });
    check.start(200);
    loop.exec();

    // The main log is saved once, after the loop.
    const bool logSaved = host.Log().Save();
    if (!logSaved)
        ErrorLine(QStringLiteral("cannot write the log file %1").arg(logFile));
    WriteErr(QStringLiteral("%1 drives finished, %2 Complete.\n").arg(finished).arg(complete));
    // Example: 5 finished, 4 Complete gives ExitFailed. With no drive finished, 0 == 0 gives
    // ExitOk if the log was saved.
    return complete == finished && logSaved ? ExitOk : ExitFailed;
}

} // namespace

QList<TCliCommand> StationCommands() {
    return {{"station",
             "[--verify-only] [--new-only] [--report CSV] [--max N] [--log FILE] PROJECT",
             "work PROJECT onto every removable drive that arrives, until Ctrl-C",
             QStringLiteral(
                 "Waits for removable drives and works each one that arrives as Fast Copy mode does:\n"
                 "prepare, copy, verify, label and eject as the project asks, many drives at once. A drive\n"
                 "that arrives unmounted is mounted first (setting MountInsertedDrives); image files\n"
                 "attached while it runs count as drives with the setting OfferLoopDevices. Drives present\n"
                 "at the start are worked too, unless --new-only. One line per event on standard output:\n"
                 "time, slot, device, state and reason. Each finished drive adds a line to the run report\n"
                 "(CSV). Ctrl-C, SIGTERM or SIGHUP takes no more drives, cancels the running\n"
                 "jobs cleanly and ends; a second one ends at once. Exit 0 when every finished drive is "
                 "Complete, else 1."),
             {{"--verify-only", "", "only verify each drive against the project (a check station)"},
              {"--new-only", "", "leave the drives present at the start alone"},
              {"--report", "CSV", "write the run report to CSV (default: the setting RunReportFile)"},
              {"--max", "N", "stop taking drives once N drives ended Complete"},
              {"--log", "FILE", "write the main log to FILE (default: the per-user folder)"}},
             1,
             1,
             RunStation}};
}
