#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QThread>
#include <QTimer>

#include "CapacityProbe.h"
#include "ChunkIO.h"
#include "DestinationDir.h"
#include "DestinationLock.h"
#include "DriveStates.h"
#include "IDriveRow.h"
#include "IFormatRunner.h"
#include "ReadBackAhead.h"
#include "SourceHashAhead.h"

class IVolumeServices;
class TVelmoProject;

// The device log file a job saves in a destination's top folder: the application title and the
// project title made safe for file names, with ".log".
QString DeviceLogFileName(const QString& projectTitle);

// The worker of one job on one destination: preparation, copy pass, final scan and verify pass,
// run in that order on its own thread. Created on the main thread by the row that owns the job
// (Start), it reaches the row only through calls that run on the main thread while it waits,
// and deletes itself once it ended and told the row (ThreadDone). The main thread cancels it
// (Cancel) or abandons it (Detach); a detached worker never touches its row again. It holds
// shared ownership of the project, which must not change while it runs.
class TDriveCopyThread : public QThread {
public:
    TDriveCopyThread(IDriveRow* ADriveFrame, const QString& ADrivePath, const QString& ADriveRoot,
                     const QString& AMountPoint, TDriveStates ADriveStates,
                     std::shared_ptr<const TVelmoProject> AProject, quint32 AClusterSize);

    // Main thread: runs the job; the worker frees itself when it ends.
    void Start();
    // Main thread: the job stops at its next check.
    void Cancel();
    // Main thread: the worker reports nothing from now on, and is cancelled.
    void Detach();
    bool Terminated() const { return FTerminated.load(); }
    // Before Start: the reads and writes of the copy loop (tests make them fail).
    void SetChunkIO(IChunkIO& io) { FChunkIO = &io; }
    // Before Start: the host's volumes (drive facts, format checks, label) and its format
    // runner. Both outlive the worker. Without volumes the job reads no file system facts and
    // formats nothing; without a runner it formats nothing.
    void SetVolumeServices(IVolumeServices& volumes) { FVolumes = &volumes; }
    void SetFormatRunner(IFormatRunner& runner) { FFormatRunner = &runner; }
    // Before Start: how the capacity probe reaches drives; outlives the worker. Without it a job
    // whose project asks for the probe fails.
    void SetProbeDevices(IProbeDevices& devices) { FProbeDevices = &devices; }
    // Before Start: every log line waits until the row has it, so that what the main thread does
    // on a line happens at that point of the job (tests that act on lines).
    void SetLinesWaited() { FLinesWaited = true; }

protected:
    void run() override;

private:
    // ---- Reporting (worker thread).
    bool Attached() const { return FAttached.load(); }
    void SyncRow(const std::function<void(IDriveRow&)>& call);
    void SetState(TDriveState state);
    void AddWarning(TDriveWarning warning);
    void ReportProgress();
    void PostProgress();
    enum class TLineKind { Device, DeviceAppend, Main };
    void PostLine(TLineKind kind, const QString& line);
    // Main thread: hands the waiting log lines to the row, in order.
    void DeliverLines();
    void AdvanceProgress(qint64 units);
    void LogDevice(const QString& text, int code, bool append);
    void LogMain(const QString& text, int code);
    void LogMatch(const QString& text, bool ok);
    void SetError(int code);
    // Asks the row whether the destination is still where the job writes.
    bool DestinationGone();
    // Ends the job Failed, naming the step (and file) it was in when the destination went.
    void FailRemoved();
    QString StepText() const;
    TDriveState GetFrameState() const;
    QString StatusText(const QString& text, int code) const;
    QString TargetText(const QString& planned) const;
    QString TotalsText(int files, int folders) const;

    // ---- Job sequence.
    // Locks the destination against jobs of this and other processes; false when another job
    // holds it, which refuses this one.
    bool TakeDestination();
    void RunJob();
    void ComputeProgressTotal();
    // ---- Destination preparation.
    // The refusals made before anything is deleted; true when the job may go on.
    bool DestinationMayBeChanged();
    // Ends the job without touching the destination: a main log line, then the given state.
    void Refuse(const QString& text, TDriveState state);
    bool ProbesCapacity() const;
    // Finds whether the drive stores what it claims; a counterfeit ends the job before anything
    // is written on it.
    void ProbeDrive();
    void FormatDrive();
    bool WaitForFormatSlot();
    void RunFormat(const TFormatRequest& request);
    QString FormatRefusal();
    // The job takes its own volume off its mount point (to format or label it); the row knows it
    // is the job's doing. 0 or the errno of the failure.
    int UnmountOwnVolume(const QString& device);
    // Mounts it again wherever the host puts it and goes on there; false when it is not mounted.
    bool RemountOwnVolume(const QString& device);
    // After a format: the destination path must still be the formatted volume's mount point.
    bool DestinationConfirmed();
    bool ExecAndWait(IFormatProcess& process);
    bool WaitForExit(IFormatProcess& process, int milliseconds);
    qint64 FormatProgressWeight() const;
    void CheckFormat();
    void TestDrive();
    int WriteTestFile(const QByteArray& text);
    void EmptyDrive();
    void EmptyFolder(int folderFd, const QString& relative, bool keep);
    bool FolderIsEmpty(int folderFd, const QString& name);
    int CountDriveDirs();
    int CountDirs(int folderFd, bool top) const;
    bool FileSystemMatches() const;
    bool ClusterSizeMatches() const;

    // ---- Copy pass.
    void CopyProject();
    bool ForceTargetDir(const QString& folder);
    bool ShouldCopy(int index, bool targetExists);
    bool CopyItem(const QString& label, int index);
    int CopyData(int sourceFd, int targetFd, qint64 size);
    void WriteVolumeLabel();

    // ---- Final scan and verify pass.
    void VerifyDrive();
    // The final pass's scan removes player data files; the count of a failed job changes nothing.
    enum class TScanKind { Final, CountOnly };
    void ScanDrive(TScanKind kind = TScanKind::Final);
    void ScanFolder(int folderFd, const QString& relative, TScanKind kind);
    bool IsPlayerDataFileToRemove(const TDestEntry& entry, const QString& relative) const;
    bool IsDeviceLog(const TDestEntry& entry, const QString& relative) const;
    const QSet<QString>& PlannedFiles();
    const QSet<QString>& PlannedFolders();
    void CollectPlannedPaths();
    bool AnyFileOver4GB() const;
    bool AnyDirOverlap() const;
    void VerifyPass();
    // Makes what the read-back sees come from the medium, and says how in the device log; false
    // when the host's caches above the medium could not be dropped.
    bool DropMediumCaches();
    bool VerifyItem(int index, bool log);
    bool CheckItemDir(const QString& folder, bool log);
    bool CheckItemExists(int index, bool log, struct stat& info);
    bool CheckItemSize(int index, bool log, const struct stat& info);
    bool CheckItemTime(int index, bool log, const struct stat& info);
    bool CheckItemContent(int index, bool log);
    // Whether this job wrote the entry's destination file: only then may a project that compares
    // no content call it an exact copy without reading it.
    bool Written(int index) const { return index < int(FWritten.size()) && FWritten[size_t(index)]; }
    // Hashes ahead the sources the verify pass will compare; none when it compares none.
    std::unique_ptr<TSourceHashAhead> HashSourcesAhead();
    // Asks the medium ahead for the destination files the verify pass reads back; none when it
    // reads none.
    std::unique_ptr<TReadBackAhead> ReadBackAhead() const;
    bool CheckExtraContent(const QString& relative);
    // A manifest of ours in the top folder, where the plan has no file of its name: not content.
    bool IsManifest(const QString& name, const QString& relative);
    // The plan is a destination's own manifest rather than a plan of sources.
    bool ManifestPlan() const;
    // The content amount the verify pass reads: every file whole while it hashes for a manifest.
    int VerifyAmount() const;
    // Writes the manifest of what the verify pass read back, flushes it and reads it back; false,
    // with the job's state set, when that failed.
    bool WriteManifest(int method);
    void CountContent(int folderFd, int& files, int& folders) const;
    bool IsDestinationRoot() const;
    // The stripped form of an MP3 source, once per entry; false when stripping leaves it as is.
    bool StrippedSource(int index);
    int OpenSourceFile(const QString& path, TFd& file);

    IDriveRow* FRow; // main thread only
    std::atomic<bool> FAttached{true};
    std::atomic<bool> FTerminated{false};
    // The progress figures posted to the row and whether a report is on its way.
    std::atomic<qint64> FPostedCount{0};
    std::atomic<qint64> FPostedTotal{0};
    std::atomic<bool> FProgressPosted{false};
    // Worker thread: when figures were last posted, and whether newer ones were held back.
    QElapsedTimer FProgressClock;
    qint64 FProgressPostedAt = 0;
    bool FProgressHeld = false;
    // Log lines on their way to the row, and whether a delivery is posted.
    struct TPendingLine {
        TLineKind Kind;
        QString Text;
    };
    std::mutex FLinesLock;
    std::vector<TPendingLine> FPendingLines;
    bool FLinesPosted = false;
    bool FLinesWaited = false;
    // Main thread: lines posted wait this long for the ones after them.
    QTimer FLineDelivery;
    IChunkIO* FChunkIO = &HostChunkIO();
    IVolumeServices* FVolumes = nullptr;
    IFormatRunner* FFormatRunner = nullptr;
    IProbeDevices* FProbeDevices = nullptr;
    static constexpr qint64 ProbeProgressWeight = 25;
    std::unique_ptr<TDestinationDir> FDest;
    std::unique_ptr<TDestinationLock> FLock;
    // The destination folder opened last; closed when a pass begins and when the job ends.
    TPlannedFolder FTargetFolder;
    // The folder of the source copied last.
    TFd FSourceFolder;
    QString FSourceFolderPath;

public:
    // Fields read by tests and, after the end, by the row.
    // The destination moves with its volume when the job mounts it again elsewhere; only the
    // worker changes them while it runs.
    QString DrivePath;
    QString DriveRoot;
    const QString MountPoint;

private:
    TDriveState FDriveState = dsUnknown;
    const TDriveStates FDriveStates;
    TDriveWarning FDriveWarning = dwOverSize;
    const std::shared_ptr<const TVelmoProject> FProject;
    qint64 ProgressCount = 0;
    qint64 ProgressTotal = 0;
    int FDriveDirCount = 0;
    int FDriveFileCount = 0;
    qint64 FDriveUsed = 0;
    qint64 FDriveUsedOnDisk = 0;
    qint64 FDriveToBeKept = 0;
    qint64 FDriveToBeKeptOnDisk = 0;
    QString FActualFileSystem;
    quint32 FActualClusterSize = 0;
    const quint32 FClusterSize;
    int FErrorCode = 0;
    qint64 FFormatStartCount = 0;
    qint64 ProgressItemPart = 0;
    // The plan entry the copy or verify pass is on; -1 between entries.
    int FStepItem = -1;
    qint64 ProgressItemWhole = 0;
    TDriveRowValues FRowValues;
    QString FDeviceLogName;
    // The destination's volume as the job found it at its start, checked again before a format.
    struct TVolumeIdentity {
        quint64 Device = 0;
        QString Source;
        QString Uuid;
        QString Serial;
        bool operator==(const TVolumeIdentity&) const = default;
    };
    std::optional<TVolumeIdentity> VolumeIdentity();
    std::optional<TVolumeIdentity> FStartVolume;
    // Set once the job formatted: the device number the new file system is mounted with.
    quint64 FFormattedDevice = 0;
    bool FFormatted = false;
    // A refusal ended the job: the destination is neither scanned nor classified.
    bool FRefused = false;
    // The copy pass ended by flushing the destination.
    bool FCopyFlushed = false;
    // What the copy pass wrote: files bypassed, duplicates and folders are not counted.
    int FCopiedFiles = 0;
    qint64 FCopiedBytes = 0;
    // Set while a verify pass runs whose sources are hashed ahead and whose destination files
    // are asked of the medium ahead.
    std::unique_ptr<TSourceHashAhead> FHashAhead;
    std::unique_ptr<TReadBackAhead> FReadAhead;
    // While a verify pass hashes every file for the manifest: the manifest's hash method, else -1;
    // and by plan entry, the whole file's hash as read back (empty when it was not read).
    int FManifestMethod = -1;
    std::vector<QString> FManifestHashes;
    // By plan entry: whether the copy pass wrote its file.
    std::vector<bool> FWritten;
    // Planned file paths and every planned folder with its trailing separator, lower-cased; made
    // when first looked up, which a job on an empty destination never does.
    QSet<QString> FPlannedFiles;
    QSet<QString> FPlannedFolders;
    bool FPlannedPathsKnown = false;
    // The regular files the final scan found, by path as planned: the verify pass that follows
    // takes their size and time from here instead of asking the medium again.
    struct TScannedFile {
        qint64 Size;
        qint64 ModTime;
    };
    QHash<QString, TScannedFile> FScannedFiles;
};
