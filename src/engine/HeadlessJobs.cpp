/*
 * Runs one copy or verify job per destination folder without a window. Add checks and measures
 * each destination, and Start builds a headless row and a worker per job, with steps chosen from
 * the project. Each row's OnDone leads to JobDone, which may save the device log and fires
 * OnAllDone once every row is done. Row log lines are forwarded together with the job's index.
 */
#include "HeadlessJobs.h"

#include <QDateTime>
#include <QFileInfo>

#include "DriveThread.h"
#include "DriveUtils.h"
#include "JobSteps.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

QString Timed(const QString& text) {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + text;
}

QString WithSeparator(const QString& path) {
    // The trailing slash makes the prefix tests in Add compare whole folder names: /mnt/a/ is no
    // prefix of /mnt/ab/.
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

THeadlessJobs::THeadlessJobs(IVolumeServices& services, std::shared_ptr<const TVelmoProject> project)
    : FServices(services), FProject(std::move(project)) {}

THeadlessJobs::~THeadlessJobs() {
    // Only workers that have not ended are detached; JobDone clears the pointer of the others.
    for (const std::unique_ptr<TJob>& job : FJobs)
        if (job->Worker != nullptr)
            job->Worker->Detach();
}

QString THeadlessJobs::Add(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(path);
    auto job = std::make_unique<TJob>();
    job->Given = path;
    // The canonical path resolves links, so two given paths that name one folder are caught as
    // overlapping.
    job->Drive = WithSeparator(info.canonicalFilePath());
    // Two jobs on one tree would write, empty and verify each other's files.
    for (const std::unique_ptr<TJob>& other : FJobs)
        if (job->Drive.startsWith(other->Drive) || other->Drive.startsWith(job->Drive))
            return QStringLiteral("%1 overlaps the destination %2").arg(path, other->Given);
    const TPathKind kind = HostPathKind(FServices, job->Drive);
    // A reported size of zero or less is treated the same as no answer.
    if (kind == pkNone || !GetDiskSpace(FServices, job->Drive, job->DriveSize, job->DriveUsed) ||
        job->DriveSize <= 0)
        return QStringLiteral("%1 does not answer").arg(path);
    job->RootOrMountPoint = kind == pkDriveRoot;
    job->DriveRoot = WithSeparator(HostDriveRoot(FServices, job->Drive));
    job->MountPoint = GetJunctionTarget(FServices, job->Drive);
    job->DriveType = GetDriveType(FServices, job->Drive);
    job->ClusterSize = quint32(GetClusterSize(FServices, job->Drive));
    FJobs.push_back(std::move(job));
    return {};
}

void THeadlessJobs::Start(TJobKind kind, bool confirmDeletes) {
    for (size_t i = 0; i < FJobs.size(); ++i)
        StartJob(*FJobs[i], int(i), kind, confirmDeletes);
    // With no jobs added, Done is already true, so OnAllDone runs here.
    if (Done() && OnAllDone)
        OnAllDone();
}

void THeadlessJobs::StartJob(TJob& job, int index, TJobKind kind, bool confirmDeletes) {
    const qint64 sizeOnDisk = FProject ? FProject->SizeOnDisk(job.ClusterSize) : 0;
    job.Row = std::make_unique<THeadlessDriveRow>(TDriveRowValues{job.Drive, job.DriveSize, sizeOnDisk});
    job.Row->OnDeviceLine = [this, index](const QString& line) {
        if (OnDeviceLine)
            OnDeviceLine(index, line);
    };
    job.Row->OnMainLine = [this](const QString& line) {
        if (OnMainLine)
            OnMainLine(line);
    };
    TDriveStates steps;
    // Without a project, a copy request runs as a verify.
    if (kind == jkCopy && FProject) {
        MainLine(QStringLiteral("Copy ") + job.Drive + QStringLiteral(" selected"));
        const TCopyJobSteps chosen =
            CopyJobSteps(*FProject, {job.Drive, job.DriveType, job.RootOrMountPoint, job.DriveUsed});
        steps = chosen.Steps;
        if (!chosen.Note.isEmpty())
            job.Row->AddLogMessage(chosen.Note);
        // When the job would ask before deleting and the deletes were not confirmed, the steps go
        // through WithoutClearing instead.
        if (AsksBeforeDeleting(FProject.get(), steps, job.DriveUsed, false) && !confirmDeletes)
            steps = WithoutClearing(steps);
        if (!FProject->DupeCheckText.isEmpty())
            job.Row->AddLogMessage(FProject->DupeCheckText);
        if (!FProject->ExclCheckText.isEmpty())
            job.Row->AddLogMessage(FProject->ExclCheckText);
    } else {
        MainLine(QStringLiteral("Verify ") + job.Drive + QStringLiteral(" selected"));
        // Asked for by name, a verify runs even where the project skips it on attach.
        steps = {dsVerifying};
    }
    const bool copied = steps.Contains(dsCopying);
    // job is captured by reference; its address stays valid because FJobs holds unique_ptrs.
    job.Row->OnDone = [this, &job, index, copied] { JobDone(job, index, copied); };
    job.Worker = new TDriveCopyThread(job.Row.get(), job.Drive, job.DriveRoot, job.MountPoint, steps,
                                      FProject, job.ClusterSize);
    job.Worker->SetVolumeServices(FServices);
    if (FFormatRunner != nullptr)
        job.Worker->SetFormatRunner(*FFormatRunner);
    job.Worker->Start();
}

void THeadlessJobs::JobDone(TJob& job, int index, bool copied) {
    // The worker is gone right after ThreadDone returns, so its pointer is cleared here; Cancel
    // and the destructor then skip this job.
    job.Worker = nullptr;
    // The device log is written to the destination only after a copy with device logging enabled;
    // a nonzero return from SaveDeviceLog counts as a failure.
    if (copied && FProject && Settings().LogToDevice &&
        SaveDeviceLog(job.Drive, DeviceLogFileName(FProject->FProjectTitle), job.Row->TimedDeviceLog()) !=
            0) {
        // The row's log is closed: the line goes out directly, to both logs.
        const QString line = Timed(QStringLiteral("Unable to write Log file to Drive ") + job.Drive +
                                   QStringLiteral(" [FAILED]"));
        if (OnMainLine)
            OnMainLine(line);
        if (OnDeviceLine)
            OnDeviceLine(index, line);
    }
    if (Done() && OnAllDone)
        OnAllDone();
}

void THeadlessJobs::Cancel() {
    for (const std::unique_ptr<TJob>& job : FJobs)
        if (job->Worker != nullptr) {
            MainLine(QStringLiteral("Cancel ") + job->Drive + QStringLiteral(" selected"));
            // The row shows dsCancelling at once, before the worker reaches its next check.
            job->Row->SetDriveState(dsCancelling);
            job->Worker->Cancel();
        }
}

bool THeadlessJobs::Done() const {
    for (const std::unique_ptr<TJob>& job : FJobs)
        if (!job->Row || !job->Row->Done())
            return false;
    return true;
}

void THeadlessJobs::MainLine(const QString& text) {
    if (OnMainLine)
        OnMainLine(Timed(text));
}
