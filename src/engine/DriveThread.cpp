#include "DriveThread.h"

#include <exception>
#include <utility>

#include <QMetaObject>
#include <QStringBuilder>

#include "DeviceLogFile.h"
#include "OSError.h"
#include "OptionsSummary.h"
#include "QelApplication.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {
// Log lines a job may have on their way before it waits for the main thread to catch up: the
// bound on both the memory they take and the work one delivery gives the main thread.
constexpr size_t MaxWaitingLines = 1024;
// The least time between two progress reports: a bar needs no more, and each report rebuilds the
// row's texts.
constexpr qint64 ProgressIntervalMs = 40;
// How long the first of the log lines on their way waits for the ones after it.
constexpr int LineDeliveryMs = 25;
} // namespace

QString DeviceLogFileName(const QString& projectTitle) {
    return ApplicationTitle() + u' ' + CleanFileName(projectTitle, true) + QStringLiteral(".log");
}

TDriveCopyThread::TDriveCopyThread(IDriveRow* ADriveFrame, const QString& ADrivePath,
                                   const QString& ADriveRoot, const QString& AMountPoint,
                                   TDriveStates ADriveStates, std::shared_ptr<const TVelmoProject> AProject,
                                   quint32 AClusterSize)
    : FRow(ADriveFrame), DrivePath(ADrivePath), DriveRoot(ADriveRoot), MountPoint(AMountPoint),
      FDriveStates(ADriveStates), FProject(std::move(AProject)), FClusterSize(AClusterSize) {
    FLineDelivery.setSingleShot(true);
    FLineDelivery.setInterval(LineDeliveryMs);
    connect(&FLineDelivery, &QTimer::timeout, this, [this] { DeliverLines(); });
    // A planned file of the device log's name is content like any other: the log is not saved.
    if (FProject)
        FDeviceLogName = DeviceLogFileName(FProject->FProjectTitle);
    if (FProject && PlansTopFolderFile(*FProject, FDeviceLogName))
        FDeviceLogName.clear();
}

void TDriveCopyThread::Start() {
    // Queued to the main thread, where this object lives: the row learns of the end there.
    connect(this, &QThread::finished, this, [this] {
        DeliverLines();
        if (FRow != nullptr)
            FRow->ThreadDone({FDriveState, FErrorCode, Terminated(), FDriveDirCount, FDriveFileCount,
                              FDriveUsed, FDriveUsedOnDisk, FDriveToBeKept, FDriveToBeKeptOnDisk});
        deleteLater();
    });
    start();
}

void TDriveCopyThread::Cancel() {
    FTerminated.store(true);
}

void TDriveCopyThread::Detach() {
    FRow = nullptr;
    FAttached.store(false);
    Cancel();
}

void TDriveCopyThread::SyncRow(const std::function<void(IDriveRow&)>& call) {
    if (!Attached())
        return;
    if (FProgressHeld)
        PostProgress();
    // The row may have detached while the call waited in the queue: FRow is checked on the
    // main thread, where it changes. No events are processed during the call, and the lines
    // posted before it reach the row first. The handshake orders what each side wrote before
    // the other reads it in terms the C++ memory model (and thread checkers) see; Qt's own wait
    // gives the same order without saying so.
    std::atomic<bool> rowTurn;
    rowTurn.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        this,
        [this, &call, &rowTurn] {
            rowTurn.load(std::memory_order_acquire);
            DeliverLines();
            if (FRow != nullptr)
                call(*FRow);
            rowTurn.store(false, std::memory_order_release);
        },
        Qt::BlockingQueuedConnection);
    rowTurn.load(std::memory_order_acquire);
}

// Log lines are not waited for: they queue in order and one delivery at a time carries all
// that wait, a short while after the first of them, so a copy of many small files costs the main
// thread a few wake-ups a second. Every line arrives, in order with the calls that wait, all of
// them before ThreadDone.
void TDriveCopyThread::PostLine(TLineKind kind, const QString& line) {
    bool post = false;
    size_t waiting = 0;
    {
        const std::lock_guard lock(FLinesLock);
        // The end of a line that is still on its way travels with it: one call for the row.
        if (kind == TLineKind::DeviceAppend && !FPendingLines.empty() &&
            FPendingLines.back().Kind == TLineKind::Device)
            FPendingLines.back().Text += u' ' % line.trimmed();
        else
            FPendingLines.push_back({kind, line});
        waiting = FPendingLines.size();
        post = !std::exchange(FLinesPosted, true);
    }
    if (post)
        QMetaObject::invokeMethod(
            this, [this] { FLineDelivery.start(); }, Qt::QueuedConnection);
    if (FLinesWaited || waiting >= MaxWaitingLines)
        SyncRow([](IDriveRow&) {});
}

void TDriveCopyThread::DeliverLines() {
    std::vector<TPendingLine> lines;
    {
        const std::lock_guard lock(FLinesLock);
        lines.swap(FPendingLines);
        FLinesPosted = false;
    }
    for (const TPendingLine& line : lines) {
        if (FRow == nullptr)
            return;
        switch (line.Kind) {
        case TLineKind::Device:
            FRow->AddLogMessage(line.Text);
            break;
        case TLineKind::DeviceAppend:
            FRow->AppendLogMessage(line.Text);
            break;
        case TLineKind::Main:
            FRow->AddMainLogMessage(line.Text);
            break;
        }
    }
}

void TDriveCopyThread::SetState(TDriveState state) {
    if (!Attached() || state == FDriveState)
        return;
    FDriveState = state;
    SyncRow([state](IDriveRow& row) { row.SetDriveState(state); });
}

void TDriveCopyThread::AddWarning(TDriveWarning warning) {
    if (!Attached())
        return;
    FDriveWarning = warning;
    SyncRow([warning](IDriveRow& row) { row.AddDriveWarning(warning); });
}

// Progress is not waited for: the latest figures wait for the main thread, with at most one
// report on its way and a few a second, so a fast copy of many small files cannot flood the
// main thread. Figures held back go out before the next waited call and when the job ends.
void TDriveCopyThread::ReportProgress() {
    if (!Attached())
        return;
    FPostedCount.store(ProgressCount + ProgressItemPart);
    FPostedTotal.store(ProgressTotal);
    if (FProgressClock.isValid() && FProgressClock.elapsed() - FProgressPostedAt < ProgressIntervalMs) {
        FProgressHeld = true;
        return;
    }
    PostProgress();
}

void TDriveCopyThread::PostProgress() {
    FProgressHeld = false;
    FProgressPostedAt = FProgressClock.isValid() ? FProgressClock.elapsed() : 0;
    if (FProgressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FProgressPosted.store(false);
            if (FRow != nullptr)
                FRow->UpdateProgress(FPostedCount.load(), FPostedTotal.load());
        },
        Qt::QueuedConnection);
}

void TDriveCopyThread::AdvanceProgress(qint64 units) {
    ProgressCount += units;
    ProgressItemPart = 0;
    ReportProgress();
}

QString TDriveCopyThread::StatusText(const QString& text, int code) const {
    if (code > 0)
        return text + QStringLiteral(" [FAILED] - Error %1 - %2").arg(code).arg(SysErrorMessage(code));
    if (code == 0)
        return text + QStringLiteral(" [OK]");
    return text;
}

void TDriveCopyThread::LogDevice(const QString& text, int code, bool append) {
    const QString line = StatusText(text, code);
    if (!Attached() || line.isEmpty())
        return;
    PostLine(append ? TLineKind::DeviceAppend : TLineKind::Device, line);
}

void TDriveCopyThread::LogMain(const QString& text, int code) {
    const QString line = StatusText(text, code);
    if (!Attached() || line.isEmpty())
        return;
    PostLine(TLineKind::Main, line);
}

void TDriveCopyThread::LogMatch(const QString& text, bool ok) {
    if (!ok)
        LogDevice(text + QStringLiteral(" [UNMATCHED]"), -1, true);
    else if (text.isEmpty())
        LogDevice(QString(), 0, true);
}

void TDriveCopyThread::SetError(int code) {
    if (code <= 0 || (code == errAborted && Terminated()))
        return;
    FErrorCode = code;
    LogDevice(QString(), code, true);
    if (DestinationGone())
        FailRemoved();
    else
        SetState(dsFailed);
    Cancel();
}

bool TDriveCopyThread::DestinationGone() {
    bool online = true;
    SyncRow([&online](IDriveRow& row) { online = row.CheckDriveOnline(); });
    return Attached() && !online;
}

// A destination pulled out mid-job fails the job, which says where it was: an empty-looking
// row would hide that the copy is incomplete.
void TDriveCopyThread::FailRemoved() {
    LogMain(QStringLiteral("Drive ") + DrivePath + QStringLiteral(" removed during ") + StepText(), -1);
    SetState(dsFailed);
}

QString TDriveCopyThread::StepText() const {
    const bool onItem = FProject && FStepItem >= 0 && FStepItem < int(FProject->FSourceList.size());
    const QString item =
        onItem ? TDestinationDir::HostForm(FProject->SourceItem(FStepItem).DerivePath) : QString();
    switch (FDriveState) {
    case dsTesting:
        return QStringLiteral("the read/write test");
    case dsWaiting:
    case dsFormatting:
        return QStringLiteral("the format");
    case dsEmptying:
        return QStringLiteral("emptying");
    case dsCopying:
        return onItem ? QStringLiteral("copy of ") + item : QStringLiteral("copy");
    case dsVerifying:
        return onItem ? QStringLiteral("verify of ") + item : QStringLiteral("verify");
    default:
        return QStringLiteral("the check");
    }
}

TDriveState TDriveCopyThread::GetFrameState() const {
    return Attached() ? FDriveState : dsShuttingDown;
}

QString TDriveCopyThread::TargetText(const QString& planned) const {
    return TDestinationDir::HostForm(planned, DrivePath);
}

QString TDriveCopyThread::TotalsText(int files, int folders) const {
    return FormatMesg(1650, {GetCountMesg(files, 1640, 1641, true), GetCountMesg(folders, 1642, 1643, true)},
                      true);
}

void TDriveCopyThread::run() {
    FProgressClock.start();
    try {
        FDest = std::make_unique<TDestinationDir>(DrivePath);
        if (TakeDestination())
            RunJob();
        if (Terminated() && !FRefused)
            LogMain(QStringLiteral("Drive ") + DrivePath + QStringLiteral(" Process Terminated"), -1);
        const TDriveState state = GetFrameState();
        if (!FRefused && state != dsFailed && state != dsShuttingDown && DestinationConfirmed())
            VerifyDrive();
        // A failed job's row shows what it left on the destination, as long as that is still there.
        else if (!FRefused && state == dsFailed && !DestinationGone())
            ScanDrive(TScanKind::CountOnly);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        SyncRow([&message](IDriveRow& row) { row.ShowThreadException(message); });
    }
    if (FProgressHeld && Attached())
        PostProgress();
    // Nothing of the job may keep the destination busy once it ended: it may be ejected next.
    FTargetFolder.Close();
    FDest.reset();
    FLock.reset();
}

bool TDriveCopyThread::TakeDestination() {
    // A root that cannot be opened is reported by the steps that need it.
    if (FDest->RootError() != 0)
        return true;
    FLock = std::make_unique<TDestinationLock>(FDest->RootFd());
    if (FLock->Refused()) {
        Refuse(QStringLiteral("Drive ") + DrivePath +
                   QStringLiteral(" refused: another job runs on it, in ") + FLock->Holder(),
               dsFailed);
        return false;
    }
    if (!FLock->Held())
        LogMain(QStringLiteral("Drive ") + DrivePath + QStringLiteral(" is not locked against other jobs: ") +
                    FLock->FilePath() + QStringLiteral(" - ") + SysErrorMessage(FLock->Error()),
                -1);
    return true;
}

void TDriveCopyThread::RunJob() {
    if (FProject && FDriveStates.Contains(dsCopying))
        LogMain(ProjectOptionsSummary(*FProject, {false, true}), -1);
    ComputeProgressTotal();
    if (Terminated() || !DestinationMayBeChanged())
        return;
    ProgressItemPart = 0;
    ProgressItemWhole = 0;
    ProgressCount = 5;
    ReportProgress();
    if (ProbesCapacity()) {
        ProbeDrive();
        if (Terminated() || !DestinationConfirmed())
            return;
    }
    if (FDriveStates.Contains(dsFormatting)) {
        FormatDrive();
        if (Terminated())
            return;
    }
    CheckFormat();
    if (Terminated() || !DestinationConfirmed())
        return;
    if (FDriveStates.Contains(dsTesting)) {
        TestDrive();
        if (Terminated() || !DestinationConfirmed())
            return;
    }
    if (FDriveStates.Contains(dsFormatting) || FDriveStates.Contains(dsEmptying) ||
        FDriveStates.Contains(dsDeletingDirs)) {
        EmptyDrive();
        if (Terminated() || !DestinationConfirmed())
            return;
    }
    if (FDriveStates.Contains(dsCopying))
        CopyProject();
}

void TDriveCopyThread::ComputeProgressTotal() {
    ProgressTotal = 15;
    if (FDriveStates.Contains(dsTesting))
        ProgressTotal += 25;
    if (ProbesCapacity())
        ProgressTotal += ProbeProgressWeight;
    if (FDriveStates.Contains(dsFormatting)) {
        ProgressTotal += FormatProgressWeight();
    } else if (FDriveStates.Contains(dsEmptying) || FDriveStates.Contains(dsDeletingDirs)) {
        ProgressTotal += 5 * qint64(CountDriveDirs()) + 5;
    }
    if (!FProject)
        return;
    for (const auto& item : FProject->FSourceList) {
        if (FDriveStates.Contains(dsCopying))
            ProgressTotal += item->ProgressForCopy();
        if (FDriveStates.Contains(dsVerifying))
            ProgressTotal += item->ProgressForVerify(VerifyAmount());
    }
}

int TDriveCopyThread::VerifyAmount() const {
    return FProject->FWriteManifest ? 3 : FProject->FVerifyFileHash;
}

bool TDriveCopyThread::FileSystemMatches() const {
    return FProject->FFileSystem.isEmpty() ||
           FProject->FFileSystem.compare(FActualFileSystem, Qt::CaseInsensitive) == 0;
}

bool TDriveCopyThread::ClusterSizeMatches() const {
    const int requested = FProject->TargetAllocationSize();
    return requested <= 0 || quint32(requested) == FActualClusterSize;
}
