/*
 * Keeps one destination row: the facts of a drive or folder, its assignment (disabled, connectable
 * to an open project, or master) and a drive state. Labels, hints, colours and progress figures
 * are derived from that state, and each change is announced through Changed. Jobs run on a
 * TDriveCopyThread that reports through TWorkerLink. Changing the connect state or project bumps
 * FAssignment, and a job whose snapshot FJobAssignment no longer matches is stale: its state,
 * warnings, progress and probe reports are dropped, and ThreadDone handles its end apart. A
 * finished job refreshes the drive facts and may write the device log on a helper thread polled by
 * FLogSaveCheck; it then ejects or closes the row, or starts watching the folder tree via Timer2,
 * where a settled change triggers a new verification. Once dsShuttingDown is set, the row takes no
 * further state changes and stops emitting log signals.
 */
#include "DriveFrame.h"

#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringBuilder>

#include "CheckDefinitions.h"
#include "DestinationHost.h"
#include "IFormatRunner.h"
#include "DeviceLogFile.h"
#include "DriveList.h"
#include "DriveThread.h"
#include "DriveUtils.h"
#include "JobSteps.h"
#include "MainLog.h"
#include "Manifest.h"
#include "QelApplication.h"
#include "QelFormat.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "Reports.h"
#include "SoundPlayer.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Between a state hint and its warnings.
const QString HintSeparator = QStringLiteral("\x1F\n\r\n");

// Gives exactly one trailing "/" when the path lacks one, so "/media/a" and "/media/a/" become the
// same fDrive and roots can be joined with names.
QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// The desktop's sound theme stands in for the system sounds of the same meaning.
void PlaySystemSound(const QString& name) {
    static const QHash<QString, QString> Files = {
        {QStringLiteral("SYSTEMHAND"), QStringLiteral("dialog-error")},
        {QStringLiteral("SYSTEMEXCLAMATION"), QStringLiteral("dialog-warning")},
        {QStringLiteral("SYSTEMASTERISK"), QStringLiteral("complete")},
    };
    if (!Settings().SoundNotifications || QCoreApplication::closingDown())
        return;
    // A name missing from Files yields an empty part, so the path then ends in just ".oga".
    SoundPlayer().PlayFile(QStringLiteral("/usr/share/sounds/freedesktop/stereo/") + Files.value(name) +
                           QStringLiteral(".oga"));
}

// Forms "Label:  value" with two spaces; the label comes from the message table in the chosen
// language.
QString InfoLine(int label, const QString& value, bool useAlt) {
    return GetMesg(label, useAlt) + QStringLiteral(":  ") + value;
}

QString BytesPhrase(qint64 value, bool useAlt) {
    return FormatMesg(1618, {GroupedNumber(value)}, useAlt);
}

// With detail the size text is followed by the grouped exact byte count in parentheses; without it
// only SizeText is returned.
QString SizeWithBytes(qint64 value, bool detail, bool useAlt) {
    return detail ? SizeText(value) + QStringLiteral(" (") + BytesPhrase(value, useAlt) + u')'
                  : SizeText(value);
}

} // namespace

// What the worker of a job reaches. Reports of a job that began under another project or
// connect state are dropped: the row no longer shows that job.
class TDriveFrame::TWorkerLink : public IDriveRow {
public:
    explicit TWorkerLink(TDriveFrame& frame) : F(frame) {}
    void SetDriveState(TDriveState state) override {
        if (!F.JobIsStale())
            F.SetDriveState(state);
    }
    void AddDriveWarning(TDriveWarning warning) override {
        if (!F.JobIsStale())
            F.AddDriveWarning(warning);
    }
    // Only answers: the job ends and says why, so the row keeps its state and log for it.
    bool CheckDriveOnline() override { return F.CheckDriveSize(); }
    void UpdateProgress(qint64 count, qint64 total) override {
        if (!F.JobIsStale())
            F.UpdateProgress(count, total);
    }
    // Log lines, main-log lines and the end-of-job call pass through even for a stale job, because
    // ThreadDone itself tells a stale end apart.
    void AddLogMessage(const QString& text) override { F.AddLogMessage(text); }
    void AppendLogMessage(const QString& text) override { F.AppendLogMessage(text); }
    void AddMainLogMessage(const QString& text) override { F.AddMainLogMessage(text); }
    TDriveRowValues FinalPassValues() override { return F.FinalPassValues(); }
    void SetOwnRemount(bool active) override { F.SetOwnRemount(active); }
    void DestinationMoved(const QString& drive) override { F.FollowVolume(drive); }
    void CapacityProbed(qint64 claimed, qint64 real) override {
        if (!F.JobIsStale())
            F.CapacityProbed(claimed, real);
    }
    void ShowThreadException(const QString& message) override { F.ShowThreadException(message); }
    void ThreadDone(const TDriveJobResult& result) override { F.ThreadDone(result); }

private:
    TDriveFrame& F;
};

TDriveFrame::TDriveFrame(TDriveList& list, const QString& ADrive, bool AConnectable)
    : QObject(&list), FList(list), FLink(std::make_unique<TWorkerLink>(*this)) {
    // Timer1 refreshes the elapsed-time text every 200 ms; ExecuteCommands starts it only for jobs
    // that copy, and ThreadDone stops it.
    Timer1.setInterval(200);
    connect(&Timer1, &QTimer::timeout, this, &TDriveFrame::Timer1Timer);
    // Timer2 fires once, two seconds after AfterJob starts it, and then begins change watching if
    // the drive is idle and still answers.
    Timer2.setInterval(2000);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &TDriveFrame::Timer2Timer);
    // Changes come in bursts; the row looks once they settled for a second.
    FChangeDelay.setInterval(1000);
    FChangeDelay.setSingleShot(true);
    connect(&FChangeDelay, &QTimer::timeout, this, &TDriveFrame::ChangeNotification);
    // Each directory change restarts the delay, so a steady stream of changes postpones
    // ChangeNotification until the stream stops.
    connect(&JvChangeNotify1, &QFileSystemWatcher::directoryChanged, this, [this] { FChangeDelay.start(); });
    // Polls every 20 ms for the helper thread that writes the device log to finish.
    FLogSaveCheck.setInterval(20);
    connect(&FLogSaveCheck, &QTimer::timeout, this, &TDriveFrame::CheckDeviceLogSaved);

    // -1 means no answer yet, so CheckOkToProceed decides whether to ask.
    fConfirmedDeletes = -1;
    fConnectState = AConnectable ? csConnectable : csDisabled;
    FComboItems = {GetMesg(1600), GetMesg(1601), GetMesg(1602)};
    // The three fixed items stand for csDisabled, csConnectable and csMaster in that order, so the
    // connect state doubles as their combo index.
    FComboIndex = int(fConnectState);
    // Called while the state is still unset, before dsStarting; SetDriveState then builds the
    // first look without indicators, details or list notification.
    SetDrive(ADrive);
    SetDriveState(dsStarting);
}

TDriveFrame::~TDriveFrame() {
    // Watching stops first, and ShutDownThread hands any running worker to the list so that it can
    // end after this row is gone.
    StopWatching();
    ShutDownThread();
    if (!QCoreApplication::closingDown())
        Host().ProjectIndicatorsChanged();
}

IDestinationHost& TDriveFrame::Host() const {
    return FList.Host();
}

IVolumeServices& TDriveFrame::Services() const {
    return FList.Host().VolumeServices();
}

// ---- Predicates.

bool TDriveFrame::Executing() const {
    return ExecutingStates.Contains(fDriveState);
}

// dsStarting is accepted whether or not ExecutingStates contains it.
bool TDriveFrame::Startable() const {
    return fDriveState == dsStarting || !Executing();
}

bool TDriveFrame::CanAcceptProject() const {
    return fConnectState == csConnectable && !Executing();
}

bool TDriveFrame::Connectable() const {
    // Unlike CanAcceptProject, this also requires that no project is assigned yet.
    return !fProject && fConnectState == csConnectable && !Executing();
}

bool TDriveFrame::Copyable() const {
    return fProject && IdleStates.Contains(fDriveState);
}

bool TDriveFrame::Cancellable() const {
    return Executing() && fDriveState != dsCancelling;
}

// Fixed and remote drives always count as folders; other types count as folders unless the path is
// a drive root.
bool TDriveFrame::DriveIsFolder() const {
    if (fDriveType == dtFixed || fDriveType == dtRemote)
        return true;
    return HostPathKind(Services(), fDrive) != pkDriveRoot;
}

bool TDriveFrame::DriveIsDisk() const {
    return (fDriveType == dtRemovable || fDriveType == dtCDROM) &&
           HostPathKind(Services(), fDrive) == pkDriveRoot;
}

// Folders can always be closed when idle; disks only once their medium is removed or lost,
// otherwise they are ejected instead.
bool TDriveFrame::DriveIsCloseable() const {
    return !Executing() && (DriveIsFolder() || fDriveState == dsRemoved || fDriveState == dsLost);
}

bool TDriveFrame::DriveIsEjectable() const {
    return !Executing() && DriveIsDisk() && fDriveState != dsRemoved && fDriveState != dsLost;
}

bool TDriveFrame::DriveIsFailedOrRemoved() const {
    return FailedOrRemovedStates.Contains(fDriveState);
}

bool TDriveFrame::USBModelMismatch() const {
    return ::USBModelMismatch(fProject.get(), fUSBModel);
}

bool TDriveFrame::USBSizeMismatch() const {
    return ::USBSizeMismatch(fProject.get(), fDriveSize);
}

// When sorting by status, a lower state group comes first; equal groups, or status sorting off,
// fall back to plain string order of the paths.
bool TDriveFrame::SortHere(const TDriveFrame& other, bool SortByStatus) const {
    if (SortByStatus) {
        const int mine = StateGroup(fDriveState);
        const int theirs = StateGroup(other.fDriveState);
        if (mine != theirs)
            return mine < theirs;
    }
    return fDrive < other.fDrive;
}

// True only while a job runs whose step set includes copying.
bool TDriveFrame::CopyJobRunning() const {
    return Executing() && fExecStates.Contains(dsCopying);
}

// ---- Facts and state.

QString TDriveFrame::DriveRoot() const {
    // Empty when the host finds no root for the path; otherwise the root is returned with a
    // trailing slash.
    const QString root = HostDriveRoot(Services(), fDrive);
    return root.isEmpty() ? QString() : WithSeparator(root);
}

void TDriveFrame::SetDrive(const QString& Value) {
    const QString drive = WithSeparator(Value);
    // Comparing after normalising means a path differing only by the slash causes no re-read and
    // no Changed.
    if (drive == fDrive)
        return;
    fDrive = drive;
    UpdateDriveType();
    emit Changed();
}

void TDriveFrame::SetOwnRemount(bool active) {
    // Cleared first, so a call with active false leaves no source behind.
    FOwnRemountSource.clear();
    if (!active)
        return;
    const std::optional<TPathLocation> location = Services().Locate(fDrive);
    // Some text even when the volume cannot be found: the job still has it off its mount point.
    FOwnRemountSource = location ? location->Volume.Source : fDrive;
}

void TDriveFrame::FollowVolume(const QString& drive) {
    // The same medium, mounted anew: its device number may be new too.
    fDevice = 0;
    // With fDevice at 0, the next CheckDriveSize reads the device number, device node and slot
    // name afresh.
    SetDrive(drive);
}

void TDriveFrame::UpdateDriveType() {
    DriveImageIndex(Services(), fDrive, fDriveType, fMountPoint);
    // During dsStarting only type and mount point are read; the size and volume facts wait for the
    // first state change.
    if (fDriveState != dsStarting)
        CheckDriveSize();
}

// Returns false when the drive is unavailable or has no volume information, and otherwise true
// only for a positive size; along the way it refreshes every volume fact.
bool TDriveFrame::CheckDriveSize() {
    if (!DriveAvailable(Services(), fDrive, fDevice))
        return false;
    // Device number, device node and slot name are looked up only while no device is known, so a
    // row keeps its slot across checks.
    if (fDevice == 0) {
        fDevice = HostVolumeDevice(Services(), fDrive);
        if (fDevice != 0) {
            const TDriveSlot slot = Services().DriveSlot(fDrive);
            fDeviceNode = slot.DeviceNode;
            fSlotName = FList.SlotNames().NameOf(slot);
        }
    }
    // USB model and serial are read once per medium: only while both are empty, and ClearDriveInfo
    // empties them.
    if (Settings().ShowUSBDetails && fDriveType == dtRemovable && fUSBModel.isEmpty() && fUSBSerial.isEmpty())
        GetUSBDriveDetails(Services(), fDrive, fUSBModel, fUSBSerial);
    const QString root = DriveRoot();
    const std::optional<TVolumeInformation> info = Services().VolumeInformation(root);
    if (!info)
        return false;
    fFileSystem = info->FileSystem;
    // The 32-bit serial is shown as two four-digit hex halves, e.g. 0x1A2B3C4D gives "1a2b-3c4d".
    fWinSerial = QString::asprintf("%.4x-%.4x", info->Serial >> 16, info->Serial & 0xFFFF);
    fDriveVolume = info->Label;
    GetDiskSpace(Services(), fDrive, fDriveSize, fDriveUsed);
    fClusterSize = quint32(GetClusterSize(Services(), fDrive));
    // The cluster size may have changed, so the project's size on disk is rounded again.
    CheckSizeOnDisk();
    return fDriveSize > 0;
}

void TDriveFrame::CheckSizeOnDisk() {
    // Sizes the project per cluster of this drive; without a project the figure is 0.
    fProjectSizeOnDisk = fProject ? fProject->SizeOnDisk(fClusterSize) : 0;
}

// Unlike CheckDriveSize, an offline result wipes the drive facts and the project and marks the row
// dsRemoved.
bool TDriveFrame::CheckDriveOnline() {
    const bool online = CheckDriveSize();
    if (!online)
        ClearDriveInfo(dsRemoved);
    return online;
}

void TDriveFrame::ClearDriveInfo(TDriveState state) {
    StopWatching();
    fFileSystem.clear();
    fWinSerial.clear();
    fUSBModel.clear();
    fUSBSerial.clear();
    fDriveVolume.clear();
    fDriveSize = 0;
    fClusterSize = 0;
    fProjectSizeOnDisk = 0;
    fDevice = 0;
    // Dropping the project bumps FAssignment, so reports from a job still running for it become
    // stale.
    if (fProject) {
        fProject.reset();
        ++FAssignment;
    }
    fDriveWarnings = {};
    FProbeNote.clear();
    // The combo falls back to its three fixed items, selected by connect state.
    FComboItems = {GetMesg(1600), GetMesg(1601), GetMesg(1602)};
    FComboIndex = int(fConnectState);
    SetDriveState(state);
}

void TDriveFrame::SetDriveState(TDriveState Value) {
    // dsShuttingDown is final: no later call changes the state.
    if (fDriveState == dsShuttingDown)
        return;
    // Example: a formatting job reporting dsComplete after the drive stopped answering is stored
    // as dsLost; dsFailed and dsShuttingDown pass through unchanged.
    TDriveState state = Value;
    // A failure stays a failure when the drive went: the job's log says why.
    if (fDriveState == dsFormatting && Value != dsFailed && Value != dsShuttingDown && !CheckDriveSize())
        state = dsLost;
    const int oldGroup = StateGroup(fDriveState);
    fDriveState = state;
    // dsShuttingDown is stored silently, without a new look, log line or regrouping.
    if (Value == dsShuttingDown)
        return;
    UpdateDriveState();
    const QString head = QStringLiteral("Drive ") + fDrive + QStringLiteral(" is ") + fStateLabelEnglish;
    const QString tail = QStringLiteral(" - ") + fStateHintEnglish;
    // The wording is chosen by the requested state, the label by the stored one; e.g. finished
    // with timer text gives "Drive X is Label in T - hint", failed or removed gives "after T".
    if (FinishedStates.Contains(Value) && !FTimerText.isEmpty())
        AddMainLogMessage(head + QStringLiteral(" in ") + FTimerText + tail);
    else if (FailedOrRemovedStates.Contains(Value) && !FTimerText.isEmpty())
        AddMainLogMessage(head + QStringLiteral(" after ") + FTimerText + tail);
    else
        AddMainLogMessage(head + tail);
    // The list is told only when it sorts by state and the row moved to another group.
    if (FList.SortByState() && StateGroup(fDriveState) != oldGroup)
        FList.FrameGroupChanged();
}

TStateLookInput TDriveFrame::LookInput() const {
    return {fProject.get(), fConnectState == csMaster, fExecStates.Contains(dsCancelling)};
}

// Rebuilds the look of the current state: labels and hints in both languages, panel and bar
// colours, progress figures as the look directs, sound, hidden flag and indicators.
void TDriveFrame::UpdateDriveState() {
    if (fDriveState == dsShuttingDown)
        return;
    const TStateLookInput input = LookInput();
    const TStateLook look = DriveStateLook(fDriveState, input);
    FStateLabel = DriveStateLabel(fDriveState, input, false);
    fStateLabelEnglish = DriveStateLabel(fDriveState, input, true);
    FStateHint = DriveStateHint(fDriveState, input, fDrive, false);
    fStateHintEnglish = DriveStateHint(fDriveState, input, fDrive, true);
    if (look.HasColour)
        FPanelColour = look.Colour;
    switch (look.Bar) {
    case bcUnchanged:
        break;
    case bcHidden:
        FBarVisible = false;
        break;
    case bcShownReset:
    case bcShownKept:
        FBarVisible = true;
        FBarColour = look.BarColour;
        break;
    }
    switch (look.Progress) {
    case pcUnchanged:
        break;
    case pcCountZero:
        FProgressCount = 0;
        break;
    case pcAllZero:
        FProgressCount = 0;
        FProgressTotal = 0;
        break;
    case pcCountIsTotal:
        FProgressCount = FProgressTotal;
        break;
    }
    // Job-end sounds: the job clock runs only for jobs that copy.
    if (!look.Sound.isEmpty() && Timer1.isActive())
        PlaySystemSound(look.Sound);
    // Warnings and the capacity probe note follow the hint after HintSeparator; the probe note is
    // English only, so both hints receive the same text.
    if (!fDriveWarnings.Empty()) {
        FStateHint += HintSeparator + GetWarningText(fDriveWarnings, false);
        fStateHintEnglish += HintSeparator + GetWarningText(fDriveWarnings, true);
    }
    if (!FProbeNote.isEmpty()) {
        FStateHint += HintSeparator + FProbeNote;
        fStateHintEnglish += HintSeparator + FProbeNote;
    }
    // Hidden only under the settings: absent drives when removed, master drives always.
    FHidden = (Settings().HideAbsentDrives && fDriveState == dsRemoved) ||
              (Settings().HideMasterDrives && fConnectState == csMaster);
    // While dsStarting the combo, indicators, details and list notification are left for the first
    // real state.
    if (fDriveState != dsStarting) {
        UpdateDriveIndicators();
        UpdateDriveDetails();
        FList.FrameStateShown(*this);
    }
    emit Changed();
}

void TDriveFrame::AddDriveWarning(TDriveWarning Value) {
    if (fDriveState == dsShuttingDown)
        return;
    // Warnings accumulate until ExecuteCommands, ProjectComboChange or ClearDriveInfo resets them;
    // the main log receives only the new one, in English.
    fDriveWarnings.Include(Value);
    UpdateDriveState();
    TDriveWarnings one;
    one.Include(Value);
    AddMainLogMessage(GetWarningText(one, true));
}

QString TDriveFrame::GetWarningText(TDriveWarnings Values, bool UseAltLang) const {
    return DriveWarningText(Values, fProject.get(), UseAltLang);
}

void TDriveFrame::UpdateDriveIndicators() {
    if (fDriveState == dsShuttingDown)
        return;
    UpdateProjectCombo();
    // Timer text is cleared for dsNotConnected and dsRemoved, so later log lines carry no stale
    // duration.
    if (fDriveState == dsNotConnected || fDriveState == dsRemoved)
        FTimerText.clear();
    if (!QCoreApplication::closingDown())
        Host().ProjectIndicatorsChanged();
    emit Changed();
}

void TDriveFrame::UpdateDriveDetails() {
    FInfoText = GetLabelInfo();
    emit Changed();
}

QString TDriveFrame::DetailsHint() const {
    QStringList parts;
    // Joins state, drive and usage text with blank lines, skipping any part that is empty, e.g.
    // all but the state while the size is 0.
    for (const QString& part : {GetStateInfo(false), GetDriveInfo(true, false), GetUsageInfo(true, false)})
        if (!part.isEmpty())
            parts << part;
    return parts.join(CRLF + CRLF);
}

void TDriveFrame::UpdateProgress(qint64 AProgressCount, qint64 AProgressTotal) {
    FProgressCount = AProgressCount;
    FProgressTotal = AProgressTotal;
    UpdateProgressBar();
    UpdateDriveDetails();
    FList.UpdateProgress();
}

void TDriveFrame::UpdateProgressBar() {
    // The widget draws the bar from the figures; nothing is kept here.
    emit Changed();
}

QString TDriveFrame::GetLabelInfo() const {
    // A size of 0 means no volume facts yet, so no label is shown; a running job shows only "...".
    if (fDriveSize == 0)
        return {};
    if (Executing())
        return QStringLiteral("...");
    const QString totals = FormatMesg(
        1650, {GetCountMesg(fDriveFileCount, 1640, 1641), GetCountMesg(fDriveDirCount, 1642, 1643)});
    return u'[' + fDriveVolume + QStringLiteral("] ") + totals + QStringLiteral(" (") +
           FormatMesg(1651, {SizeText(fDriveUsedOnDisk), SizeText(fDriveSize)}) + u')';
}

QString TDriveFrame::GetDriveInfo(bool ShowDetail, bool UseAltLang) const {
    if (fDriveSize == 0)
        return {};
    QStringList lines;
    lines << InfoLine(1621, fDrive, UseAltLang);
    if (!fSlotName.isEmpty())
        lines << InfoLine(1634, fSlotName, UseAltLang);
    if (!fMountPoint.isEmpty())
        lines << InfoLine(1629, fMountPoint, UseAltLang);
    lines << InfoLine(1622, DriveTypeName(fDriveType), UseAltLang);
    lines << InfoLine(1623, fFileSystem, UseAltLang);
    // Detail adds the volume serial, exact byte counts and, for removable drives with USB details
    // enabled, model and serial after a blank line.
    if (ShowDetail)
        lines << InfoLine(1624, fWinSerial, UseAltLang);
    lines << InfoLine(1625, fDriveVolume, UseAltLang);
    lines << InfoLine(1626, SizeWithBytes(fDriveSize, ShowDetail, UseAltLang), UseAltLang);
    lines << InfoLine(1627, SizeWithBytes(fClusterSize, ShowDetail, UseAltLang), UseAltLang);
    if (ShowDetail && Settings().ShowUSBDetails && fDriveType == dtRemovable) {
        lines << QString();
        lines << InfoLine(1633, fUSBModel, UseAltLang);
        lines << InfoLine(1628, fUSBSerial, UseAltLang);
    }
    return lines.join(CRLF);
}

QString TDriveFrame::GetUsageInfo(bool ShowDetail, bool UseAltLang) const {
    if (fDriveSize == 0)
        return {};
    // While a job runs the counts are out of date, so one message replaces them.
    if (Executing())
        return GetMesg(1610, UseAltLang);
    QStringList lines;
    lines << InfoLine(1611, GroupedNumber(fDriveFileCount), UseAltLang);
    lines << InfoLine(1612, GroupedNumber(fDriveDirCount), UseAltLang);
    lines << InfoLine(1613, SizeWithBytes(fDriveUsed, ShowDetail, UseAltLang), UseAltLang);
    lines << InfoLine(1614, SizeWithBytes(fDriveUsedOnDisk, ShowDetail, UseAltLang), UseAltLang);
    // Still needed on disk is project plus kept minus used, always with bytes; e.g. 10 GB project,
    // 2 GB kept, 4 GB used gives 8 GB. It is left out once the drive is complete.
    if (fProject && fDriveState != dsComplete)
        lines << InfoLine(
            1615,
            SizeWithBytes(fProjectSizeOnDisk + fDriveToBeKeptOnDisk - fDriveUsedOnDisk, true, UseAltLang),
            UseAltLang);
    return lines.join(CRLF);
}

QString TDriveFrame::GetStateInfo(bool UseAltLang) const {
    // The percentage is added only when 0 < count < total, so the division never sees a zero
    // total; e.g. 250 of 1000 gives 25.
    QString text = UseAltLang ? fStateHintEnglish : FStateHint;
    if (FProgressCount > 0 && FProgressCount < FProgressTotal)
        text += CRLF + CRLF + u'(' +
                FormatMesg(1619, {QString::number(FProgressCount * 100 / FProgressTotal)}, UseAltLang) + u')';
    return text;
}

// ---- Project combo.

void TDriveFrame::FillProjectCombo() {
    FComboItems = {GetMesg(1600), GetMesg(1601), GetMesg(1602)};
    // Master drives offer only the three fixed items; other rows add the open projects in the
    // host's order, leaving out those with a critical error.
    if (fConnectState == csMaster)
        return;
    for (const std::shared_ptr<TVelmoProject>& project : Host().OpenProjects())
        if (!project->CriticalError)
            FComboItems << project->FProjectTitle;
}

void TDriveFrame::UpdateProjectCombo() {
    // While a job runs, list and selection stay as they are and the combo is disabled.
    if (!Executing()) {
        FillProjectCombo();
        // -1 makes SelectProjectCombo see a change, so the caption is updated and Changed fires
        // even when the index stays the same.
        FComboIndex = -1;
        SelectProjectCombo();
    }
    FComboEnabled =
        !Executing() && fDriveState != dsStarting && fDriveState != dsRemoved && fDriveState != dsLost;
    emit Changed();
}

void TDriveFrame::SelectProjectCombo() {
    int index = int(fConnectState);
    if (fConnectState == csConnectable && fProject && !fProject->CriticalError) {
        // Searching from index 3 skips the fixed items, so a project titled like one of them is
        // still found among the projects; a title not in the list falls back to the connectable
        // item.
        const int found = int(FComboItems.indexOf(fProject->FProjectTitle, 3));
        if (found >= 3)
            index = found;
    }
    if (index != FComboIndex) {
        FComboIndex = index;
        FList.UpdateCaption();
        emit Changed();
    }
}

void TDriveFrame::SetProjectIndex(int Value) {
    // Reselecting the current item or giving an index outside the list does nothing.
    if (Value == FComboIndex || Value < 0 || Value >= FComboItems.size())
        return;
    FComboIndex = Value;
    ProjectComboChange();
}

void TDriveFrame::ProjectComboChange() {
    fDriveWarnings = {};
    const int index = FComboIndex;
    // A removed or lost drive always ends up disabled, whatever was chosen.
    if (index == 0 || fDriveState == dsRemoved || fDriveState == dsLost) {
        SetConnectState(csDisabled);
        SetProject(nullptr);
    } else if (index == 1) {
        SetConnectState(csConnectable);
        SetProject(nullptr);
    } else if (index == 2) {
        SetConnectState(csMaster);
        SetProject(nullptr);
        // A labelled drive root names the new project by its label; otherwise the path without its
        // slash is used, with the last folder as title, e.g. "/home/u/Pics/" gives title "Pics".
        if (HostPathKind(Services(), fDrive) == pkDriveRoot && !fDriveVolume.isEmpty()) {
            Host().CreateProject(fDriveVolume, fDrive, fDriveVolume);
        } else {
            const QString path = fDrive.chopped(1);
            Host().CreateProject(path, fDrive, path.section(u'/', -1));
        }
    } else {
        // The project is found by title and the first match wins; when none matches, only the
        // cleared warnings remain of the choice.
        const QString title = FComboItems.value(index);
        for (const std::shared_ptr<TVelmoProject>& project : Host().OpenProjects())
            if (project->FProjectTitle == title) {
                SetConnectState(csConnectable);
                SetProject(project);
                break;
            }
    }
    emit Changed();
}

void TDriveFrame::SetConnectState(TConnectState Value) {
    if (Value == fConnectState)
        return;
    // A running job is cancelled before the change, and the bump below makes its remaining reports
    // stale.
    StopCopy();
    fConnectState = Value;
    ++FAssignment;
    // Only connectable rows keep a project.
    if (Value != csConnectable)
        fProject.reset();
    SelectProjectCombo();
    RefreshAssignment();
}

void TDriveFrame::SetProject(const std::shared_ptr<TVelmoProject>& Value) {
    // A project is refused while the row runs a job or is not connectable; clearing with nullptr
    // is always allowed.
    if (Value == fProject || (Value && !CanAcceptProject()))
        return;
    StopCopy();
    fProject = Value;
    ++FAssignment;
    if (Value)
        fConnectState = csConnectable;
    SelectProjectCombo();
    RefreshAssignment();
    AddMainLogMessage(QStringLiteral("Drive ") + fDrive + QStringLiteral(" assigned to ") +
                      FComboItems.value(FComboIndex));
}

void TDriveFrame::RefreshAssignment() {
    // With a project, the new look is shown and the operating mode's job starts; removed or lost
    // rows keep their state; otherwise the row becomes dsNotConnected.
    if (fProject) {
        UpdateDriveState();
        ExecuteModeCommands();
    } else if (fDriveState == dsRemoved || fDriveState == dsLost) {
        UpdateDriveState();
    } else {
        SetDriveState(dsNotConnected);
    }
    CheckSizeOnDisk();
}

// ---- Jobs.

void TDriveFrame::StartCopy(int Preconfirmed) {
    if (JobRunning())
        return;
    // The given answer holds for this one call; resetting to -1 afterwards makes later jobs ask
    // again.
    fConfirmedDeletes = Preconfirmed;
    ExecuteCopyCommands();
    fConfirmedDeletes = -1;
}

void TDriveFrame::StopCopy() {
    if (!fThread)
        return;
    // Cancellation is only requested; the worker ends later through ThreadDone. Adding
    // dsCancelling to the steps lets LookInput report cancelling.
    SetDriveState(dsCancelling);
    fExecStates.Include(dsCancelling);
    fThread->Cancel();
}

void TDriveFrame::ShutDownThread() {
    // Set before anything else, so later reports, SetDriveState and ThreadDone do nothing.
    fDriveState = dsShuttingDown;
    if (!fThread)
        return;
    fThread->Detach();
    // The list keeps the detached worker, so it can end without this row.
    FList.KeepDetachedWorker(fThread);
    fThread.clear();
}

void TDriveFrame::ExecuteModeCommands() {
    // Nothing starts while a job runs or when the drive went offline; going offline also clears
    // the drive facts.
    if (Executing() || !CheckDriveOnline())
        return;
    // Operating mode 1 copies on attach; any other mode only verifies.
    if (Settings().OperatingMode == 1)
        ExecuteCopyCommands();
    else
        VerifyDriveState();
}

void TDriveFrame::VerifyDriveState() {
    // Verification is skipped when the project opts out; the empty step set still passes through
    // ExecuteCommands.
    fExecStates = fProject && !fProject->FDontVerifyOnAttach ? TDriveStates{dsVerifying} : TDriveStates{};
    ExecuteCommands();
}

void TDriveFrame::ExecuteCopyCommands() {
    if (!fProject)
        return;
    // The step set depends on the project and on the drive's path, type, whether it is a root, and
    // the bytes already used.
    const TCopyJobSteps steps = CopyJobSteps(
        *fProject, {fDrive, fDriveType, HostPathKind(Services(), fDrive) == pkDriveRoot, fDriveUsed});
    fExecStates = steps.Steps;
    if (!steps.Note.isEmpty())
        AddLogMessage(steps.Note);
    ExecuteCommands();
}

QString TDriveFrame::ConfirmQuestion() const {
    const QString target =
        fDriveVolume.isEmpty() ? fDrive : fDrive + QStringLiteral(" [") + fDriveVolume + u']';
    // The target reads "drive [label]", or just the drive without a label; the first message
    // depends on FInitializeDrive being 1.
    return QelFormat(GetMesg(fProject->FInitializeDrive == 1 ? 2010 : 2011) + QStringLiteral("\n\n") +
                         GetMesg(2012),
                     {target});
}

bool TDriveFrame::CheckOkToProceed() {
    if (fConfirmedDeletes == -1) {
        // Asks only when no answer was given yet and AsksBeforeDeleting requires it; when no
        // question is needed, 6 is stored so the job proceeds.
        if (AsksBeforeDeleting(fProject.get(), fExecStates, fDriveUsed, Settings().OperatingMode == 1))
            fConfirmedDeletes = Host().AskYesNoCancel(ConfirmQuestion());
        else
            fConfirmedDeletes = 6;
    }
    // 6 or 7 lets the job proceed, and ExecuteCommands runs 7 without the clearing steps; any
    // other answer stops it.
    return fConfirmedDeletes == 6 || fConfirmedDeletes == 7;
}

void TDriveFrame::ExecuteCommands() {
    Timer2.stop();
    fDriveWarnings = {};
    FProbeNote.clear();
    // A USB model or size differing from the project adds a warning but does not stop the job.
    if (USBModelMismatch() || USBSizeMismatch())
        AddDriveWarning(dwProjectMismatch);
    // A job starts only with a known size, no worker running, and consent; CheckOkToProceed is
    // evaluated last, so no question appears otherwise.
    if (fDriveSize > 0 && !JobRunning() && CheckOkToProceed()) {
        if (fConfirmedDeletes == 7)
            fExecStates = WithoutClearing(fExecStates);
        StopWatching();
        FTimerText.clear();
        fStartTime = QDateTime::currentDateTime();
        // Project check reports go into the device log and the clock runs only for jobs that copy.
        if (fExecStates.Contains(dsCopying) && fProject) {
            for (const QString& report : {fProject->DupeCheckText, fProject->ExclCheckText})
                if (!report.isEmpty())
                    AddLogMessage(report);
            if (!fProject->RuleCheckText.isEmpty())
                AddLogMessage(HtmlToPlainText(fProject->RuleCheckText).replace(CRLF + CRLF, CRLF));
            if (fProject->CriticalError)
                AddLogMessage(QStringLiteral("Project contains one or more critical errors, and cannot be "
                                             "attached or copied to any device"));
            if (!fProject->FChangeResultList.isEmpty())
                AddLogMessage(ChangeResultSummary(*fProject, false) + CRLF +
                              ChangeReportLines(*fProject).join(CRLF));
            Timer1.start();
        }
        UpdateDriveDetails();
        // When verifying against a manifest, the worker gets that plan instead of the project.
        auto* worker =
            new TDriveCopyThread(FLink.get(), fDrive, DriveRoot(), GetJunctionTarget(Services(), fDrive),
                                 fExecStates, FJobPlan ? FJobPlan : fProject, fClusterSize);
        worker->SetVolumeServices(Services());
        if (IFormatRunner* formats = Host().FormatRunner())
            worker->SetFormatRunner(*formats);
        if (IProbeDevices* probes = Host().ProbeDevices())
            worker->SetProbeDevices(*probes);
        // Snapshot of the assignment: any later change of project or connect state marks this job
        // stale.
        FJobAssignment = FAssignment;
        fThread = worker;
        worker->Start();
        emit JobStarted();
    }
    // Runs whether or not a job started, so the combo and indicators show the result.
    UpdateDriveIndicators();
}

void TDriveFrame::ExecuteAutoCommands() {
    // A running job keeps its state and its log; it ends on its own.
    if (JobRunning())
        return;
    // An offline drive is disabled instead of being given a job.
    if (!CheckDriveOnline()) {
        SetConnectState(csDisabled);
        return;
    }
    // The header first: what the job logs from its start on is kept below it.
    StartDeviceLog();
    if (!Startable())
        return;
    // A single project exists only when exactly one is open and it has no critical error.
    const QList<std::shared_ptr<TVelmoProject>> projects = Host().OpenProjects();
    const std::shared_ptr<TVelmoProject> single =
        projects.size() == 1 && !projects.first()->CriticalError ? projects.first() : nullptr;
    const int mode = Settings().OperatingMode;
    const bool fastCandidate =
        fConnectState == csConnectable && fDriveState != dsRemoved && fDriveState != dsLost && single;
    if (fastCandidate && mode == 1) {
        // The reference size is shared by all rows through the list and set by the first drive
        // seen in mode 1.
        qint64& reference = FList.FastCopyReference();
        if (reference == 0) {
            reference = fDriveSize;
            Host().AddMainLog(QStringLiteral("Drive ") + fDrive +
                              QStringLiteral(" set Fast Copy Mode reference disk size: ") +
                              SizeText(fDriveSize));
        }
        // Accepted sizes lie between 125/512 and 512/125 of the reference and at most 128 GiB,
        // e.g. a 16 GiB reference allows about 3.9 to 65.5 GiB.
        if (fDriveSize < reference * 125 / 512 || fDriveSize > reference * 512 / 125 ||
            fDriveSize > (qint64(128) << 30)) {
            // An out-of-range drive switches the program to standard mode and is only verified.
            Host().SetStandardMode();
            Host().AddMainLog(QStringLiteral("Drive ") + fDrive +
                              QStringLiteral(" terminated Fast Copy Mode due to size out of range: ") +
                              SizeText(fDriveSize));
            emit FastModeRefused(QStringLiteral("size out of range: ") + SizeText(fDriveSize) +
                                 QStringLiteral(", the first drive of Fast Copy Mode had ") +
                                 SizeText(reference));
            VerifyDriveState();
        } else if (fProject == single) {
            ExecuteCopyCommands();
        } else {
            // SetProject goes through RefreshAssignment and ExecuteModeCommands, which copies in
            // mode 1.
            SetProject(single);
        }
    } else if (fastCandidate && mode == 2) {
        // In mode 2 the single project is attached and the drive verified, never copied.
        if (fProject == single)
            VerifyDriveState();
        else
            SetProject(single);
    } else {
        VerifyDriveState();
    }
}

bool TDriveFrame::JobIsStale() const {
    return FJobAssignment != FAssignment;
}

TDriveRowValues TDriveFrame::FinalPassValues() const {
    // A manifest plan under verification supplies its own size on disk for this cluster size.
    return {fDrive, fDriveSize, FJobPlan ? FJobPlan->SizeOnDisk(fClusterSize) : fProjectSizeOnDisk};
}

void TDriveFrame::VerifyAgainst(const std::shared_ptr<TVelmoProject>& plan) {
    if (JobRunning() || Executing())
        return;
    // The plan is held only while its job runs; it is reset here when no worker started, and
    // otherwise in ThreadDone.
    FJobPlan = plan;
    fExecStates = {dsVerifying};
    ExecuteCommands();
    if (!fThread)
        FJobPlan.reset();
}

bool TDriveFrame::HasManifest() const {
    return !FindManifest(fDrive).isEmpty();
}

void TDriveFrame::CapacityProbed(qint64 claimed, qint64 real) {
    // The note stays in the hint until the next job starts or ClearDriveInfo clears it.
    FProbeNote = QStringLiteral("Counterfeit drive: it stores only %1 of the %2 it claims")
                     .arg(SizeWithBytes(real, true, false), SizeWithBytes(claimed, true, false));
    UpdateDriveState();
}

void TDriveFrame::ShowThreadException(const QString& message) {
    AddMainLogMessage(QStringLiteral("ERROR: ") + message);
    Host().ShowErrorMessage(message);
}

void TDriveFrame::ThreadDone(const TDriveJobResult& result) {
    // Without a worker there is nothing to end, e.g. after ShutDownThread handed it away.
    if (!fThread)
        return;
    // Worker, plan and clock are released before any check, so a stale or shut-down end leaves
    // none behind.
    fThread.clear();
    FJobPlan.reset();
    Timer1.stop();
    if (fDriveState == dsShuttingDown)
        return;
    if (JobIsStale()) {
        // The job ended for an assignment the row no longer has: its result is not this row's.
        if (Executing())
            SetDriveState(dsUnknown);
        // A stale job's row restarts the mode's job for its current project, or otherwise only
        // refreshes indicators.
        if (fProject)
            ExecuteModeCommands();
        else
            UpdateDriveIndicators();
        return;
    }
    // The reported usage replaces the drive's figures; fDriveFilesSize takes the same value as
    // fDriveUsed.
    fDriveUsed = result.DriveUsed;
    fDriveFilesSize = result.DriveUsed;
    fDriveUsedOnDisk = result.DriveUsedOnDisk;
    fDriveToBeKept = result.DriveToBeKept;
    fDriveToBeKeptOnDisk = result.DriveToBeKeptOnDisk;
    fDriveDirCount = result.DriveDirCount;
    fDriveFileCount = result.DriveFileCount;
    // A job that ended by an exception never reported a result.
    if (Executing())
        SetDriveState(dsFailed);
    const bool copied = fExecStates.Contains(dsCopying);
    // After a copy the sound differs by whether the list still reports rows copying this project.
    if (copied && fProject)
        PlayProgramSound(FList.AnyFramesCopying(fProject.get()) ? QStringLiteral("beep1")
                                                                : QStringLiteral("beep2"));
    // Re-reads the volume facts; the result decides whether the log may be written to the drive.
    const bool online = CheckDriveSize();
    UpdateDriveDetails();
    UpdateDriveIndicators();
    const QString rule(16, u'-');
    AddMainLogMessage(rule + CRLF + QStringLiteral("Drive ") + fDrive + QStringLiteral(" information:") +
                      CRLF + GetDriveInfo(true, true) + CRLF + CRLF + GetUsageInfo(true, true) + CRLF + rule);
    // Ejection follows only a completed copy whose project asks for it.
    const bool eject = copied && fProject && fDriveState == dsComplete && fProject->FEjectAfterCopy;
    // A drive that went holds no log: its mount point may be a folder of the system disk now.
    const bool saveLog = copied && fProject && Settings().LogToDevice && online;
    const QString logName = fProject ? DeviceLogFileName(fProject->FProjectTitle) : QString();
    // When the project itself copies a file of the log's name to the top folder, no log is written
    // there, so that file is not overwritten.
    if (saveLog && PlansTopFolderFile(*fProject, logName)) {
        AddMainLogMessage(QStringLiteral("Log file not written to Drive ") + fDrive +
                          QStringLiteral(": the project copies a file named \"") + logName +
                          QStringLiteral("\" there"));
        AfterJob(eject);
    } else if (saveLog) {
        SaveDeviceLogOnDrive(eject);
    } else {
        AfterJob(eject);
    }
    emit Changed();
}

// The log is written away from the main thread: it may run to many thousand lines and a slow
// medium may take long to confirm it. The row counts as busy until then.
void TDriveFrame::SaveDeviceLogOnDrive(bool ejectAfter) {
    FEjectAfterLog = ejectAfter;
    FLogSave = std::make_shared<TLogSave>();
    // The thread receives copies of drive, name and lines plus a share of the TLogSave, so it
    // reads nothing of the row, and the save outlives the row if need be.
    std::thread([save = FLogSave, drive = fDrive, name = DeviceLogFileName(fProject->FProjectTitle),
                 lines = FDeviceLog] {
        save->Error = SaveDeviceLog(drive, name, lines);
        // The release store pairs with the acquire load in CheckDeviceLogSaved, so Error is
        // visible once Done is seen.
        save->Done.store(true, std::memory_order_release);
    }).detach();
    FLogSaveCheck.start();
}

void TDriveFrame::CheckDeviceLogSaved() {
    if (!FLogSave->Done.load(std::memory_order_acquire))
        return;
    FLogSaveCheck.stop();
    // Any nonzero error from SaveDeviceLog is reported as a failure; the row continues with
    // AfterJob either way.
    const int error = FLogSave->Error;
    FLogSave.reset();
    if (error != 0)
        AddMainLogMessage(QStringLiteral("Unable to write Log file to Drive ") + fDrive +
                          QStringLiteral(" [FAILED]"));
    AfterJob(FEjectAfterLog);
    emit Changed();
}

void TDriveFrame::AfterJob(bool eject) {
    // JobEnded is emitted before any close or eject, since either may release the row.
    emit JobEnded();
    if (eject) {
        // Folder rows, and rows whose disk went, are closed; present disks are ejected.
        if (DriveIsCloseable())
            CloseDrive();
        else
            EjectDrive();
    } else {
        // Without ejection, change watching begins once Timer2 fires.
        Timer2.start();
    }
}

void TDriveFrame::CloseDrive() {
    if (DriveIsCloseable())
        FList.ReleaseFrame(this);
}

void TDriveFrame::EjectDrive() {
    if (!DriveIsEjectable())
        return;
    QString failure;
    try {
        // Both a false result and an exception become the failure text.
        if (!EjectVolume(Services(), fDrive))
            failure = QStringLiteral("the drive is in use");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        // The drive is still there: its row stays.
        AddMainLogMessage(QStringLiteral("Unable to eject Drive ") + fDrive + QStringLiteral(" [FAILED] - ") +
                          failure);
        Host().ShowErrorMessage(failure);
        return;
    }
    AddMainLogMessage(QStringLiteral("Drive ") + fDrive + QStringLiteral(" ejected: safe to remove"));
    FList.ReleaseFrame(this);
}

// ---- Timers and change watching.

void TDriveFrame::Timer1Timer() {
    // Elapsed milliseconds are turned into days, e.g. 90 minutes gives 5400000 / 86400000 =
    // 0.0625.
    FTimerText = ElapsedTimeText(fStartTime.msecsTo(QDateTime::currentDateTime()) / 86400000.0, false);
    emit Changed();
}

void TDriveFrame::Timer2Timer() {
    // Watching starts only when the row is idle and the drive still answers.
    if (!Executing() && CheckDriveSize())
        StartWatching();
}

void TDriveFrame::StartWatching() {
    if (!QFileInfo(fDrive).isDir()) {
        AddLogMessage(fDrive + QStringLiteral(" does not exist to monitor for changes."));
        return;
    }
    QStringList folders{fDrive};
    // Subfolders are added recursively, hidden ones included, without following symbolic links.
    QDirIterator it(fDrive, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    // addPaths returns the paths it could not watch; only a failure of the root itself is logged.
    if (JvChangeNotify1.addPaths(folders).contains(fDrive))
        AddLogMessage(fDrive + QStringLiteral(" cannot be reached to monitor for changes."));
}

void TDriveFrame::StopWatching() {
    // Stopping the delay also drops a notification still pending.
    FChangeDelay.stop();
    const QStringList watched = JvChangeNotify1.directories();
    if (!watched.isEmpty())
        JvChangeNotify1.removePaths(watched);
}

void TDriveFrame::ChangeNotification() {
    AddMainLogMessage(QStringLiteral("Drive ") + fDrive + QStringLiteral(" change notification"));
    // A settled change triggers a new verification, unless a job runs or the drive went offline.
    if (!Executing() && CheckDriveOnline())
        VerifyDriveState();
}

// ---- Operator commands.

void TDriveFrame::CopyActionClick() {
    Host().AddMainLog(QStringLiteral("Copy ") + fDrive + QStringLiteral(" selected"));
    StartCopy(-1);
}

void TDriveFrame::CancelActionClick() {
    Host().AddMainLog(QStringLiteral("Cancel ") + fDrive + QStringLiteral(" selected"));
    StopCopy();
}

void TDriveFrame::CloseFolderActionClick() {
    Host().AddMainLog(QStringLiteral("Close ") + fDrive + QStringLiteral(" selected"));
    CloseDrive();
}

void TDriveFrame::EjectDriveActionClick() {
    Host().AddMainLog(QStringLiteral("Eject ") + fDrive + QStringLiteral(" selected"));
    EjectDrive();
}

void TDriveFrame::ExploreActionClick() {
    Host().AddMainLog(QStringLiteral("Explore ") + fDrive + QStringLiteral(" selected"));
}

void TDriveFrame::VerifyManifestActionClick() {
    Host().AddMainLog(QStringLiteral("Verify against manifest ") + fDrive + QStringLiteral(" selected"));
    QString error;
    // On failure ReadManifestPlan returns no plan and the text goes to both logs and a message
    // box.
    const std::shared_ptr<TVelmoProject> plan = ReadManifestPlan(fDrive, error);
    if (!plan) {
        AddMainLogMessage(error + QStringLiteral(" [FAILED]"));
        Host().ShowErrorMessage(error);
        return;
    }
    VerifyAgainst(plan);
}

void TDriveFrame::ShowLogActionClick(bool errorsOnly) {
    // The filter is stored before the signal, so the view shows the log filtered as asked.
    FShowErrorsOnly = errorsOnly;
    emit ShowLogRequested();
}

// ---- Device log.

void TDriveFrame::AddLogMessage(const QString& S) {
    const QString line = TMainLog::NowStamp() % u' ' % S;
    // Every line is kept; only the shown view filters "[OK]" lines in errors-only mode.
    FDeviceLog << line;
    if (fDriveState != dsShuttingDown && !(FShowErrorsOnly && S.contains(QLatin1String("[OK]"))))
        emit LogLineAdded(line);
}

void TDriveFrame::AppendLogMessage(const QString& S) {
    // With an empty log the text becomes the first line instead.
    if (FDeviceLog.isEmpty()) {
        AddLogMessage(S);
        return;
    }
    FDeviceLog.last() += u' ' + S.trimmed();
    if (fDriveState == dsShuttingDown)
        return;
    // In errors-only mode a line that now contains "[OK]" is taken out of the view rather than
    // extended.
    if (FShowErrorsOnly && S.contains(QLatin1String("[OK]")))
        emit LogLastLineRemoved();
    else
        emit LogLastLineAppended(S);
}

void TDriveFrame::ReplaceLogMessage(const QString& S) {
    // The log restarts with a header of time stamp, program title and version, followed by the
    // given text split at CRLF.
    FDeviceLog = QStringList{TMainLog::TimeStamp(QDateTime::currentDateTime()) + u' ' + ApplicationTitle() +
                             u' ' + Host().ProgramVersion() + QStringLiteral(" device log")} +
                 S.split(CRLF);
    if (fDriveState == dsShuttingDown)
        return;
    QStringList shown = FDeviceLog;
    if (FShowErrorsOnly)
        shown.removeIf([](const QString& line) { return line.contains(QLatin1String("[OK]")); });
    // The view receives the whole log joined with "\n", "[OK]" lines removed when only errors are
    // shown.
    emit LogReset(shown.join(u'\n'));
}

void TDriveFrame::StartDeviceLog() {
    // The new log opens with the detailed drive facts in English and a rule of 16 dashes.
    ReplaceLogMessage(GetDriveInfo(true, true) + CRLF + QString(16, u'-'));
}

void TDriveFrame::AddMainLogMessage(const QString& S) {
    // The line goes to the device log and to the main log alike.
    AddLogMessage(S);
    Host().AddMainLog(S);
}
