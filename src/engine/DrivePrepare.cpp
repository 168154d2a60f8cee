/*
 * Prepares a destination before copying. It checks that the destination may be changed at all: not
 * overlapping a source, and not the root or a home folder when it is to be emptied or formatted.
 * It formats under a machine-wide slot limit by unmounting, running a format process and
 * remounting. It also checks the resulting format against the project, tests writing and reading
 * back, empties the destination and counts its folders. Files are reached through FDest. FDest is
 * dropped while the volume is unmounted and rebuilt on DrivePath afterwards, and DrivePath may
 * have moved. The FStartVolume recorded at the start is what the volume must still match when the
 * format begins. Refuse logs, marks the job refused and cancels it.
 */
#include "DriveThread.h"

#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QScopeGuard>
#include <QThread>

#include "ConcurrentLimiter.h"
#include "DestinationGuards.h"
#include "DriveUtils.h"
#include "FormatRequest.h"
#include "OSError.h"
#include "QelStrings.h"
#include "VelmoCopyDataMod.h"

namespace {

const QString TestFileName = QStringLiteral("$$test$$.tmp");
constexpr int SlotPollMilliseconds = 500;
constexpr int ExitPollMilliseconds = 50;
// Must agree with the "15 seconds" that ExecAndWait writes into its log line.
constexpr int KillGraceMilliseconds = 15000;

// Gives the root-relative path with '/' used in log lines; entries at the top keep their bare
// name.
QString Joined(const QString& relative, const QString& name) {
    return relative.isEmpty() ? name : relative + u'/' + name;
}

// The read/write test's text, cut to what the free space takes; a cut line still ends its line.
QByteArray TestText(qint64 free) {
    // 100 lines numbered 2 to 101, each ending in CRLF.
    QByteArray text;
    for (int n = 2; n <= 101; ++n)
        text += "Velmo Copy Test - temporary file - line " + QByteArray::number(n) + "\r\n";
    // Two bytes of free space are kept aside. For example, with free = 10 the text is cut to 8
    // bytes and "\r\n" is added, giving 10. A free of 2 or less gives an empty text.
    if (free - 2 < text.size()) {
        text.truncate(qMax<qint64>(0, free - 2));
        if (text.endsWith('\r'))
            text.chop(1);
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
    }
    return text;
}

QString WithoutSeparator(const QString& path) {
    // Drops a trailing separator ("/media/x/" becomes "/media/x"); an empty cleaned result keeps
    // the input.
    QString result = QDir::cleanPath(path);
    return result.isEmpty() ? path : result;
}

} // namespace

bool TDriveCopyThread::DestinationMayBeChanged() {
    // A manifest plan's only step is its verify, and it has no sources.
    if (!FProject || ManifestPlan())
        return true;
    // An overlap is refused with dsDirOverlap rather than dsFailed, so Refuse sets no EPERM.
    const QString source = OverlappingSource(*FProject, DrivePath);
    if (!source.isEmpty()) {
        Refuse(QStringLiteral("Drive ") + DrivePath +
                   QStringLiteral(" refused: it holds or lies inside the source folder ") + source,
               dsDirOverlap);
        return false;
    }
    const bool formats = FDriveStates.Contains(dsFormatting);
    if (!formats && !FDriveStates.Contains(dsEmptying) && !FDriveStates.Contains(dsDeletingDirs))
        return true;
    const QString reason = ProtectedFolderReason(DrivePath, HomeFolders());
    if (!reason.isEmpty()) {
        Refuse((formats ? QStringLiteral("Format drive ") : QStringLiteral("Empty drive ")) + DrivePath +
                   QStringLiteral(" [FAILED] Refused: ") + reason,
               dsFailed);
        return false;
    }
    // FormatRefusal compares the volume against this identity just before formatting. When no
    // identity is found, it stays empty and the format is refused then.
    if (formats)
        FStartVolume = VolumeIdentity();
    return true;
}

// Only dsFailed sets EPERM; FRefused makes DestinationConfirmed fail for the rest of the job.
void TDriveCopyThread::Refuse(const QString& text, TDriveState state) {
    LogMain(text, -1);
    if (state == dsFailed)
        FErrorCode = EPERM;
    SetState(state);
    FRefused = true;
    Cancel();
}

std::optional<TDriveCopyThread::TVolumeIdentity> TDriveCopyThread::VolumeIdentity() {
    if (!FVolumes)
        return std::nullopt;
    const std::optional<TPathLocation> location = FVolumes->Locate(DrivePath);
    if (!location)
        return std::nullopt;
    // The identity is compared whole: device, source, UUID (left empty when no volume information
    // is found) and USB serial.
    TVolumeIdentity identity{location->Volume.Device, location->Volume.Source, {}, {}};
    if (const std::optional<TVolumeInformation> information = FVolumes->VolumeInformation(DrivePath))
        identity.Uuid = information->Uuid;
    identity.Serial = FVolumes->USBDetails(DrivePath).Serial;
    return identity;
}

void TDriveCopyThread::FormatDrive() {
    SetState(dsFormatting);
    // The count at the start lets the end of the format set the progress to start plus weight,
    // whatever happened during it.
    FFormatStartCount = ProgressCount;
    const TFormatRequestResult asked = FormatRequestFor(*FProject);
    if (!asked.Request) {
        Refuse(QStringLiteral("Format drive ") + DrivePath + QStringLiteral(" [FAILED] Refused: ") +
                   asked.Refusal,
               dsFailed);
        return;
    }
    // Cancelled while waiting: no slot was taken, so none is given back.
    if (!WaitForFormatSlot())
        return;
    {
        // The slot is given back on every way out of this block, including a Refuse inside
        // RunFormat.
        const auto release = qScopeGuard([] { FormatLimiter().FinishAction(); });
        if (!Terminated()) {
            // Set again because WaitForFormatSlot may have left the state at dsWaiting.
            SetState(dsFormatting);
            RunFormat(*asked.Request);
        }
    }
    if (!Terminated()) {
        ProgressCount = FFormatStartCount + FormatProgressWeight();
        ReportProgress();
    }
}

// Polls every 500 ms and returns false only once the job is terminated, when no slot was taken.
bool TDriveCopyThread::WaitForFormatSlot() {
    while (!Terminated()) {
        if (FormatLimiter().OKToStartAction())
            return true;
        SetState(dsWaiting);
        QThread::msleep(SlotPollMilliseconds);
    }
    return false;
}

void TDriveCopyThread::RunFormat(const TFormatRequest& request) {
    // Checked after the slot is taken and just before the unmount, so the identity is compared as
    // late as possible.
    const QString refusal = FormatRefusal();
    if (!refusal.isEmpty()) {
        Refuse(QStringLiteral("Format drive ") + DrivePath + QStringLiteral(" [FAILED] Refused: ") + refusal,
               dsFailed);
        return;
    }
    const QString device = FStartVolume->Source;
    // A failed unmount is logged, but FFormatted stays false and nothing is refused here.
    if (const int error = UnmountOwnVolume(device)) {
        LogMain(QStringLiteral("Unmount ") + WithoutSeparator(DrivePath), error);
        return;
    }
    // Set before the format process runs, so DestinationConfirmed checks the mount whatever the
    // outcome of that process.
    FFormatted = true;
    const std::unique_ptr<IFormatProcess> process = FFormatRunner->Formatter(device, request);
    ExecAndWait(*process);
    // Anything but the formatted volume at the destination path would take the job onto a plain
    // folder of another volume.
    if (!RemountOwnVolume(device)) {
        Refuse(QStringLiteral("Drive ") + DrivePath +
                   QStringLiteral(" [FAILED] The formatted volume could not be mounted again"),
               dsFailed);
        return;
    }
    // The device number of the remounted volume, which DestinationConfirmed later requires at
    // DrivePath.
    if (const std::optional<TPathLocation> location = FVolumes->Locate(DrivePath))
        FFormattedDevice = location->Volume.Device;
}

int TDriveCopyThread::UnmountOwnVolume(const QString& device) {
    // The row is told before the unmount, and told again with false when the unmount fails or in
    // RemountOwnVolume.
    SyncRow([](IDriveRow& row) { row.SetOwnRemount(true); });
    // An open folder of the volume would keep it busy.
    FTargetFolder.Close();
    // FDest holds an open root descriptor, which would also keep the volume busy. It is rebuilt on
    // the same path only when the unmount fails.
    FDest.reset();
    const int error = FFormatRunner->Unmount(device, WithoutSeparator(DrivePath));
    if (error != 0) {
        FDest = std::make_unique<TDestinationDir>(DrivePath);
        SyncRow([](IDriveRow& row) { row.SetOwnRemount(false); });
    }
    return error;
}

bool TDriveCopyThread::RemountOwnVolume(const QString& device) {
    const QString before = WithoutSeparator(DrivePath);
    const TMountResult mounted = FFormatRunner->Mount(device, before);
    if (mounted.Error != 0)
        LogMain(QStringLiteral("Mount ") + device, mounted.Error);
    bool back = false;
    if (mounted.Error == 0) {
        const std::optional<TPathLocation> location = FVolumes->Locate(mounted.MountPoint);
        // Counts as back only when the mount point is a mount point of the same source device.
        back = location && location->IsMountPoint && location->Volume.Source == device;
    }
    // When the mount lands elsewhere, DrivePath takes the new point with '/'. DriveRoot changes
    // only when it named the same folder, and it keeps its own trailing-slash form: DriveRoot
    // "/media/a" with the new point "/media/b/" becomes "/media/b".
    if (back && WithoutSeparator(mounted.MountPoint) != before) {
        const QString moved = WithoutSeparator(mounted.MountPoint) + u'/';
        LogMain(QStringLiteral("Drive ") + DrivePath + QStringLiteral(" is mounted again at ") + moved, -1);
        if (WithoutSeparator(DriveRoot) == before)
            DriveRoot = DriveRoot.endsWith(u'/') ? moved : WithoutSeparator(moved);
        DrivePath = moved;
        SyncRow([moved](IDriveRow& row) { row.DestinationMoved(moved); });
    }
    SyncRow([](IDriveRow& row) { row.SetOwnRemount(false); });
    // Rebuilt even when the volume is not back, on whatever DrivePath now holds.
    FDest = std::make_unique<TDestinationDir>(DrivePath);
    return back;
}

// The checks run in order: services present, start identity known, formattable, still located,
// identity unchanged, and not mounted at a second place. The first that fails gives the reason.
QString TDriveCopyThread::FormatRefusal() {
    if (!FVolumes || !FFormatRunner)
        return QStringLiteral("this host offers no format service");
    if (!FStartVolume)
        return QStringLiteral("its volume could not be identified when the job started");
    if (!IsFormattable(*FVolumes, DrivePath))
        return QStringLiteral("it is not a whole removable volume apart from the system");
    const std::optional<TPathLocation> location = FVolumes->Locate(DrivePath);
    if (!location)
        return QStringLiteral("it is gone");
    const std::optional<TVolumeIdentity> now = VolumeIdentity();
    if (!now || !(*now == *FStartVolume))
        return QStringLiteral("its volume is not the one the job started with");
    const QString mountPoint = WithoutSeparator(location->Volume.MountPoint);
    // Any other mount of the same device or source at a different mount point refuses the format.
    for (const TMountedVolume& other : FVolumes->MountedVolumes())
        if ((other.Device == location->Volume.Device || other.Source == location->Volume.Source) &&
            WithoutSeparator(other.MountPoint) != mountPoint)
            return QStringLiteral("its volume is also mounted at ") + other.MountPoint;
    return {};
}

bool TDriveCopyThread::DestinationConfirmed() {
    // A job that did not format passes unless it was refused. A formatted one passes only while
    // DrivePath is a mount point of the device recorded after the remount.
    if (!FFormatted || FRefused)
        return !FRefused;
    const std::optional<TPathLocation> location = FVolumes->Locate(DrivePath);
    if (location && location->IsMountPoint && location->Volume.Device == FFormattedDevice)
        return true;
    Refuse(QStringLiteral("Drive ") + DrivePath +
               QStringLiteral(" [FAILED] The formatted volume is no longer mounted there"),
           dsFailed);
    return false;
}

bool TDriveCopyThread::ExecAndWait(IFormatProcess& process) {
    const QString command = QStringLiteral("Exec '") + process.Program() + QStringLiteral("' '") +
                            process.Arguments().join(u' ') + u'\'';
    if (const int error = process.Start()) {
        LogMain(command, error);
        return false;
    }
    bool ended = false;
    // The condition does the waiting, in steps of 50 ms, until the process ends or the job is
    // cancelled.
    while (!(ended = process.WaitForEnd(ExitPollMilliseconds)) && !Terminated()) {
    }
    if (!ended)
        LogMain(command + QStringLiteral(" [FAILED] - still running when the job was cancelled"), -1);
    // After a cancel, the process gets up to the grace time to end before it is killed.
    if (!WaitForExit(process, KillGraceMilliseconds)) {
        LogMain(command + QStringLiteral(" Terminated after 15 seconds"), -1);
        return false;
    }
    if (const int code = process.ExitCode()) {
        LogMain(command + QStringLiteral(" [FAILED] Return Code ") + QString::number(code), -1);
        return false;
    }
    return true;
}

bool TDriveCopyThread::WaitForExit(IFormatProcess& process, int milliseconds) {
    // Each check uses WaitForEnd(0) with a 500 ms sleep between checks, and waited counts the
    // sleeps. With 15000, the kill comes at the 31st check.
    for (int waited = 0; !process.WaitForEnd(0); waited += SlotPollMilliseconds) {
        if (waited >= milliseconds) {
            process.Kill();
            return false;
        }
        QThread::msleep(SlotPollMilliseconds);
    }
    return true;
}

qint64 TDriveCopyThread::FormatProgressWeight() const {
    // 40 unless FInitializeDrive is 4. Then the weight is the volume size divided by 10240000:
    // 32,000,000,000 bytes gives 3125, and a size left at 0 without FVolumes gives 0.
    if (!FProject || FProject->FInitializeDrive != 4)
        return 40;
    qint64 size = 0;
    qint64 used = 0;
    if (FVolumes)
        GetDiskSpace(*FVolumes, DrivePath, size, used);
    return size / 10240000;
}

void TDriveCopyThread::CheckFormat() {
    const QString root = DriveRoot.isEmpty() ? DrivePath : DriveRoot;
    FActualFileSystem.clear();
    // Without FVolumes, the cluster size falls back to FClusterSize and the file system stays
    // empty.
    FActualClusterSize = FClusterSize;
    if (FVolumes) {
        if (const std::optional<TVolumeInformation> information = FVolumes->VolumeInformation(root))
            FActualFileSystem = information->FileSystem;
        FActualClusterSize = quint32(GetClusterSize(*FVolumes, root));
    }
    if (!FProject)
        return;
    // Mismatches are only logged as [FAILED]; no error is set.
    if (!FProject->FFileSystem.isEmpty() && FProject->FFileSystem != FActualFileSystem)
        LogMain(QStringLiteral("Format [FAILED] Filesystem is ") + FActualFileSystem +
                    QStringLiteral(" but ") + FProject->FFileSystem + QStringLiteral(" was requested"),
                -1);
    const int requested = FProject->TargetAllocationSize();
    if (requested > 0 && quint32(requested) != FActualClusterSize)
        LogMain(QStringLiteral("Format [FAILED] Allocation Size is ") + SizeText(FActualClusterSize) +
                    QStringLiteral(" but ") + SizeText(requested) + QStringLiteral(" was requested"),
                -1);
}

void TDriveCopyThread::TestDrive() {
    SetState(dsTesting);
    LogMain(QStringLiteral("Test drive ") + DrivePath, -1);
    TFd root;
    if (const int error = FDest->OpenFolder({}, root)) {
        SetError(error);
        return;
    }
    struct stat info {};
    // A leftover test file is deleted first; if it is still there, the test stops with
    // errAlreadyExists.
    if (FDest->StatEntry(root.Get(), TestFileName, info) == 0) {
        FDest->DeleteFile(root.Get(), TestFileName);
        if (FDest->StatEntry(root.Get(), TestFileName, info) == 0) {
            SetError(errAlreadyExists);
            return;
        }
    }
    if (Terminated())
        return;
    // Without FVolumes, free space counts as unlimited and the whole text is written.
    const qint64 free = FVolumes ? GetDiskFree(*FVolumes, DrivePath) : std::numeric_limits<qint64>::max();
    const QByteArray text = TestText(free);
    if (Terminated())
        return;
    TFd file;
    int error = FDest->CreateFile(root.Get(), TestFileName, file);
    if (error == 0)
        error = WriteAll(file.Get(), text);
    // Closed before the stat and the read-back.
    file = TFd();
    // A failed create or write records an error but goes on to the stat; EROFS maps to
    // errWriteProtect.
    if (error != 0)
        SetError(error == EROFS ? errWriteProtect : errCannotMake);
    // With no file there is nothing to read or delete, so the test stops.
    if (FDest->StatEntry(root.Get(), TestFileName, info) != 0) {
        SetError(errCannotMake);
        return;
    }
    QByteArray back;
    if (FDest->OpenFileForRead(root.Get(), TestFileName, file) != 0) {
        SetError(errInvalidData);
    } else {
        // Read from the medium, not from the pages just written.
        ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_DONTNEED);
        if (ReadAll(file.Get(), back) != 0 || back != text)
            SetError(errInvalidData);
    }
    file = TFd();
    // Deleted even after a failed compare; a file that survives the delete sets errAccessDenied.
    FDest->DeleteFile(root.Get(), TestFileName);
    if (FDest->StatEntry(root.Get(), TestFileName, info) == 0)
        SetError(errAccessDenied);
    if (!Terminated())
        AdvanceProgress(25);
}

void TDriveCopyThread::EmptyDrive() {
    SetState(dsEmptying);
    LogMain(QStringLiteral("Empty drive ") + DrivePath, -1);
    // keep is true only when neither formatting nor emptying is planned, that is, when only
    // folders are deleted. Top-level files then stay unless they are player data to remove.
    // Folders are always removed, and files inside them are removed as well.
    const bool keep = !FDriveStates.Contains(dsFormatting) && !FDriveStates.Contains(dsEmptying);
    TFd root;
    if (const int error = FDest->OpenFolder({}, root)) {
        SetError(error);
        return;
    }
    EmptyFolder(root.Get(), QString(), keep);
    if (!Terminated())
        AdvanceProgress(5);
}

// Links are removed, never followed; a volume mounted inside is never entered, and its mount
// point cannot be removed, which fails the job.
void TDriveCopyThread::EmptyFolder(int folderFd, const QString& relative, bool keep) {
    std::vector<TDestEntry> entries;
    FDest->List(folderFd, entries);
    for (const TDestEntry& entry : entries) {
        if (!Attached() || Terminated())
            break;
        // Skipped only at the top.
        if (relative.isEmpty() && entry.Name == u"System Volume Information")
            continue;
        const QString path = Joined(relative, entry.Name);
        if (entry.IsDir || entry.IsForeign) {
            if (entry.IsDir) {
                TFd sub;
                if (FDest->OpenChildFolder(folderFd, entry.Name, sub) == 0) {
                    struct stat info {};
                    // A folder without write permission could not give up its entries.
                    if (::fstat(sub.Get(), &info) == 0 && (info.st_mode & S_IWUSR) == 0)
                        ::fchmod(sub.Get(), info.st_mode | S_IWUSR);
                    // keep is false below the top, so every file of a subfolder is deleted.
                    EmptyFolder(sub.Get(), path, false);
                }
                if (Terminated())
                    break;
            }
            // Junk names do not count as contents in this check.
            if (!FolderIsEmpty(folderFd, entry.Name))
                SetError(errDirNotEmpty);
            else if (::unlinkat(folderFd, entry.Name.toUtf8().constData(), AT_REMOVEDIR) != 0)
                SetError(errCurrentDirectory);
            if (Terminated())
                break;
            LogDevice(QStringLiteral("Directory \"") + path + QStringLiteral("\" removed."), 0, false);
            continue;
        }
        // Player data files go even from a kept top folder.
        if ((IsPlayerDataFileToRemove(entry, relative) || !keep) &&
            FDest->DeleteFile(folderFd, entry.Name) != 0)
            SetError(errAccessDenied);
    }
    if (!Terminated())
        AdvanceProgress(5);
}

bool TDriveCopyThread::FolderIsEmpty(int folderFd, const QString& name) {
    // O_NOFOLLOW: a link at the name is not looked through. A folder that cannot be opened or
    // listed counts as not empty.
    TFd folder(
        ::openat(folderFd, name.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<TDestEntry> entries;
    if (!folder.Valid() || FDest->List(folder.Get(), entries) != 0)
        return false;
    for (const TDestEntry& entry : entries)
        if (!IsJunkFileName(entry.Name))
            return false;
    return true;
}

int TDriveCopyThread::CountDriveDirs() {
    TFd root;
    // Returns 0 when there is no path or no FDest, or when the root cannot be opened.
    if (DrivePath.isEmpty() || !FDest || FDest->OpenFolder({}, root) != 0)
        return 0;
    return CountDirs(root.Get(), true);
}

int TDriveCopyThread::CountDirs(int folderFd, bool top) const {
    std::vector<TDestEntry> entries;
    FDest->List(folderFd, entries);
    int count = 0;
    for (const TDestEntry& entry : entries) {
        // Folders of both kinds are counted, but only own-device ones are entered. For example, a
        // root holding A (which holds B) and a foreign mount M gives 3.
        if ((top && entry.Name == u"System Volume Information") || !(entry.IsDir || entry.IsForeign))
            continue;
        count += 1;
        TFd sub;
        if (entry.IsDir && FDest->OpenChildFolder(folderFd, entry.Name, sub) == 0)
            count += CountDirs(sub.Get(), false);
    }
    return count;
}
