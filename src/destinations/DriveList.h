#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "DestinationJobs.h"
#include "DriveStates.h"
#include "DriveThread.h"
#include "SlotNames.h"

class IAttachedImage;
class IDestinationHost;
class QMimeData;
class TDriveFrame;
class TVelmoProject;

// The list of destination rows without its window: which drives get a row, their order, arrival
// and removal, the count caption and the state summary, the overall progress, the bulk commands
// and the automatic commands of the operating modes. It owns its rows; a widget presents them in
// the order of Frames() and listens to the signals. GUI thread only.
class TDriveList : public QObject, public IDestinationJobs {
    Q_OBJECT
public:
    explicit TDriveList(IDestinationHost& host, QObject* parent = nullptr);
    ~TDriveList() override;

    IDestinationHost& Host() const { return FHost; }
    // What the rows call their drives' slots: the slots file of the per-user folder, read once.
    const TSlotNames& SlotNames() const { return FSlotNames; }
    // The rows in the order they are shown.
    const std::vector<TDriveFrame*>& Frames() const { return FFrames; }
    int FrameCount() const { return FFrameCount; }

    // ---- Rows. Paths are host paths; a row's path always ends with "/".
    // Rebuilds the rows that run no job and offers every mounted removable volume.
    void InitialiseFrames();
    // Adds a row when the path's drive type qualifies: a removable volume, or a folder that is
    // not the root of a fixed or network volume.
    void InitialiseFrame(const QString& Drive, int ProjectIndex);
    TDriveFrame* FindFrame(const QString& Drive) const;
    // Volumes arrived or were removed (the host's stand-in for a drive mask).
    void InitFrames(const QStringList& mountPoints);
    void RemoveFrames(const QStringList& mountPoints);
    void RemoveFrame(const QString& Drive, bool Force);
    TDriveFrame* CreateFrame(const QString& Drive, int ProjectIndex);
    void AddFrame(const QString& Drive, int ProjectIndex);
    void AddFrames(const QStringList& Drives, int ProjectIndex);
    // Attaches an image file through the host as a drive and gives it a row; the image stays
    // attached as long as its row lives (a refresh keeps it). A blank image gets the file system
    // of the first open project that asks for a format. A failure is logged and shown; null then.
    TDriveFrame* AddImage(const QString& fileName);
    // The row stands for an image file attached by AddImage.
    bool IsImageRow(const TDriveFrame* frame) const { return FImages.count(frame) != 0; }
    // Frees a row after the current event (its close and eject commands end in this).
    void ReleaseFrame(TDriveFrame* frame);

    // ---- Order.
    bool SortByState() const { return fSortByState; }
    void SetSortByState(bool Value);
    void SortByStateActionClick(bool Value);
    void ResequenceFrames();

    // ---- Projects by address, as the project panels name them: the open project's shared
    // handle, or null when it is not open.
    std::shared_ptr<TVelmoProject> SharedProject(const TVelmoProject* project) const;

    // ---- A row dragged onto a project panel: the drag carries the row's path.
    static constexpr char RowDragMimeType[] = "application/x-dnxcopy-drive-row";
    static QByteArray RowDragData(const TDriveFrame& frame);
    TDriveFrame* FrameFromDragData(const QMimeData& data) const;
    bool CanAcceptDroppedRow(const QMimeData& data, const TVelmoProject* project) const;
    void AttachDroppedRow(const QMimeData& data, const TVelmoProject* project);

    // ---- Bulk commands; a null project stands for every project where the Part allows it.
    void AutoAllDrives(const TVelmoProject* AProject);
    void UpdateProjectLists();
    void AttachAllDrives(const std::shared_ptr<TVelmoProject>& AProject);
    void AttachAllDrives(const TVelmoProject* AProject);
    void CopyAllDrives(const TVelmoProject* AProject);
    void CancelAllDrives(const TVelmoProject* AProject);
    void DisconnectFromProject(const TVelmoProject* AProject);
    void DetachAllDrives();
    void CloseAllDrives();
    void EjectAllDrives();
    void UpdateAllDriveTypes();
    void UpdateAllDriveStates();
    void RefreshActionClick();
    void DetachAllActionClick();
    void CloseAllActionClick();
    void EjectAllActionClick();

    // ---- IDestinationJobs.
    bool AnyJobRunning() const override;
    void ShutDownAllThreads() override;

    // ---- Disabled rows across runs: every disabled row's path, in a form any path survives.
    QString GetDisabledDrives() const;
    void SetDisabledDrives(const QString& text);

    // ---- Queries.
    bool AnyFramesConnectable() const;
    bool AnyFramesDetachable(const TVelmoProject* P) const;
    bool AnyFramesConnected(const TVelmoProject* P) const;
    bool AnyFramesCopyable(const TVelmoProject* P) const;
    bool AnyFramesCopying(const TVelmoProject* P) const;
    bool AnyFramesExecuting(const TVelmoProject* P) const;
    int FolderDriveCount() const;
    int DiskDriveCount() const;
    int CloseableDriveCount() const;
    int EjectableDriveCount() const;

    // ---- Caption, summary and progress.
    void UpdateCaption();
    QString DriveStateSummary(bool AsHtml) const;
    const QString& CaptionText() const { return FCaption; }
    const QString& SummaryHtml() const { return FSummary; }
    bool DetachAllEnabled() const { return FDetachAllEnabled; }
    bool CloseAllEnabled() const { return FCloseAllEnabled; }
    bool EjectAllEnabled() const { return FEjectAllEnabled; }
    void UpdateProgress();
    qint64 ProgressCount() const { return FProgressCount; }
    qint64 ProgressTotal() const { return FProgressTotal; }

    // ---- Operating mode: entering a fast mode runs every row's automatic commands; Standard
    // mode forgets the Fast Copy reference size.
    void OperatingModeChanged(int mode);
    qint64& FastCopyReference() { return FFastCopyReference; }

    // ---- Called by the rows.
    void FrameStateShown(TDriveFrame& frame);
    void FrameGroupChanged();
    void KeepDetachedWorker(TDriveCopyThread* worker);

signals:
    void FrameAdded(TDriveFrame* frame);
    // Right before the row is freed.
    void FrameRemoving(TDriveFrame* frame);
    void FramesReordered();
    // Caption, summary or the bulk commands' availability changed.
    void CaptionChanged();

private:
    bool RemountedByOwnJob(const QString& mountPoint) const;
    int InsertIndex(const TDriveFrame& frame, int before) const;
    void FreeFrame(TDriveFrame* frame);
    bool Visible(const TDriveFrame& frame) const;

    IDestinationHost& FHost;
    TSlotNames FSlotNames;
    std::vector<TDriveFrame*> FFrames;
    int FFrameCount = 0;
    bool fSortByState = false;
    qint64 FProgressCount = 0;
    qint64 FProgressTotal = 0;
    qint64 FFastCopyReference = 0;
    QString FCaption;
    QString FSummary;
    bool FDetachAllEnabled = false;
    bool FCloseAllEnabled = false;
    bool FEjectAllEnabled = false;
    struct TImageRow {
        QString File; // canonical path
        std::unique_ptr<IAttachedImage> Image;
    };
    // Destroyed after the rows, which the destructor frees first.
    std::map<const TDriveFrame*, TImageRow> FImages;
    // Workers of freed or shut-down rows, until they end on their own.
    QList<QPointer<TDriveCopyThread>> FDetachedWorkers;
};
