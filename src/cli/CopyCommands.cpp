#include "CliCommand.h"

#include <cstdio>
#include <memory>

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include "DriveStateNames.h"
#include "HeadlessJobs.h"
#include "HostServices.h"
#include "IVolumeServices.h"
#include "InterruptNotifier.h"
#include "QelApplication.h"
#include "VelmoCopyDataMod.h"

namespace {

struct TJobArguments {
    QString Project;
    QStringList Destinations;
    QString LogFile;
    bool Yes = false;
};

void WriteErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
}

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

std::shared_ptr<const TVelmoProject> LoadJobProject(const QString& fileName) {
    auto project = std::make_shared<TVelmoProject>(QString{});
    LoadProject(*project, fileName);
    if (project->CriticalError)
        throw ECliError(QStringLiteral("the project contains critical errors and cannot be copied"));
    return project;
}

// The main log of this run, written line by line so that nothing is lost when the tool is
// killed. The default is a file of the per-user folder, named like the program's main logs.
class TMainLogFile {
public:
    explicit TMainLogFile(QString fileName) {
        if (fileName.isEmpty()) {
            QDir().mkpath(UserDataDir());
            fileName = UserDataDir() + QStringLiteral("/DNXCopy ") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) +
                       QStringLiteral(".log");
        }
        FFile.setFileName(fileName);
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append))
            throw ECliError(QStringLiteral("cannot write the log file %1").arg(fileName));
        if (FFile.size() == 0)
            FFile.write("\xEF\xBB\xBF");
    }
    void Add(const QString& line) {
        FFile.write(line.toUtf8() + "\r\n");
        FFile.flush();
    }
    QString FileName() const { return FFile.fileName(); }

private:
    QFile FFile;
};

QString Table(const THeadlessJobs& jobs) {
    int width = int(QStringLiteral("Destination").size());
    for (int i = 0; i < jobs.Count(); ++i)
        width = qMax(width, int(jobs.Given(i).size()));
    const auto row = [width](const QString& a, const QString& b, const QString& c, const QString& d,
                             const QString& e) {
        return QStringLiteral("%1  %2  %3  %4  %5\n")
            .arg(a.leftJustified(width), b.leftJustified(12), c.rightJustified(7), d.rightJustified(7),
                 e.rightJustified(14));
    };
    QString text = row("Destination", "State", "Files", "Folders", "Bytes");
    for (int i = 0; i < jobs.Count(); ++i) {
        const TDriveJobResult& r = jobs.Row(i).Result();
        const TDriveState state = jobs.Row(i).State();
        // A cancelled job leaves its destination incomplete rather than wrong.
        const bool cancelled = r.Cancelled && (state == dsDifferent || state == dsUnverified);
        text += row(jobs.Given(i), cancelled ? QStringLiteral("Cancelled") : DriveStateName(state),
                    QString::number(r.DriveFileCount), QString::number(r.DriveDirCount),
                    QString::number(r.DriveUsed));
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
    const std::shared_ptr<const TVelmoProject> project = LoadJobProject(parsed.Project);
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    THeadlessJobs jobs(*services, project);
    for (const QString& destination : parsed.Destinations) {
        const QString refused = jobs.Add(destination);
        if (!refused.isEmpty()) {
            WriteErr(QStringLiteral("dnxcopy-cli %1: %2\n").arg(name, refused));
            return ExitUsage;
        }
    }
    TMainLogFile log(parsed.LogFile);
    WriteErr(QStringLiteral("Main log: %1\n").arg(log.FileName()));
    jobs.OnMainLine = [&log](const QString& line) { log.Add(line); };
    jobs.OnDeviceLine = [&jobs](int index, const QString& line) {
        WriteOut((jobs.Given(index) + QStringLiteral(": ") + line + u'\n').toUtf8());
    };
    QEventLoop loop;
    jobs.OnAllDone = [&loop] { loop.quit(); };
    const TInterruptNotifier interrupt([&jobs] {
        WriteErr(QStringLiteral("Cancelling every job...\n"));
        jobs.Cancel();
    });
    jobs.Start(kind, parsed.Yes);
    if (!jobs.Done())
        loop.exec();
    WriteOut(Table(jobs).toUtf8());
    for (int i = 0; i < jobs.Count(); ++i)
        if (jobs.Row(i).State() != dsComplete)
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
