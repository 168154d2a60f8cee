#include "CliCommand.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringBuilder>
#include <QTimer>

#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveStateNames.h"
#include "DriveUtils.h"
#include "HeadlessDestinationHost.h"
#include "FormatRequest.h"
#include "HostServices.h"
#include "IAttachedImage.h"
#include "IFormatRunner.h"
#include "CapacityProbe.h"
#include "IVolumeServices.h"
#include "OSError.h"
#include "InterruptNotifier.h"
#include "Manifest.h"
#include "DestinationGuards.h"
#include "ProgressLine.h"
#include "RunReport.h"
#include "MainLog.h"
#include "QelApplication.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

enum TJobKind { jkCopy, jkVerify, jkManifest };

// The project's hash method and compared amount for "verify --content".
constexpr int XXH64Method = 1;
constexpr int WholeFileHash = 3;

QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// Empty when the path can take a job; else why not: it does not exist, does not answer, is,
// holds or lies inside a destination given before, or holds or lies inside a source of the
// project (when there is one). Asked of every destination before any job starts, so a refusal
// writes nothing.
QString RefusedDestination(IVolumeServices& services, const TVelmoProject* project, const QString& path,
                           const QStringList& before, const QStringList& given) {
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(path);
    const QString drive = WithSeparator(info.canonicalFilePath());
    // Two jobs on one tree would write, empty and verify each other's files.
    for (int i = 0; i < before.size(); ++i)
        if (drive.startsWith(before[i]) || before[i].startsWith(drive))
            return QStringLiteral("%1 overlaps the destination %2").arg(path, given[i]);
    const QString source = project ? OverlappingSource(*project, drive) : QString();
    if (!source.isEmpty())
        return drive.startsWith(CanonicalFolder(source))
                   ? QStringLiteral("%1 lies inside the source %2").arg(path, source)
                   : QStringLiteral("%1 holds the source %2").arg(path, source);
    qint64 size = 0;
    qint64 used = 0;
    if (HostPathKind(services, drive) == pkNone || !GetDiskSpace(services, drive, size, used) || size <= 0)
        return QStringLiteral("%1 does not answer").arg(path);
    return {};
}

// Prints each row's device log as it grows, one completed line at a time.
class TDeviceLogPrinter {
public:
    TDeviceLogPrinter(TDriveFrame& frame, const QString& given, TProgressLine& progress)
        : FPrefix((given + QStringLiteral(": ")).toUtf8()), FProgress(progress) {
        QObject::connect(&frame, &TDriveFrame::LogLineAdded, &frame, [this](const QString& line) {
            Flush();
            FPending = line;
        });
        QObject::connect(&frame, &TDriveFrame::LogLastLineAppended, &frame,
                         [this](const QString& text) { FPending += u' ' + text.trimmed(); });
        QObject::connect(&frame, &TDriveFrame::LogReset, &frame, [this](const QString& text) {
            Flush();
            const QStringList lines = text.split(u'\n');
            for (int i = 0; i + 1 < lines.size(); ++i)
                Print(lines[i]);
            FPending = lines.last();
        });
    }
    void Flush() {
        if (!FPending.isEmpty())
            Print(FPending);
        FPending.clear();
    }

private:
    // Buffered: the jobs' timer below flushes, so a line costs no write of its own. A full buffer
    // is written at once, so the progress line goes first.
    void Print(const QString& line) const {
        FProgress.Clear();
        const QByteArray bytes = line.toUtf8();
        std::fwrite(FPrefix.constData(), 1, size_t(FPrefix.size()), stdout);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }

    QByteArray FPrefix;
    TProgressLine& FProgress;
    QString FPending;
};

QString Table(const QList<TDriveFrame*>& frames, const QStringList& given) {
    int width = int(QStringLiteral("Destination").size());
    for (const QString& g : given)
        width = qMax(width, int(g.size()));
    const auto row = [width](const QString& a, const QString& b, const QString& c, const QString& d,
                             const QString& e) {
        return QStringLiteral("%1  %2  %3  %4  %5\n")
            .arg(a.leftJustified(width), b.leftJustified(12), c.rightJustified(7), d.rightJustified(7),
                 e.rightJustified(14));
    };
    QString text = row("Destination", "State", "Files", "Folders", "Bytes");
    for (int i = 0; i < frames.size(); ++i) {
        const TDriveFrame& f = *frames[i];
        text += row(given[i], JobOutcomeName(f), QString::number(f.DriveFileCount()),
                    QString::number(f.DriveDirCount()), QString::number(f.DriveFilesSize()));
    }
    return text;
}

int RunJobs(const TCliArgs& args, TJobKind kind) {
    const QStringList destinations = kind == jkManifest ? args.Positional : args.Positional.mid(1);
    // Against manifests there is no project: each destination brings its own plan.
    const std::shared_ptr<TVelmoProject> project =
        kind == jkManifest ? nullptr : LoadJobProject(args.Positional[0]);
    if (project)
        // Attaching verifies for a verify; for a copy it only looks, the copy job verifies after.
        project->FDontVerifyOnAttach = kind == jkCopy;
    if (project && args.Has(QStringLiteral("--content"))) {
        if (project->FVerifyFileHash == 0)
            project->FHashMethod = XXH64Method;
        project->FVerifyFileHash = WholeFileHash;
    }
    // Two loop devices on one file would be two file systems writing the same blocks.
    QMap<QString, QString> givenImages; // canonical file, as given
    for (const QString& destination : destinations) {
        const QFileInfo info(destination);
        if (!info.isFile())
            continue;
        if (const auto earlier = givenImages.constFind(info.canonicalFilePath());
            earlier != givenImages.cend()) {
            ErrorLine(QStringLiteral("%1 overlaps the destination %2").arg(destination, earlier.value()));
            return ExitUsage;
        }
        givenImages.insert(info.canonicalFilePath(), destination);
    }
    // An image file is worked as the drive it stands for, attached and mounted until the end.
    std::vector<std::unique_ptr<IAttachedImage>> images;
    QStringList paths;
    for (const QString& destination : destinations) {
        if (!QFileInfo(destination).isFile()) {
            paths << destination;
            continue;
        }
        try {
            images.push_back(AttachImage(destination, project ? BlankImageFileSystem(*project) : QString()));
        } catch (const EOSError& e) {
            ErrorLine(QString::fromUtf8(e.what()));
            return ExitUsage;
        }
        paths << images.back()->MountPoint();
    }
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    QStringList drives;
    for (int i = 0; i < paths.size(); ++i) {
        const QString refused = RefusedDestination(*services, project.get(), paths[i], drives, destinations);
        if (!refused.isEmpty()) {
            ErrorLine(refused);
            return ExitUsage;
        }
        drives << WithSeparator(QFileInfo(paths[i]).canonicalFilePath());
    }
    std::vector<std::shared_ptr<TVelmoProject>> plans;
    int files = project ? project->TargetFileCount() : 0;
    qint64 bytes = project ? project->TargetFileSize() : 0;
    if (kind == jkManifest)
        for (int i = 0; i < drives.size(); ++i) {
            QString error;
            plans.push_back(ReadManifestPlan(drives[i], error));
            if (!plans.back()) {
                ErrorLine(destinations[i] + QStringLiteral(": ") + error);
                return ExitUsage;
            }
            files = qMax(files, plans.back()->TargetFileCount());
            bytes = qMax(bytes, plans.back()->TargetFileSize());
        }
    QString logFile = args.Value(QStringLiteral("--log"));
    if (logFile.isEmpty()) {
        QDir().mkpath(UserDataDir());
        logFile = TMainLog::FileNameFor(QDateTime::currentDateTime());
    }
    TProgressLine progress;
    const std::unique_ptr<IFormatRunner> formats = CreateHostFormatRunner();
    const std::unique_ptr<IProbeDevices> probes = CreateHostProbeDevices();
    THeadlessDestinationHost host(*services, formats.get(), project, logFile,
                                  args.Has(QStringLiteral("--yes")), QStringLiteral(DNX_VERSION));
    host.SetProbeDevices(probes.get());
    host.OnErrorMessage = [&progress](const QString& text) {
        progress.Message(QStringLiteral("dnxcopy-cli: ") + text);
    };
    progress.Message(QStringLiteral("Main log: %1").arg(logFile));
    Settings().OperatingMode = 0;
    TDriveList list(host);
    std::vector<std::unique_ptr<TDeviceLogPrinter>> printers;
    QObject::connect(&list, &TDriveList::FrameAdded, &list,
                     [&printers, &drives, &destinations, &progress](TDriveFrame* frame) {
                         const QString& given = destinations[drives.indexOf(frame->Drive())];
                         printers.push_back(std::make_unique<TDeviceLogPrinter>(*frame, given, progress));
                     });
    // Each destination is attached to the project as the operator attaches it: index 3 is the
    // first open project in a row's combo, index 1 no project.
    QList<TDriveFrame*> frames;
    for (const QString& drive : drives)
        frames << list.CreateFrame(drive, project ? 3 : 1);
    bool interrupted = false;
    // A shutdown, a service stop or a closed terminal ends the tool as Ctrl-C does.
    const TInterruptNotifier interrupt({SIGINT, SIGTERM, SIGHUP}, [&list, &project, &interrupted,
                                                                   &progress](int signal) {
        progress.Message(signal == SIGINT
                             ? QStringLiteral("Cancelling every job; a second Ctrl-C ends the tool at once.")
                             : QStringLiteral("SIG%1 received: cancelling every job; a second one ends the "
                                              "tool at once.")
                                   .arg(QString::fromLatin1(::sigabbrev_np(signal))));
        interrupted = true;
        list.CancelAllDrives(project.get());
    });
    // Lines reach a pipe or a file while the jobs run, a few times a second, and a terminal sees
    // the progress line redrawn as often.
    const QString verb = kind == jkCopy ? QStringLiteral("Copying") : QStringLiteral("Verifying");
    QTimer flushLines;
    QObject::connect(&flushLines, &QTimer::timeout, [&] { progress.Show(verb, frames, files, bytes); });
    flushLines.start(200);
    WaitForJobs(list);
    if (kind == jkCopy && !interrupted)
        for (TDriveFrame* frame : frames)
            frame->CopyActionClick();
    if (kind == jkManifest && !interrupted)
        for (int i = 0; i < frames.size(); ++i)
            frames[i]->VerifyAgainst(plans[size_t(i)]);
    WaitForJobs(list);
    flushLines.stop();
    progress.Clear();
    for (const std::unique_ptr<TDeviceLogPrinter>& printer : printers)
        printer->Flush();
    // The jobs ran, but the record of the run is lost: that is a failure too.
    const bool logSaved = host.Log().Save();
    if (!logSaved)
        ErrorLine(QStringLiteral("cannot write the log file %1").arg(logFile));
    WriteOut(Table(frames, destinations).toUtf8());
    for (TDriveFrame* frame : frames)
        if (frame->DriveState() != dsComplete)
            return ExitFailed;
    return logSaved ? ExitOk : ExitFailed;
}

} // namespace

std::shared_ptr<TVelmoProject> LoadJobProject(const QString& fileName) {
    auto project = std::make_shared<TVelmoProject>(QString{});
    LoadPlannedProject(*project, fileName);
    if (project->CriticalError)
        throw ECliError(QStringLiteral("the project contains critical errors and cannot be copied"));
    return project;
}

QList<TCliCommand> CopyCommands() {
    const QString details = QStringLiteral(
        "Each DEST is a folder, a mount point or an image file; one job runs on each at once. An\n"
        "image file is attached as a drive through the system's disk service for the run and detached\n"
        "at its end; a blank one is formatted first when the project asks for a format. Device log lines "
        "are\n"
        "printed as they complete, prefixed by their DEST, then a table of every DEST's state, files,\n"
        "folders and bytes. Exit 0 only when every DEST ends Complete. Ctrl-C (or SIGTERM, SIGHUP)\n"
        "cancels every job cleanly; a second one ends the tool at once. The main log is written as\n"
        "it grows.");
    const TCliOption log{"--log", "FILE", "write the main log to FILE (default: the per-user folder)"};
    static const QString VerifyArguments =
        QStringLiteral("[--content] [--log FILE] PROJECT DEST... | --manifest [--log FILE] DEST...");
    return {
        {"copy",
         "[--yes] [--log FILE] PROJECT DEST...",
         "copy and verify PROJECT onto every DEST at once",
         details,
         {{"--yes", "", "allow deleting what a DEST holds where the project asks for it"}, log},
         2,
         100000,
         [](const TCliArgs& args) { return RunJobs(args, jkCopy); }},
        {"verify",
         VerifyArguments,
         "verify every DEST against PROJECT, or against its own manifest, at once",
         details +
             QStringLiteral(
                 "\n\nWith --manifest there is no PROJECT: each DEST is checked against the manifest in its\n"
                 "top folder (DNXCopy.md5, DNXCopy.xxh64 or DNXCopy.xxh32, as a copy with WriteManifest=1\n"
                 "writes it): every listed file whole, and a file missing, changed or not listed is a line\n"
                 "each. A DEST without a manifest is refused."),
         {{"--content", "",
           "compare every file's whole content (the hash method of the settings, XXH64 when the "
           "project checks no content), whatever the project's verify options say"},
          {"--manifest", "", "verify each DEST against the manifest in its top folder, without a project"},
          log},
         1,
         100000,
         [](const TCliArgs& args) {
             if (args.Has(QStringLiteral("--manifest")))
                 return RunJobs(args, jkManifest);
             if (args.Positional.size() >= 2)
                 return RunJobs(args, jkVerify);
             ErrorLine(QStringLiteral("verify: missing arguments"));
             WriteErr(QStringLiteral("Usage: dnxcopy-cli verify ") + VerifyArguments + u'\n');
             return ExitUsage;
         }},
    };
}
