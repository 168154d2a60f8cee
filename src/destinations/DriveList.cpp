/*
 * Keeps the ordered set of destination rows (TDriveFrame) and the image files attached for some of
 * them. Rows are created from mount points, folders and image files, and are removed on unmount,
 * on refresh or when a row asks to go. Bulk operator commands are passed to the rows that hold a
 * given project, and most such loops run over a copy of FFrames. The caption, state summary,
 * button enablement and overall progress are all derived from the rows and refreshed when a row
 * reports through FrameStateShown. Row order follows SortHere and is restored by ResequenceFrames
 * whenever a row's group changes.
 */
#include "DriveList.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>

#include "DestinationHost.h"
#include "DisabledDrives.h"
#include "DriveFrame.h"
#include "DriveThread.h"
#include "DriveUtils.h"
#include "FormatRequest.h"
#include "IAttachedImage.h"
#include "OSError.h"
#include "QelFormat.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Rows are keyed by a path ending in '/': "/media/usb" becomes "/media/usb/", and "/media/usb/" is
// returned as it is, so mount points given either way find the same row.
QString WithSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// A null project matches every row; otherwise the row must hold exactly that project.
bool AttachedTo(const TDriveFrame& frame, const TVelmoProject* P) {
    return P == nullptr || frame.Project() == P;
}

} // namespace

TDriveList::TDriveList(IDestinationHost& host, QObject* parent)
    : QObject(parent), FHost(host), FSlotNames(TSlotNames::Load(TSlotNames::DefaultFileName())) {}

// Every worker is shut down before any row is deleted. FFrames is moved out and cleared first, so
// anything a row's deletion reaches sees an empty list rather than pointers to deleted rows.
TDriveList::~TDriveList() {
    for (TDriveFrame* frame : FFrames)
        frame->ShutDownThread();
    const std::vector<TDriveFrame*> frames = std::move(FFrames);
    FFrames.clear();
    for (TDriveFrame* frame : frames)
        delete frame;
}

// ---- Rows.

void TDriveList::InitialiseFrame(const QString& Drive, int ProjectIndex) {
    IVolumeServices& services = FHost.VolumeServices();
    // Removable volumes always get a row, fixed disks and shares only when the path is a folder
    // below them, and any other drive type gets none.
    switch (GetDriveType(services, Drive)) {
    case dtRemovable:
        AddFrame(Drive, ProjectIndex);
        break;
    case dtFixed:
    case dtRemote:
        // Folders on hard disks and shares, never a whole hard disk or share.
        if (HostPathKind(services, Drive) == pkFolder)
            AddFrame(Drive, ProjectIndex);
        break;
    default:
        break;
    }
}

void TDriveList::InitialiseFrames() {
    struct TCollected {
        QString Drive;
        int ProjectIndex;
    };
    // Refresh works in two passes over idle, non-image rows. First each row is removed without
    // force, so a row whose project index is not 1 only has its drive info cleared. Then each row
    // is created again with its old index, which also reinserts a recreated row in sort order.
    QList<TCollected> collected;
    // An image row is rebuilt by nobody: its volume is mounted for it alone.
    for (TDriveFrame* frame : FFrames)
        if (!frame->Executing() && !frame->JobRunning() && !IsImageRow(frame))
            collected.append({frame->Drive(), frame->GetProjectIndex()});
    for (const TCollected& c : collected)
        RemoveFrame(c.Drive, false);
    for (const TCollected& c : collected)
        InitialiseFrame(c.Drive, c.ProjectIndex);
    // Every row left is rebuilt already or runs a job, which keeps its row as it is.
    for (const TMountedVolume& volume : FHost.VolumeServices().MountedVolumes()) {
        // A removable volume that has no row yet, for example one mounted while a job blocked its
        // refresh, gets a row with project index 1.
        const QString drive = WithSeparator(volume.MountPoint);
        if (FindFrame(drive) == nullptr &&
            GetDriveType(FHost.VolumeServices(), volume.MountPoint) == dtRemovable)
            InitialiseFrame(drive, 1);
    }
}

TDriveFrame* TDriveList::FindFrame(const QString& Drive) const {
    // The given path is normalised here; RemoveFrame compares paths exactly, so its callers
    // normalise first.
    const QString drive = WithSeparator(Drive);
    for (TDriveFrame* frame : FFrames)
        if (frame->Drive() == drive)
            return frame;
    return nullptr;
}

void TDriveList::InitFrames(const QStringList& mountPoints) {
    // A mount point whose volume a row's own job remounted gets no new row: that row follows the
    // volume itself.
    for (const QString& mountPoint : mountPoints)
        if (!RemountedByOwnJob(mountPoint))
            InitialiseFrame(WithSeparator(mountPoint), 1);
}

void TDriveList::RemoveFrames(const QStringList& mountPoints) {
    for (const QString& mountPoint : mountPoints) {
        // While a row's job has the volume off its mount point, the unmount is the job's own
        // doing, so the row stays.
        const TDriveFrame* frame = FindFrame(mountPoint);
        if (frame == nullptr || !frame->OwnRemount())
            RemoveFrame(WithSeparator(mountPoint), true);
    }
}

// The row whose job mounts the volume again goes to the new mount point with it.
bool TDriveList::RemountedByOwnJob(const QString& mountPoint) const {
    // The mount point is resolved to its volume's source, and the result is true if any row's job
    // is remounting from that source. A mount point that cannot be located gives false.
    const std::optional<TPathLocation> location = FHost.VolumeServices().Locate(mountPoint);
    return location && std::any_of(FFrames.begin(), FFrames.end(), [&location](const TDriveFrame* frame) {
               return frame->OwnRemountOf(location->Volume.Source);
           });
}

void TDriveList::RemoveFrame(const QString& Drive, bool Force) {
    const auto it = std::find_if(FFrames.begin(), FFrames.end(),
                                 [&Drive](const TDriveFrame* frame) { return frame->Drive() == Drive; });
    if (it != FFrames.end()) {
        TDriveFrame* frame = *it;
        // A lost drive counts as failed here as well.
        const bool failed = frame->DriveState() == dsFailed || frame->DriveState() == dsLost;
        if (frame->JobRunning()) {
            // The job ends on its own and says how: a removal stops it, a refresh leaves it.
            if (Force)
                frame->StopCopy();
        } else if (!Force && frame->GetProjectIndex() != 1) {
            // A choice the operator made keeps the row in its place.
            frame->ClearDriveInfo(dsUnknown);
        } else if (!Force || !failed) {
            // A failed row keeps its log through a removal, until the operator closes it.
            FreeFrame(frame);
        }
    }
    // Progress is recomputed even when no row matched.
    UpdateProgress();
}

// The scan goes backwards from before-1 and returns the slot just after the nearest row that sorts
// before frame, or 0 if none does. For example, with rows A and C where only A sorts before B: i=1
// gives C (no), i=0 gives A (yes), so B goes to slot 1. The before limit lets ResequenceFrames
// look only at rows ahead of the one it places.
int TDriveList::InsertIndex(const TDriveFrame& frame, int before) const {
    for (int i = std::min(before, int(FFrames.size())) - 1; i >= 0; --i)
        if (FFrames[size_t(i)]->SortHere(frame, fSortByState))
            return i + 1;
    return 0;
}

TDriveFrame* TDriveList::CreateFrame(const QString& Drive, int ProjectIndex) {
    // An existing row only refreshes its project combo and is not created twice.
    TDriveFrame* frame = FindFrame(Drive);
    if (frame != nullptr) {
        frame->UpdateProjectCombo();
    } else {
        // FFrameCount never decreases, so object names stay unique even after rows are freed.
        ++FFrameCount;
        // A row is connectable only when a positive project index was asked for.
        frame = new TDriveFrame(*this, Drive, ProjectIndex > 0);
        frame->setObjectName(QStringLiteral("DriveFrame") + QString::number(FFrameCount));
        FFrames.insert(FFrames.begin() + InsertIndex(*frame, int(FFrames.size())), frame);
        emit FrameAdded(frame);
        emit FramesReordered();
        // A new row offers the open projects at once, so that an index of one can be chosen, and
        // its device log begins with its header before any job writes to it.
        frame->UpdateProjectCombo();
        // The header is written here only when filling the combo did not already select the
        // requested index.
        if (frame->GetProjectIndex() != ProjectIndex)
            frame->StartDeviceLog();
    }
    // A row that already has a project, or already shows the requested index, runs its automatic
    // commands; otherwise the requested index is selected.
    if (frame->Project() != nullptr || frame->GetProjectIndex() == ProjectIndex)
        frame->ExecuteAutoCommands();
    else
        frame->SetProjectIndex(ProjectIndex);
    return frame;
}

void TDriveList::AddFrame(const QString& Drive, int ProjectIndex) {
    CreateFrame(Drive, ProjectIndex);
    UpdateCaption();
    UpdateProgress();
}

void TDriveList::AddFrames(const QStringList& Drives, int ProjectIndex) {
    // Timed so that adding several folders logs its duration; a single folder is not logged.
    const TDateTime start = DateTimeFromQt(QDateTime::currentDateTime());
    for (const QString& drive : Drives)
        CreateFrame(drive, ProjectIndex);
    UpdateCaption();
    UpdateProgress();
    if (Drives.size() > 1)
        FHost.AddMainLog(QStringLiteral("Add ") + QString::number(Drives.size()) +
                         QStringLiteral(" Folders completed") + ElapsedText(start));
}

TDriveFrame* TDriveList::AddImage(const QString& fileName) {
    // The canonical path lets two names of the same file, such as through a symlink, match the
    // duplicate check below.
    const QString file = QFileInfo(fileName).canonicalFilePath();
    try {
        // Two loop devices on one file would be two file systems writing the same blocks.
        for (const auto& [frame, image] : FImages)
            if (image.File == file)
                throw EOSError(EBUSY,
                               QStringLiteral("%1 is attached already, as %2").arg(fileName, frame->Drive()));
        QString blankFileSystem;
        // The blank file system comes from the first open project without a critical error whose
        // BlankImageFileSystem is non-empty; if there is none, it stays empty.
        for (const std::shared_ptr<TVelmoProject>& project : FHost.OpenProjects())
            if (blankFileSystem.isEmpty() && !project->CriticalError)
                blankFileSystem = BlankImageFileSystem(*project);
        std::unique_ptr<IAttachedImage> image = FHost.AttachImage(fileName, blankFileSystem);
        FHost.AddMainLog(QStringLiteral("Image ") + fileName + QStringLiteral(" attached as ") +
                         image->Device() + QStringLiteral(" at ") + image->MountPoint());
        // The image's row always asks for project index 1.
        TDriveFrame* frame = CreateFrame(WithSeparator(image->MountPoint()), 1);
        FImages[frame] = TImageRow{file, std::move(image)};
        UpdateCaption();
        UpdateProgress();
        return frame;
    } catch (const EOSError& e) {
        // Any EOSError, whether the duplicate check or a failed attach, is logged and shown. No
        // row is recorded, and null is returned.
        const QString reason = QString::fromUtf8(e.what());
        FHost.AddMainLog(QStringLiteral("Add Image ") + fileName + QStringLiteral(" [FAILED] - ") + reason);
        FHost.ShowErrorMessage(reason);
        return nullptr;
    }
}

void TDriveList::ReleaseFrame(TDriveFrame* frame) {
    // The row may be inside one of its own calls: it goes once that returned.
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<TDriveFrame>(frame)] {
            if (guard)
                FreeFrame(guard.data());
            UpdateCaption();
            UpdateProgress();
        },
        Qt::QueuedConnection);
}

void TDriveList::FreeFrame(TDriveFrame* frame) {
    // A row not in the list, for example one already freed, is ignored.
    const auto it = std::find(FFrames.begin(), FFrames.end(), frame);
    if (it == FFrames.end())
        return;
    // Emitted while the row still exists, so views can drop their widget for it.
    emit FrameRemoving(frame);
    FFrames.erase(it);
    // Detached once its row is gone; an ejected image was detached already, which the image sees.
    const auto image = FImages.extract(frame);
    delete frame;
    UpdateCaption();
}

// ---- Order.

void TDriveList::SetSortByState(bool Value) {
    // Setting the same value does not reorder anything.
    if (Value == fSortByState)
        return;
    fSortByState = Value;
    ResequenceFrames();
}

void TDriveList::SortByStateActionClick(bool Value) {
    FHost.AddMainLog(Value ? QStringLiteral("Sort Drives By State selected")
                           : QStringLiteral("Sort Drives By Name selected"));
    SetSortByState(Value);
}

void TDriveList::ResequenceFrames() {
    bool moved = false;
    // This is an insertion sort: each row is moved just after the nearest earlier row that sorts
    // before it. Given [C,A,B] by name, A moves to slot 0, giving [A,C,B], and then B moves to
    // slot 1, giving [A,B,C]. FramesReordered is emitted once, and only if something moved.
    for (int i = 0; i < int(FFrames.size()); ++i) {
        const int target = InsertIndex(*FFrames[size_t(i)], i);
        if (target < i) {
            TDriveFrame* frame = FFrames[size_t(i)];
            FFrames.erase(FFrames.begin() + i);
            FFrames.insert(FFrames.begin() + target, frame);
            moved = true;
        }
    }
    if (moved)
        emit FramesReordered();
}

// ---- Bulk commands.

void TDriveList::AutoAllDrives(const TVelmoProject* AProject) {
    // Iterates over a copy, so the loop is not disturbed if a row's command changes FFrames.
    const std::vector<TDriveFrame*> frames = FFrames;
    for (TDriveFrame* frame : frames)
        if (AttachedTo(*frame, AProject))
            frame->ExecuteAutoCommands();
}

void TDriveList::UpdateProjectLists() {
    const TDateTime start = DateTimeFromQt(QDateTime::currentDateTime());
    for (TDriveFrame* frame : FFrames)
        frame->UpdateProjectCombo();
    // Only a refresh over more than one row is logged with its duration.
    if (FFrames.size() > 1)
        FHost.AddMainLog(QStringLiteral("Update Project List on ") + QString::number(FFrames.size()) +
                         QStringLiteral(" Devices completed") + ElapsedText(start));
}

void TDriveList::AttachAllDrives(const std::shared_ptr<TVelmoProject>& AProject) {
    // A missing project, or one with a critical error, attaches nothing.
    if (!AProject || AProject->CriticalError)
        return;
    const std::vector<TDriveFrame*> frames = FFrames;
    for (TDriveFrame* frame : frames)
        if (frame->Connectable())
            frame->SetProject(AProject);
    UpdateCaption();
}

void TDriveList::AttachAllDrives(const TVelmoProject* AProject) {
    // Only an open project can be attached: a pointer not found among the open projects gives
    // null, which the overload above ignores.
    AttachAllDrives(SharedProject(AProject));
}

std::shared_ptr<TVelmoProject> TDriveList::SharedProject(const TVelmoProject* project) const {
    for (const std::shared_ptr<TVelmoProject>& open : FHost.OpenProjects())
        if (open.get() == project)
            return open;
    return nullptr;
}

// The process id keeps a drag from another running program from naming one of these rows.
QByteArray TDriveList::RowDragData(const TDriveFrame& frame) {
    // The result looks like "4242:/media/usb/", the process id and the row's drive.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' + frame.Drive().toUtf8();
}

TDriveFrame* TDriveList::FrameFromDragData(const QMimeData& data) const {
    const QByteArray bytes = data.data(QLatin1String(RowDragMimeType));
    for (TDriveFrame* frame : FFrames)
        if (!bytes.isEmpty() && RowDragData(*frame) == bytes)
            return frame;
    return nullptr;
}

bool TDriveList::CanAcceptDroppedRow(const QMimeData& data, const TVelmoProject* project) const {
    const TDriveFrame* frame = FrameFromDragData(data);
    // The drop is accepted only from a row of this process, onto an open-state project without a
    // critical error, when that row can take a project.
    return frame != nullptr && project != nullptr && !project->CriticalError && frame->CanAcceptProject();
}

void TDriveList::AttachDroppedRow(const QMimeData& data, const TVelmoProject* project) {
    if (CanAcceptDroppedRow(data, project))
        FrameFromDragData(data)->SetProject(SharedProject(project));
}

void TDriveList::CopyAllDrives(const TVelmoProject* AProject) {
    QStringList entries;
    // The confirmation list is built only when the project initialises drives, and it names only
    // its copyable rows that already hold data, each as " drive [volume]" or " drive".
    if (AProject->FInitializeDrive > 0)
        for (const TDriveFrame* frame : FFrames)
            if (frame->Project() == AProject && frame->Copyable() && frame->DriveUsed() > 0)
                entries << u' ' + frame->Drive() +
                               (frame->DriveVolume().isEmpty()
                                    ? QString()
                                    : QStringLiteral(" [") + frame->DriveVolume() + u']');
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    int answer = -1;
    // The shared question is asked only for two or more such rows. Yes (6) or No (7) is passed to
    // every row; any other answer stops the command. With one row or none, answer stays -1 and
    // each row asks for itself.
    if (entries.size() > 1) {
        QStringList lines;
        for (QString entry : entries)
            lines << u' ' + entry.replace(u' ', QStringLiteral("  ")) + u' ';
        QString count = GetMesg(1647);
        // Both placeholder forms are replaced, so the count fits either form the message text
        // uses.
        count.replace(QStringLiteral("%0:s"), QString::number(entries.size()));
        count.replace(QStringLiteral("%s"), QString::number(entries.size()));
        const QString argument = count + QStringLiteral(" -\x1F\n\r\n") + lines.join(u'\n');
        const QString question =
            GetMesg(AProject->FInitializeDrive == 1 ? 2010 : 2011) + QStringLiteral("\n\n") + GetMesg(2012);
        answer = FHost.AskYesNoCancel(QString(question).replace(QStringLiteral("%s"), argument));
        if (answer != 6 && answer != 7)
            return;
    }
    const std::vector<TDriveFrame*> frames = FFrames;
    // Every copyable row of the project starts, including those not listed, all with the same
    // answer.
    for (TDriveFrame* frame : frames)
        if (frame->Project() == AProject && frame->Copyable())
            frame->StartCopy(answer);
}

void TDriveList::CancelAllDrives(const TVelmoProject* AProject) {
    // Every row holding the project is asked to stop, whether or not it is running a job.
    for (TDriveFrame* frame : FFrames)
        if (frame->Project() == AProject)
            frame->StopCopy();
}

void TDriveList::DisconnectFromProject(const TVelmoProject* AProject) {
    const std::vector<TDriveFrame*> frames = FFrames;
    for (TDriveFrame* frame : frames)
        if (frame->Project() == AProject)
            frame->SetProject(nullptr);
    UpdateCaption();
}

void TDriveList::DetachAllDrives() {
    const std::vector<TDriveFrame*> frames = FFrames;
    for (TDriveFrame* frame : frames)
        frame->SetProject(nullptr);
    UpdateCaption();
}

void TDriveList::CloseAllDrives() {
    const std::vector<TDriveFrame*> frames = FFrames;
    // Closing works over a copy, last row first.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        (*it)->CloseDrive();
    UpdateCaption();
}

void TDriveList::EjectAllDrives() {
    const std::vector<TDriveFrame*> frames = FFrames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        (*it)->EjectDrive();
    UpdateCaption();
}

void TDriveList::UpdateAllDriveTypes() {
    for (TDriveFrame* frame : FFrames)
        frame->UpdateDriveType();
}

void TDriveList::UpdateAllDriveStates() {
    for (TDriveFrame* frame : FFrames)
        frame->UpdateDriveState();
}

void TDriveList::RefreshActionClick() {
    FHost.AddMainLog(QStringLiteral("Refresh selected"));
    InitialiseFrames();
}

void TDriveList::DetachAllActionClick() {
    FHost.AddMainLog(QStringLiteral("Detach All Drives selected"));
    DetachAllDrives();
}

void TDriveList::CloseAllActionClick() {
    FHost.AddMainLog(QStringLiteral("Close All Drives selected"));
    CloseAllDrives();
}

void TDriveList::EjectAllActionClick() {
    FHost.AddMainLog(QStringLiteral("Eject All Drives selected"));
    EjectAllDrives();
}

// ---- Jobs.

bool TDriveList::AnyJobRunning() const {
    for (const TDriveFrame* frame : FFrames)
        if (frame->JobRunning())
            return true;
    // Workers no longer tied to a row still count until they are destroyed, which nulls their
    // QPointer.
    return std::any_of(FDetachedWorkers.begin(), FDetachedWorkers.end(),
                       [](const QPointer<TDriveCopyThread>& worker) { return !worker.isNull(); });
}

void TDriveList::ShutDownAllThreads() {
    for (TDriveFrame* frame : FFrames)
        frame->ShutDownThread();
}

void TDriveList::KeepDetachedWorker(TDriveCopyThread* worker) {
    // Entries of destroyed workers are pruned before each addition, so the list does not grow with
    // dead entries.
    FDetachedWorkers.removeAll(nullptr);
    FDetachedWorkers.append(worker);
}

// ---- Disabled rows.

QString TDriveList::GetDisabledDrives() const {
    QStringList drives;
    for (const TDriveFrame* frame : FFrames)
        if (frame->ConnectState() == csDisabled)
            drives << frame->Drive();
    return JoinDisabledDrives(drives);
}

void TDriveList::SetDisabledDrives(const QString& text) {
    const QStringList drives = SplitDisabledDrives(text);
    // Only the listed rows are disabled; rows not listed keep their state.
    for (TDriveFrame* frame : FFrames)
        if (drives.contains(frame->Drive()))
            frame->SetConnectState(csDisabled);
}

// ---- Queries.

bool TDriveList::AnyFramesConnectable() const {
    // Counts only rows without a project that can take one.
    return std::any_of(FFrames.begin(), FFrames.end(),
                       [](const TDriveFrame* f) { return f->Project() == nullptr && f->Connectable(); });
}

bool TDriveList::AnyFramesDetachable(const TVelmoProject* P) const {
    return std::any_of(FFrames.begin(), FFrames.end(), [P](const TDriveFrame* f) {
        // A null P means any attached row. A row whose copy job is running cannot be detached.
        return f->Project() != nullptr && AttachedTo(*f, P) && !f->CopyJobRunning();
    });
}

bool TDriveList::AnyFramesConnected(const TVelmoProject* P) const {
    // A null P never matches, since a project is required.
    return std::any_of(FFrames.begin(), FFrames.end(),
                       [P](const TDriveFrame* f) { return f->Project() != nullptr && f->Project() == P; });
}

bool TDriveList::AnyFramesCopyable(const TVelmoProject* P) const {
    return std::any_of(FFrames.begin(), FFrames.end(),
                       [P](const TDriveFrame* f) { return f->Project() == P && f->Copyable(); });
}

bool TDriveList::AnyFramesCopying(const TVelmoProject* P) const {
    return std::any_of(FFrames.begin(), FFrames.end(),
                       [P](const TDriveFrame* f) { return AttachedTo(*f, P) && f->CopyJobRunning(); });
}

bool TDriveList::AnyFramesExecuting(const TVelmoProject* P) const {
    return std::any_of(FFrames.begin(), FFrames.end(),
                       [P](const TDriveFrame* f) { return AttachedTo(*f, P) && f->Executing(); });
}

bool TDriveList::Visible(const TDriveFrame& frame) const {
    // Rows marked hidden are left out of every count and of the summary.
    return !frame.Hidden();
}

int TDriveList::FolderDriveCount() const {
    return int(std::count_if(FFrames.begin(), FFrames.end(),
                             [this](const TDriveFrame* f) { return Visible(*f) && f->DriveIsFolder(); }));
}

int TDriveList::DiskDriveCount() const {
    return int(std::count_if(FFrames.begin(), FFrames.end(),
                             [this](const TDriveFrame* f) { return Visible(*f) && f->DriveIsDisk(); }));
}

int TDriveList::CloseableDriveCount() const {
    return int(std::count_if(FFrames.begin(), FFrames.end(),
                             [this](const TDriveFrame* f) { return Visible(*f) && f->DriveIsCloseable(); }));
}

int TDriveList::EjectableDriveCount() const {
    return int(std::count_if(FFrames.begin(), FFrames.end(),
                             [this](const TDriveFrame* f) { return Visible(*f) && f->DriveIsEjectable(); }));
}

// ---- Caption, summary and progress.

void TDriveList::UpdateCaption() {
    const int disks = DiskDriveCount();
    const int folders = FolderDriveCount();
    // The caption text is looked up by the list's object name, or by a default name if none is
    // set. With no visible rows the label without counts is used; otherwise disk and folder counts
    // fill the counted label.
    const QString name = objectName().isEmpty() ? QStringLiteral("DriveListFrame1") : objectName();
    if (disks + folders == 0)
        FCaption = GetObjectText(name + QStringLiteral(".ListLabel"));
    else
        FCaption = QelFormat(GetObjectText(name + QStringLiteral(".ListLabelCount")),
                             {QString::number(disks), QString::number(folders)});
    FSummary = DriveStateSummary(true);
    // The enable flags are cached here for the caption's listeners before CaptionChanged is
    // emitted.
    FDetachAllEnabled = AnyFramesDetachable(nullptr);
    FCloseAllEnabled = CloseableDriveCount() > 0;
    FEjectAllEnabled = EjectableDriveCount() > 0;
    emit CaptionChanged();
}

QString TDriveList::DriveStateSummary(bool AsHtml) const {
    // Counts visible rows per state. Each state takes its label from the last visible row in it,
    // with its first "..." removed, so two rows labelled "Copying..." give "2 Copying". Items
    // follow the state enum's order, and failed or removed states are shown in bold dark red when
    // HTML is asked for.
    int counts[dsShuttingDown + 1] = {};
    QString labels[dsShuttingDown + 1];
    for (const TDriveFrame* frame : FFrames)
        if (Visible(*frame)) {
            counts[frame->DriveState()] += 1;
            labels[frame->DriveState()] = frame->StateLabel();
        }
    QStringList items;
    for (int s = dsUnknown; s <= dsShuttingDown; ++s) {
        if (counts[s] == 0)
            continue;
        QString label = labels[s];
        const qsizetype dots = label.indexOf(QLatin1String("..."));
        if (dots >= 0)
            label.remove(dots, 3);
        QString item = QString::number(counts[s]) + u' ' + label;
        if (AsHtml && FailedOrRemovedStates.Contains(TDriveState(s)))
            item = QStringLiteral("<font color=\"#a00000\"><b>") + item + QStringLiteral("</b></font>");
        items << item;
    }
    return items.join(QStringLiteral(", "));
}

void TDriveList::UpdateProgress() {
    // Sums the progress of rows that have a total. With rows at 50/200 and 150/200, the bar shows
    // 200*100/400 = 50 percent. When no row has a total, the bar is hidden.
    FProgressCount = 0;
    FProgressTotal = 0;
    for (const TDriveFrame* frame : FFrames)
        if (frame->ProgressTotal() > 0) {
            FProgressCount += frame->ProgressCount();
            FProgressTotal += frame->ProgressTotal();
        }
    if (FProgressTotal > 0)
        FHost.ShowOverallProgress(true, int(FProgressCount * 100 / FProgressTotal));
    else
        FHost.ShowOverallProgress(false, 0);
}

// ---- Operating mode.

void TDriveList::OperatingModeChanged(int mode) {
    // Mode 0 clears the fast-copy reference; any other mode runs every row's automatic commands.
    if (mode == 0)
        FFastCopyReference = 0;
    else
        AutoAllDrives(nullptr);
}

// ---- From the rows.

void TDriveList::FrameStateShown(TDriveFrame&) {
    // A row showing a new state changes the counts, the summary and the progress behind the
    // caption.
    UpdateCaption();
    UpdateProgress();
}

void TDriveList::FrameGroupChanged() {
    // A row's sort group changed, so the list is put back in order.
    ResequenceFrames();
}
