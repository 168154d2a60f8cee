#pragma once

#include <atomic>
#include <memory>

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "DriveStateModel.h"
#include "DriveStates.h"
#include "DriveThread.h"
#include "IDriveRow.h"

class IDestinationHost;
class IVolumeServices;
class TDriveList;
class TVelmoProject;

// One destination row without its window: the destination's facts, its project and connect
// state, its state machine, warnings, progress, device log, timers and change watching, and at
// most one running worker. The list creates and frees rows; a widget presents a row by reading
// it whenever Changed is emitted. GUI thread only; the worker reaches the row through calls
// that run on this thread (see IDriveRow). The project is shared with the open-project list and
// with the worker of a job.
class TDriveFrame : public QObject {
    Q_OBJECT
public:
    TDriveFrame(TDriveList& list, const QString& ADrive, bool AConnectable);
    ~TDriveFrame() override;

    TDriveList& List() const { return FList; }

    // ---- Facts.
    const QString& Drive() const { return fDrive; }
    quint16 DriveType() const { return fDriveType; }
    const QString& MountPoint() const { return fMountPoint; }
    const QString& FileSystem() const { return fFileSystem; }
    const QString& DriveVolume() const { return fDriveVolume; }
    const QString& USBModel() const { return fUSBModel; }
    const QString& USBSerial() const { return fUSBSerial; }
    // Where the drive sits, by the list's slot names, and its device; empty for a folder. Kept
    // when the drive goes, so that what happened can still be told by its place.
    const QString& SlotName() const { return fSlotName; }
    const QString& DeviceNode() const { return fDeviceNode; }
    qint64 DriveSize() const { return fDriveSize; }
    qint64 DriveUsed() const { return fDriveUsed; }
    // Figures of the last job's scan.
    qint64 DriveUsedOnDisk() const { return fDriveUsedOnDisk; }
    // Bytes of the files the last job's scan found (fDriveUsed is the volume's again afterwards).
    qint64 DriveFilesSize() const { return fDriveFilesSize; }
    int DriveFileCount() const { return fDriveFileCount; }
    int DriveDirCount() const { return fDriveDirCount; }
    quint32 ClusterSize() const { return fClusterSize; }
    TDriveState DriveState() const { return fDriveState; }
    TDriveWarnings DriveWarnings() const { return fDriveWarnings; }
    TConnectState ConnectState() const { return fConnectState; }
    TDriveStates ExecStates() const { return fExecStates; }
    TVelmoProject* Project() const { return fProject.get(); }
    qint64 ProjectSizeOnDisk() const { return fProjectSizeOnDisk; }
    qint64 ProgressCount() const { return FProgressCount; }
    qint64 ProgressTotal() const { return FProgressTotal; }
    // A job runs, or the device log of the one that ended is still being written.
    bool JobRunning() const { return !fThread.isNull() || FLogSave != nullptr; }
    // When the running or last job started.
    const QDateTime& JobStartTime() const { return fStartTime; }
    // The row's job has its volume off its mount point to format or label it: the volume's
    // removal, and its arrival on the device it was mounted from, are the job's own doing.
    bool OwnRemount() const { return !FOwnRemountSource.isEmpty(); }
    bool OwnRemountOf(const QString& source) const { return OwnRemount() && source == FOwnRemountSource; }
    // The destination is watched for changes of its files and folders.
    bool Watching() const { return !JvChangeNotify1.directories().isEmpty(); }
    // The worker of the running job, or null.
    TDriveCopyThread* Thread() const { return fThread.data(); }

    // ---- Predicates.
    bool Executing() const;
    bool Startable() const;
    bool CanAcceptProject() const;
    bool Connectable() const;
    bool Copyable() const;
    bool Cancellable() const;
    bool DriveIsFolder() const;
    bool DriveIsDisk() const;
    bool DriveIsCloseable() const;
    bool DriveIsEjectable() const;
    bool DriveIsFailedOrRemoved() const;
    bool USBModelMismatch() const;
    bool USBSizeMismatch() const;
    // This row sorts before other: by state group, then by path, or by path alone.
    bool SortHere(const TDriveFrame& other, bool SortByStatus) const;
    // A job whose steps include copying is running.
    bool CopyJobRunning() const;

    // ---- Facts and state.
    QString DriveRoot() const;
    void SetDrive(const QString& Value);
    void UpdateDriveType();
    bool CheckDriveSize();
    void CheckSizeOnDisk();
    bool CheckDriveOnline();
    void ClearDriveInfo(TDriveState state);
    void SetDriveState(TDriveState Value);
    void UpdateDriveState();
    void AddDriveWarning(TDriveWarning Value);
    QString GetWarningText(TDriveWarnings Values, bool UseAltLang) const;
    void UpdateProgress(qint64 AProgressCount, qint64 AProgressTotal);
    QString GetLabelInfo() const;
    QString GetDriveInfo(bool ShowDetail, bool UseAltLang) const;
    QString GetUsageInfo(bool ShowDetail, bool UseAltLang) const;
    QString GetStateInfo(bool UseAltLang) const;

    // ---- What a widget shows (kept up to date before Changed is emitted).
    const QString& StateLabel() const { return FStateLabel; }
    const QString& StateHint() const { return FStateHint; }
    quint32 PanelColour() const { return FPanelColour; }
    bool ProgressBarVisible() const { return FBarVisible; }
    quint32 ProgressBarColour() const { return FBarColour; }
    const QString& TimerText() const { return FTimerText; }
    const QString& InfoText() const { return FInfoText; }
    // The panel's hint: state, drive and usage details. Made when asked: progress changes it
    // many times a second and it is seldom shown.
    QString DetailsHint() const;
    bool Hidden() const { return FHidden; }
    // The English label and hint, as the main log records them.
    const QString& StateLabelEnglish() const { return fStateLabelEnglish; }
    const QString& StateHintEnglish() const { return fStateHintEnglish; }

    // ---- Project combo: three fixed entries, then the open projects' titles.
    const QStringList& ProjectComboItems() const { return FComboItems; }
    bool ProjectComboEnabled() const { return FComboEnabled; }
    int GetProjectIndex() const { return FComboIndex; }
    void SetProjectIndex(int Value);
    void UpdateProjectCombo();
    void SetConnectState(TConnectState Value);
    void SetProject(const std::shared_ptr<TVelmoProject>& Value);

    // ---- Jobs. Preconfirmed: -1 ask, 6 yes, 7 no.
    void StartCopy(int Preconfirmed);
    void StopCopy();
    void ShutDownThread();
    void ExecuteCopyCommands();
    void VerifyDriveState();
    void ExecuteModeCommands();
    void ExecuteAutoCommands();
    void CloseDrive();
    void EjectDrive();
    // Verifies the destination against a manifest plan (ReadManifestPlan) instead of its project,
    // which stays attached. Nothing starts while a job runs.
    void VerifyAgainst(const std::shared_ptr<TVelmoProject>& plan);
    // The destination's top folder holds a manifest to verify against.
    bool HasManifest() const;

    // ---- Operator commands: a main-log line, then the command.
    void CopyActionClick();
    void CancelActionClick();
    void CloseFolderActionClick();
    void EjectDriveActionClick();
    // Logs the command; the caller opens the path.
    void ExploreActionClick();
    // Reads the destination's manifest and verifies against it; one that cannot be read is told.
    void VerifyManifestActionClick();
    void ShowLogActionClick(bool errorsOnly);

    // ---- Device log.
    const QStringList& DeviceLog() const { return FDeviceLog; }
    bool ShowErrorsOnly() const { return FShowErrorsOnly; }
    void AddLogMessage(const QString& S);
    void AppendLogMessage(const QString& S);
    void ReplaceLogMessage(const QString& S);
    // Replaces the device log by its header and the drive information.
    void StartDeviceLog();
    void AddMainLogMessage(const QString& S);

signals:
    // Anything a widget shows changed.
    void Changed();
    // The device log as a log view shows it, with the errors-only filter applied.
    void LogLineAdded(const QString& line);
    void LogLastLineAppended(const QString& text);
    void LogLastLineRemoved();
    void LogReset(const QString& text);
    // The operator asked to see this row's device log.
    void ShowLogRequested();
    // A job started; it ended, with its device log written, before the row ejects the drive.
    void JobStarted();
    void JobEnded();
    // A fast mode left the drive alone, for the reason given.
    void FastModeRefused(const QString& reason);

private:
    class TWorkerLink;
    friend class TWorkerLink;

    IDestinationHost& Host() const;
    IVolumeServices& Services() const;
    TStateLookInput LookInput() const;
    void UpdateDriveIndicators();
    void UpdateDriveDetails();
    void UpdateProgressBar();
    void FillProjectCombo();
    void SelectProjectCombo();
    void ProjectComboChange();
    void RefreshAssignment();
    bool CheckOkToProceed();
    void ExecuteCommands();
    void ThreadDone(const TDriveJobResult& result);
    void SetOwnRemount(bool active);
    // The job's volume was mounted again at a new place: the row goes there with it.
    void FollowVolume(const QString& drive);
    void CapacityProbed(qint64 claimed, qint64 real);
    void ShowThreadException(const QString& message);
    TDriveRowValues FinalPassValues() const;
    bool JobIsStale() const;
    void SaveDeviceLogOnDrive(bool ejectAfter);
    void CheckDeviceLogSaved();
    // After a job and its device log: the row ejects its drive or starts watching it again.
    void AfterJob(bool eject);
    void Timer1Timer();
    void Timer2Timer();
    void StartWatching();
    void StopWatching();
    void ChangeNotification();
    QString ConfirmQuestion() const;

    TDriveList& FList;
    QString fDrive;
    quint16 fDriveType = 0;
    QString fMountPoint;
    quint64 fDevice = 0; // the volume the row was made for; 0 until it was read
    // What the volume is mounted from while its job remounts it; empty otherwise.
    QString FOwnRemountSource;
    QString fFileSystem;
    QString fWinSerial;
    QString fUSBModel;
    QString fUSBSerial;
    QString fSlotName;
    QString fDeviceNode;
    QString fDriveVolume;
    quint32 fClusterSize = 0;
    qint64 fDriveSize = 0;
    qint64 fDriveUsed = 0;
    qint64 fDriveUsedOnDisk = 0;
    qint64 fDriveFilesSize = 0;
    qint64 fDriveToBeKept = 0;
    qint64 fDriveToBeKeptOnDisk = 0;
    int fDriveDirCount = 0;
    int fDriveFileCount = 0;
    TDriveState fDriveState = dsUnknown;
    TDriveWarnings fDriveWarnings;
    // What the capacity probe of the last job found of a counterfeit drive; shown with the state.
    QString FProbeNote;
    TConnectState fConnectState = csDisabled;
    TDriveStates fExecStates;
    std::shared_ptr<TVelmoProject> fProject;
    // The plan the running job verifies against in place of the project: a manifest's.
    std::shared_ptr<TVelmoProject> FJobPlan;
    qint64 fProjectSizeOnDisk = 0;
    QPointer<TDriveCopyThread> fThread;
    std::unique_ptr<TWorkerLink> FLink;
    // Counts changes of project or connect state; a job that began under another count ended
    // for an assignment the row no longer has.
    int FAssignment = 0;
    int FJobAssignment = 0;
    QDateTime fStartTime;
    int fConfirmedDeletes = -1;
    QString fStateLabelEnglish;
    QString fStateHintEnglish;
    qint64 FProgressCount = 0;
    qint64 FProgressTotal = 0;
    QStringList FDeviceLog;
    bool FShowErrorsOnly = false;

    QString FStateLabel;
    QString FStateHint;
    quint32 FPanelColour = 0xECFFE8;
    bool FBarVisible = false;
    quint32 FBarColour = 0xB8FFFF;
    QString FTimerText;
    QString FInfoText;
    bool FHidden = false;
    QStringList FComboItems;
    int FComboIndex = -1;
    bool FComboEnabled = false;

    QTimer Timer1;
    QTimer Timer2;
    QTimer FChangeDelay;
    QFileSystemWatcher JvChangeNotify1;
    // The device log being written for the job that ended, by a thread of its own that shares
    // this with the row; the row looks for the outcome now and then. None when no log is written.
    struct TLogSave {
        int Error = 0; // set before Done
        std::atomic<bool> Done{false};
    };
    std::shared_ptr<TLogSave> FLogSave;
    QTimer FLogSaveCheck;
    bool FEjectAfterLog = false;
};
