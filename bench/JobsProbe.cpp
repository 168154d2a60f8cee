// Runs a copy or a verify of a project onto several folders with the rows the command-line tool
// runs, and measures what the tool cannot show: the longest time the main thread went without
// running its timer (the stall a window would suffer) and how many source files were hashed.
//
//     jobs_probe copy|verify PROJECT DEST...
//
// Prints one line of key=value pairs; exit 0 only when every destination ends Complete.

#include <atomic>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveStateNames.h"
#include "HeadlessDestinationHost.h"
#include "HostServices.h"
#include "IFormatRunner.h"
#include "IVolumeServices.h"
#include "QelApplication.h"
#include "QelTranslate.h"
#include "StallProbe.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "VelmoCopyPlayers.h"

namespace {

int Usage() {
    std::fputs("Usage: jobs_probe copy|verify PROJECT DEST...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("DNXCopy"));
    LoadSettings();
    SetLanguage(QString(), SettingsFile());
    LoadPlayerDefinitions();
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || (args[0] != u"copy" && args[0] != u"verify"))
        return Usage();
    const bool copy = args[0] == u"copy";

    auto project = std::make_shared<TVelmoProject>(QString{});
    project->LoadFromFile(QFileInfo(args[1]).absoluteFilePath(), {});
    project->FDontVerifyOnAttach = copy;
    std::atomic<int> sourceHashes{0};
    project->FOnHashSource = [&sourceHashes](int) { sourceHashes.fetch_add(1); };

    // The rows run as the command-line tool runs them, without its printing.
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    const std::unique_ptr<IFormatRunner> formats = CreateHostFormatRunner();
    THeadlessDestinationHost host(*services, formats.get(), project, QString(), false, QStringLiteral("0"));
    Settings().OperatingMode = 0;
    TDriveList list(host);
    qint64 deviceLines = 0;
    QList<TDriveFrame*> frames;
    const TStallProbe probe;
    QElapsedTimer clock;
    clock.start();
    for (const QString& destination : args.mid(2)) {
        const QString drive = QFileInfo(destination).canonicalFilePath();
        if (drive.isEmpty()) {
            std::fprintf(stderr, "jobs_probe: %s is not a folder\n", qPrintable(destination));
            return 2;
        }
        frames << list.CreateFrame(drive + u'/', 3);
        QObject::connect(frames.last(), &TDriveFrame::LogLineAdded, [&deviceLines] { ++deviceLines; });
    }
    WaitForJobs(list);
    if (copy)
        for (TDriveFrame* frame : frames)
            frame->CopyActionClick();
    WaitForJobs(list);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    QStringList states;
    bool complete = true;
    for (const TDriveFrame* frame : frames) {
        states << DriveStateName(frame->DriveState());
        complete = complete && frame->DriveState() == dsComplete;
    }
    std::printf("seconds=%.3f longest_stall_ms=%lld source_hashes=%d planned_files=%d device_lines=%lld "
                "states=%s\n",
                seconds, static_cast<long long>(probe.LongestMs()), sourceHashes.load(),
                project->TargetFileCount(), static_cast<long long>(deviceLines),
                qPrintable(states.join(u',')));
    return complete ? 0 : 1;
}
