#include "CliCommand.h"

#include <cstdio>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringBuilder>
#include <QTimer>

#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveStateNames.h"
#include "DriveUtils.h"
#include "HeadlessDestinationHost.h"
#include "HostServices.h"
#include "IFormatRunner.h"
#include "IVolumeServices.h"
#include "InterruptNotifier.h"
#include "MainLog.h"
#include "QelApplication.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

enum TJobKind { jkCopy, jkVerify };

struct TJobArguments {
    QString Project;
    QStringList Destinations;
    QString LogFile;
    bool Yes = false;
};

// Options may stand anywhere; "--" ends them. False with the reason when the line is wrong.
bool ParseArguments(const QStringList& args, bool allowYes, TJobArguments& parsed, QString& error) {
    QStringList positional;
    bool options = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && allowYes && arg == QLatin1String("--yes")) {
            parsed.Yes = true;
        } else if (options && arg == QLatin1String("--log")) {
            if (++i == args.size() || args[i].isEmpty()) {
                error = QStringLiteral("--log needs a file name");
                return false;
            }
            parsed.LogFile = args[i];
        } else if (options && arg.startsWith(QLatin1String("--log="))) {
            parsed.LogFile = arg.mid(6);
            if (parsed.LogFile.isEmpty()) {
                error = QStringLiteral("--log needs a file name");
                return false;
            }
        } else if (options && arg.startsWith(u'-') && arg.size() > 1) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        } else {
            positional << arg;
        }
    }
    if (positional.size() < 2) {
        error = QStringLiteral("a project and at least one destination are needed");
        return false;
    }
    parsed.Project = positional.takeFirst();
    parsed.Destinations = positional;
    return true;
}

std::shared_ptr<TVelmoProject> LoadJobProject(const QString& fileName) {
    auto project = std::make_shared<TVelmoProject>(QString{});
    LoadProject(*project, fileName);
    if (project->CriticalError)
        throw ECliError(QStringLiteral("the project contains critical errors and cannot be copied"));
    return project;
}

QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// Empty when the path can take a job; else why not: it does not exist, does not answer, or is,
// holds or lies inside a destination given before.
QString RefusedDestination(IVolumeServices& services, const QString& path, const QStringList& before,
                           const QStringList& given) {
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(path);
    const QString drive = WithSeparator(info.canonicalFilePath());
    // Two jobs on one tree would write, empty and verify each other's files.
    for (int i = 0; i < before.size(); ++i)
        if (drive.startsWith(before[i]) || before[i].startsWith(drive))
            return QStringLiteral("%1 overlaps the destination %2").arg(path, given[i]);
    qint64 size = 0;
    qint64 used = 0;
    if (HostPathKind(services, drive) == pkNone || !GetDiskSpace(services, drive, size, used) || size <= 0)
        return QStringLiteral("%1 does not answer").arg(path);
    return {};
}

// Prints each row's device log as it grows, one completed line at a time.
class TDeviceLogPrinter {
public:
    TDeviceLogPrinter(TDriveFrame& frame, const QString& given) : FGiven(given) {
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
    // Buffered: the jobs' timer below flushes, so a line costs no write of its own.
    void Print(const QString& line) const {
        const QByteArray bytes = QString(FGiven % u": " % line % u'\n').toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }

    QString FGiven;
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
    QString text = row("Destination", "State", "Files", "Folders", "Bytes on disk");
    for (int i = 0; i < frames.size(); ++i) {
        const TDriveFrame& f = *frames[i];
        const TDriveState state = f.DriveState();
        // A cancelled job leaves its destination incomplete rather than wrong.
        const bool cancelled =
            f.ExecStates().Contains(dsCancelling) && (state == dsDifferent || state == dsUnverified);
        text += row(given[i], cancelled ? QStringLiteral("Cancelled") : DriveStateName(state),
                    QString::number(f.DriveFileCount()), QString::number(f.DriveDirCount()),
                    QString::number(f.DriveUsedOnDisk()));
    }
    return text;
}

int RunJobs(const QStringList& args, TJobKind kind) {
    const QString name = kind == jkCopy ? QStringLiteral("copy") : QStringLiteral("verify");
    TJobArguments parsed;
    QString error;
    if (!ParseArguments(args, kind == jkCopy, parsed, error)) {
        WriteErr(QStringLiteral("dnxcopy-cli %1: %2\nUsage: dnxcopy-cli %1 %3\n")
                     .arg(name, error,
                          kind == jkCopy ? QStringLiteral("[--yes] [--log FILE] PROJECT DEST...")
                                         : QStringLiteral("[--log FILE] PROJECT DEST...")));
        return ExitUsage;
    }
    const std::shared_ptr<TVelmoProject> project = LoadJobProject(parsed.Project);
    // Attaching verifies for a verify; for a copy it only looks, the copy job verifies after.
    project->FDontVerifyOnAttach = kind == jkCopy;
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    QStringList drives;
    for (const QString& destination : parsed.Destinations) {
        const QString refused = RefusedDestination(*services, destination, drives, parsed.Destinations);
        if (!refused.isEmpty()) {
            WriteErr(QStringLiteral("dnxcopy-cli %1: %2\n").arg(name, refused));
            return ExitUsage;
        }
        drives << WithSeparator(QFileInfo(destination).canonicalFilePath());
    }
    QString logFile = parsed.LogFile;
    if (logFile.isEmpty()) {
        QDir().mkpath(UserDataDir());
        logFile = UserDataDir() + u'/' + TMainLog::FileNameFor(QDateTime::currentDateTime());
    }
    const std::unique_ptr<IFormatRunner> formats = CreateHostFormatRunner();
    THeadlessDestinationHost host(*services, formats.get(), project, logFile, parsed.Yes,
                                  QStringLiteral(DNX_VERSION));
    host.OnErrorMessage = [](const QString& text) {
        WriteErr(QStringLiteral("dnxcopy-cli: %1\n").arg(text));
    };
    WriteErr(QStringLiteral("Main log: %1\n").arg(logFile));
    Settings().OperatingMode = 0;
    TDriveList list(host);
    std::vector<std::unique_ptr<TDeviceLogPrinter>> printers;
    QObject::connect(&list, &TDriveList::FrameAdded, &list,
                     [&printers, &drives, &parsed](TDriveFrame* frame) {
                         const QString& given = parsed.Destinations[drives.indexOf(frame->Drive())];
                         printers.push_back(std::make_unique<TDeviceLogPrinter>(*frame, given));
                     });
    // Each destination is attached to the project as the operator attaches it: index 3 is the
    // first open project in a row's combo.
    QList<TDriveFrame*> frames;
    for (const QString& drive : drives)
        frames << list.CreateFrame(drive, 3);
    bool interrupted = false;
    const TInterruptNotifier interrupt([&list, &project, &interrupted] {
        WriteErr(QStringLiteral("Cancelling every job...\n"));
        interrupted = true;
        list.CancelAllDrives(project.get());
    });
    // Lines reach a pipe or a file while the jobs run, a few times a second.
    QTimer flushLines;
    QObject::connect(&flushLines, &QTimer::timeout, [] { std::fflush(stdout); });
    flushLines.start(200);
    WaitForJobs(list);
    if (kind == jkCopy && !interrupted)
        for (TDriveFrame* frame : frames)
            frame->CopyActionClick();
    WaitForJobs(list);
    for (const std::unique_ptr<TDeviceLogPrinter>& printer : printers)
        printer->Flush();
    if (!host.Log().Save())
        WriteErr(QStringLiteral("dnxcopy-cli %1: cannot write the log file %2\n").arg(name, logFile));
    WriteOut(Table(frames, parsed.Destinations).toUtf8());
    for (TDriveFrame* frame : frames)
        if (frame->DriveState() != dsComplete)
            return ExitFailed;
    return ExitOk;
}

} // namespace

QList<TCliCommand> CopyCommands() {
    return {
        {"copy", "[--yes] [--log FILE] PROJECT DEST...",
         "copy and verify PROJECT onto every DEST at once (--yes allows deleting what they hold)", 2, 100000,
         [](const QStringList& args) { return RunJobs(args, jkCopy); }},
        {"verify", "[--log FILE] PROJECT DEST...", "verify every DEST against PROJECT at once", 2, 100000,
         [](const QStringList& args) { return RunJobs(args, jkVerify); }},
    };
}
