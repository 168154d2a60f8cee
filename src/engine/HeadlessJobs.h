#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "HeadlessDriveRow.h"

class IFormatRunner;
class IVolumeServices;
class TDriveCopyThread;
class TVelmoProject;

enum TJobKind { jkCopy, jkVerify };

// Several jobs of one project at once, one per destination folder or mount point, each with a
// headless row: what the command-line tool runs. It chooses each job's steps as a row does,
// starts every worker together and tells when the last one ended. Main thread only; the workers
// it starts hold their own share of the project.
class THeadlessJobs {
public:
    THeadlessJobs(IVolumeServices& services, std::shared_ptr<const TVelmoProject> project);
    // Detaches the workers still running: they end on their own and report nothing.
    ~THeadlessJobs();
    THeadlessJobs(const THeadlessJobs&) = delete;
    THeadlessJobs& operator=(const THeadlessJobs&) = delete;

    // Before Start: how the jobs format; without one they format nothing. It outlives the jobs.
    void SetFormatRunner(IFormatRunner& runner) { FFormatRunner = &runner; }
    // Adds a destination before Start; an empty text, or why it cannot take a job: it does not
    // exist, does not answer, or is, holds or lies inside a destination added before.
    QString Add(const QString& path);
    // Starts every job; confirmDeletes answers the deletion question (Yes, else No).
    void Start(TJobKind kind, bool confirmDeletes);
    // Every job stops at its next check, then scans and classifies its destination.
    void Cancel();
    bool Done() const;

    int Count() const { return int(FJobs.size()); }
    // The destination as given to Add, and its row.
    const QString& Given(int index) const { return FJobs[size_t(index)]->Given; }
    const THeadlessDriveRow& Row(int index) const { return *FJobs[size_t(index)]->Row; }

    // A completed device log line of one destination, time-stamped.
    std::function<void(int index, const QString& line)> OnDeviceLine;
    // A main log line, time-stamped.
    std::function<void(const QString& line)> OnMainLine;
    std::function<void()> OnAllDone;

private:
    struct TJob {
        QString Given;
        QString Drive; // canonical path with a trailing separator
        QString DriveRoot;
        QString MountPoint;
        quint16 DriveType = 0;
        bool RootOrMountPoint = false;
        qint64 DriveSize = 0;
        qint64 DriveUsed = 0;
        quint32 ClusterSize = 0;
        std::unique_ptr<THeadlessDriveRow> Row;
        TDriveCopyThread* Worker = nullptr; // owned by itself; cleared when it ended
    };
    void StartJob(TJob& job, int index, TJobKind kind, bool confirmDeletes);
    void JobDone(TJob& job, int index, bool copied);
    void MainLine(const QString& text);

    IVolumeServices& FServices;
    IFormatRunner* FFormatRunner = nullptr;
    const std::shared_ptr<const TVelmoProject> FProject;
    std::vector<std::unique_ptr<TJob>> FJobs;
};
