// Drives the desktop program's main window offscreen as an operator does: opens a project
// through the project list's Open, adds each destination folder as Add Folder does once its
// dialog has returned, clicks the project's Attach All, then its Copy All, and waits until every
// row's job (the copy, then the project's verify pass) has ended. Measures what a timed run
// cannot show: the longest time the main thread went without running its events while the jobs
// ran (and, apart, while the project was opened and the rows added), and how long it was on a CPU
// and waiting for one meanwhile.
//
//     QT_QPA_PLATFORM=offscreen window_probe PROJECT DEST...
//
// Prints one line of key=value pairs; exit 0 only when every row ends Complete.

#include <cstdio>
#include <memory>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "ApplicationRun.h"
#include "CapacityProbe.h"
#include "DesktopProjectHost.h"
#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveListFrame.h"
#include "DriveStateNames.h"
#include "HeadlessDestinationHost.h"
#include "HostServices.h"
#include "HugePageHeap.h"
#include "IDeviceEvents.h"
#include "IFormatRunner.h"
#include "IVolumeServices.h"
#include "MainCopyApplication.h"
#include "MainCopyForm.h"
#include "ProjectFrame.h"
#include "ProjectListFrame.h"
#include "QelApplication.h"
#include "QelMsgDlg.h"
#include "StallProbe.h"
#include "VelmoCopyDataMod.h"

namespace {

// The desktop host, with the open dialog answered by the project file, as an operator picks it.
class TOpenDialogAnswered : public TDesktopProjectHost {
public:
    explicit TOpenDialogAnswered(const QString& fileName) : FFileName(fileName) {}
    QString AskOpenFileName(const QString&) override { return FFileName; }

private:
    QString FFileName;
};

// Answers a message as an operator who starts a copy does: yes, go on, or OK. A question is not
// expected of the bench's projects, so each one is counted and told on standard error.
class TOperatorAnswers : public IQelDialogHost {
public:
    int ShowMessageDialog(const QString& text, TQelMsgDlgType type, const QString&) override {
        ++Asked;
        std::fprintf(stderr, "window_probe: asked: %s\n", qPrintable(text));
        return type == qmtYesNo || type == qmtYesNoCancel ? mrYes : mrOk;
    }
    int Asked = 0;
};

// The calling thread's time on a CPU and its time runnable but waiting for one, in ms, as the
// kernel counts them: a stall with little time on a CPU is the scheduler's, not the window's.
struct TThreadTimes {
    qint64 RunMs = 0;
    qint64 WaitMs = 0;
};

TThreadTimes ThreadTimes() {
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() < 2)
        return {};
    return {fields[0].toLongLong() / 1000000, fields[1].toLongLong() / 1000000};
}

int Fail(const char* why) {
    std::fprintf(stderr, "window_probe: %s\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    UseHugePageHeap();
    TMainCopyApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return Fail("usage: window_probe PROJECT DEST...");
    const QString projectFile = QFileInfo(args[0]).absoluteFilePath();
    QStringList folders;
    for (const QString& destination : args.mid(1)) {
        folders << QFileInfo(destination).canonicalFilePath();
        if (folders.last().isEmpty())
            return Fail("a destination is not a folder");
    }

    // Built as the program builds its window; only the dialogs are answered here.
    TOperatorAnswers answers;
    TApplicationRun run(QStringLiteral(DNX_VERSION));
    SetQelDialogHost(&answers);
    const std::unique_ptr<IVolumeServices> volumes = CreateHostVolumeServices();
    const std::unique_ptr<IFormatRunner> formats = CreateHostFormatRunner();
    const std::unique_ptr<IProbeDevices> probes = CreateHostProbeDevices();
    TOpenDialogAnswered projectHost(projectFile);
    TMainCopyForm form(CreateHostDeviceEvents(), projectHost, *volumes, QStringLiteral(DNX_VERSION));
    form.SetFormatRunner(*formats);
    form.SetProbeDevices(*probes);
    projectHost.SetMainWindow(&form);
    form.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    TDriveList& rows = form.DriveList()->List();
    TProjectFrame* panel = nullptr;
    qint64 setupStall = 0;
    {
        const TStallProbe probe;
        form.ProjectList()->findChild<QAction*>(QStringLiteral("OpenProjectAction"))->trigger();
        if (form.ProjectList()->Frames().size() != 1)
            return Fail("the project did not open");
        panel = form.ProjectList()->Frames().front();
        if (panel->GetProject()->CriticalError)
            return Fail("the project has a critical error");
        // One folder at a time, as the operator adds them, then the project's Attach All.
        for (const QString& folder : folders) {
            rows.AddFrames({folder}, 1);
            QCoreApplication::processEvents();
        }
        panel->findChild<QAction*>(QStringLiteral("AttachAction"))->trigger();
        WaitForJobs(rows);
        setupStall = probe.LongestMs();
    }
    const double setupSeconds = double(clock.nsecsElapsed()) / 1e9;

    QAction* copyAll = panel->findChild<QAction*>(QStringLiteral("CopyAction"));
    if (!copyAll->isEnabled())
        return Fail("Copy All is not enabled: no row is ready to copy");
    const TThreadTimes before = ThreadTimes();
    const TStallProbe probe;
    copyAll->trigger();
    WaitForJobs(rows);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const TThreadTimes after = ThreadTimes();

    QStringList states;
    bool complete = rows.Frames().size() == size_t(folders.size());
    for (const TDriveFrame* frame : rows.Frames()) {
        states << DriveStateName(frame->DriveState());
        complete = complete && frame->DriveState() == dsComplete;
    }
    std::printf("seconds=%.3f setup_seconds=%.3f longest_stall_ms=%lld setup_stall_ms=%lld main_cpu_ms=%lld "
                "main_waiting_ms=%lld idle_thread_gap_ms=%lld questions=%d rows=%d states=%s\n",
                seconds, setupSeconds, static_cast<long long>(probe.LongestMs()),
                static_cast<long long>(setupStall), static_cast<long long>(after.RunMs - before.RunMs),
                static_cast<long long>(after.WaitMs - before.WaitMs),
                static_cast<long long>(probe.IdleLongestMs()), answers.Asked, int(rows.Frames().size()),
                qPrintable(states.join(u',')));
    return complete ? 0 : 1;
}
