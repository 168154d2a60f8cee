/*
 * Holds the end of a drive job: the final scan, classifying the destination, and the verify pass.
 * VerifyDrive scans the destination, counting files and folders, removing player data files and
 * remembering each file's size and time. It then checks the drive against the project's limits or
 * runs VerifyPass. VerifyPass flushes the destination, makes later reads come from the medium, and
 * walks the plan entries in order. For each entry it checks the folder, then the file's existence,
 * size, time and content. Content is hashed by HashMedium against source hashes, with sources
 * hashed ahead and destination files asked of the medium ahead. CheckExtraContent then judges what
 * the plan does not name, and an optional manifest records the whole-file hashes read back.
 */
#include "DriveThread.h"

#include <cerrno>
#include <cmath>
#include <future>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QStringBuilder>

#include "DestinationGuards.h"
#include "DriveUtils.h"
#include "FileHash.h"
#include "LongPaths.h"
#include "Manifest.h"
#include "Mp3Utils.h"
#include "OSError.h"
#include "QelApplication.h"
#include "QelStrings.h"
#include "ReadBackAhead.h"
#include "SourceHashAhead.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Bytes from which the source and the destination of a file are hashed at the same time.
constexpr qint64 ParallelHashBytes = 1024 * 1024;

// How far the sources of a verify pass are hashed ahead of it, and how far its destination
// files are asked of the medium ahead of it.
constexpr qint64 HashAheadBytes = 32 * 1024 * 1024;
constexpr qint64 ReadAheadBytes = 32 * 1024 * 1024;

// Matched against entry names case-insensitively in IsPlayerDataFileToRemove.
const QStringList PlayerDataFiles = {"music.lib", "music.sec", "settings.dat", "temp.dat", "time.dat"};

// Bytes the content check reads: everything for the whole-file method (-1), else a head.
qint64 HashLimit(int verifyFileHash) {
    // Setting 0 reads nothing, 1 a 4096-byte head, and 2 a 524288-byte head; any other value gives
    // -1, the whole file.
    switch (verifyFileHash) {
    case 0:
        return 0;
    case 1:
        return 4096;
    case 2:
        return 524288;
    default:
        return -1;
    }
}

// Only such a file's stripped copy knows the hash its destination must have.
bool MayStripTitleTags(const TVelmoProject& project, const TSourceRec& item) {
    // The suffix is compared lower-cased, so "Song.MP3" qualifies when the project strips title
    // tags.
    return project.FStripTitleTags && QFileInfo(item.SourcePath).suffix().toLower() == u"mp3";
}

// Trailing slashes are cut down to the first character: "/media/x//" gives "/media/x", and "/"
// stays "/".
QString WithoutSeparator(const QString& path) {
    QString result = path;
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

// The planned folder of an entry: the text before its last backslash.
QString PlannedFolder(const QString& planned) {
    // "a\\b\\f.mp3" gives "a\\b", a folder entry "a\\b\\" also gives "a\\b", and a name without a
    // backslash gives empty.
    const qsizetype last = planned.lastIndexOf(u'\\');
    return last < 0 ? QString() : planned.left(last);
}

QString LocalTimeText(const QDateTime& time) {
    const QLocale locale;
    return locale.toString(time.date(), QLocale::ShortFormat) + u' ' +
           time.time().toString(QStringLiteral("HH:mm:ss"));
}

// Compared is the hash of the bytes checked against the source, Whole the whole-file hash kept for
// the manifest; each stays empty when it was not computed.
struct TMediumHashes {
    QString Compared;
    QString Whole;
};

// Hashes the first count bytes (all when negative, none when 0) of an open file, read from the
// medium, and with a whole method of 0 or more the whole file in that method in the same read:
// the cached pages of the file are dropped first (unless that was done when the file was asked of
// the medium ahead: askedBytes is then what was asked, else -1), so a copy that never reached the
// medium is caught.
TMediumHashes HashMedium(int fd, qint64 count, int hashMethod, int wholeMethod, qint64 askedBytes) {
    // Without a read-ahead, the file's cached pages are dropped here so that the reads below come
    // from the medium.
    if (askedBytes < 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    off_t asked = off_t(qMax<qint64>(askedBytes, 0));
    // When the whole file is compared in the manifest's own method, one hasher serves both
    // results.
    const bool sameHash = count < 0 && wholeMethod == hashMethod;
    const std::unique_ptr<IContentHasher> compared = count != 0 ? CreateContentHasher(hashMethod) : nullptr;
    const std::unique_ptr<IContentHasher> whole =
        wholeMethod >= 0 && !sameHash ? CreateContentHasher(wholeMethod) : nullptr;
    constexpr qint64 All = std::numeric_limits<qint64>::max();
    qint64 comparedLeft = count < 0 ? All : count;
    // The manifest needs the whole file, so the file is read to its end even when only a head is
    // compared. With neither hasher left is 0 and nothing is read.
    qint64 left = whole ? All : comparedLeft;
    // Not zeroed: hashing reads only what a read filled.
    const qint64 bufferSize = qMax<qint64>(1, qMin<qint64>(left, 1024 * 1024));
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size_t(bufferSize));
    off_t offset = 0;
    while (left > 0) {
        const qint64 piece = qMin(left, bufferSize);
        const ssize_t got = ::read(fd, buffer.get(), size_t(piece));
        if (got < 0) {
            // An interrupted read is retried; any other failure ends the check with EOSError.
            if (errno == EINTR)
                continue;
            throw EOSError(errno, SysErrorMessage(errno));
        }
        if (got == 0)
            break;
        offset += got;
        left -= got;
        // The medium delivers the next pieces while this one is hashed; a short piece was the
        // file's last, and what was asked before is not asked again.
        const off_t wanted = offset + 4 * bufferSize;
        // With 1 MiB pieces, after the first read offset is 1 MiB and wanted 5 MiB, so 1..5 MiB is
        // asked. After the second, wanted is 6 MiB and only 5..6 MiB is asked, since asked already
        // stands at 5 MiB.
        if (left > 0 && got == piece && wanted > asked) {
            const off_t from = std::max(asked, offset);
            ::posix_fadvise(fd, from, wanted - from, POSIX_FADV_WILLNEED);
            asked = wanted;
        }
        if (compared && comparedLeft > 0) {
            // Only the head still owed goes to the compared hasher. For a 4096-byte head read in 1
            // MiB pieces, it gets the first 4096 bytes; comparedLeft then turns negative and it
            // gets nothing more.
            compared->Update(buffer.get(), qMin<qint64>(got, comparedLeft));
            comparedLeft -= got;
        }
        if (whole)
            whole->Update(buffer.get(), got);
    }
    TMediumHashes hashes;
    if (compared)
        hashes.Compared = compared->Final();
    if (whole)
        hashes.Whole = whole->Final();
    else if (sameHash)
        hashes.Whole = hashes.Compared;
    return hashes;
}

// A device log of this program in the top folder, whatever project it names: a manifest plan
// does not know the project, and the log is saved after the manifest.
bool IsDeviceLogName(const QString& name) {
    // Matches any project's log by the application title prefix and the ".log" suffix.
    return name.startsWith(ApplicationTitle() + u' ') && name.endsWith(QLatin1String(".log"));
}

} // namespace

bool TDriveCopyThread::IsDestinationRoot() const {
    // Trailing slashes are ignored, so "/media/u/STICK/" is the root "/media/u/STICK"; an unknown
    // root means the destination is not one.
    return !DriveRoot.isEmpty() && WithoutSeparator(DrivePath) == WithoutSeparator(DriveRoot);
}

const QSet<QString>& TDriveCopyThread::PlannedFiles() {
    CollectPlannedPaths();
    return FPlannedFiles;
}

const QSet<QString>& TDriveCopyThread::PlannedFolders() {
    CollectPlannedPaths();
    return FPlannedFolders;
}

// The plan does not change while a job runs: the sets are made once per job.
void TDriveCopyThread::CollectPlannedPaths() {
    // The flag is set before the project is checked, so a job without a project counts as
    // collected and keeps both sets empty.
    if (std::exchange(FPlannedPathsKnown, true) || !FProject)
        return;
    FPlannedFiles.reserve(qsizetype(FProject->FSourceList.size()));
    QString previousFolder;
    for (const auto& item : FProject->FSourceList) {
        const QString path = LowerCased(item->DerivePath);
        if (!EndsWithPathDelimiter(path))
            FPlannedFiles.insert(path);
        // An entry in the folder of the one before it adds no folder.
        const QStringView folder = QStringView(path).left(path.lastIndexOf(u'\\') + 1);
        if (folder == previousFolder)
            continue;
        previousFolder = folder.toString();
        for (qsizetype at = path.indexOf(u'\\'); at >= 0; at = path.indexOf(u'\\', at + 1))
            FPlannedFolders.insert(path.left(at + 1));
    }
}

void TDriveCopyThread::VerifyDrive() {
    // Every return clears the scanned sizes and times, so they serve only this call's verify pass.
    const auto forgetScan = qScopeGuard([this] { FScannedFiles.clear(); });
    SyncRow([this](IDriveRow& row) { FRowValues = row.FinalPassValues(); });
    if (Attached())
        ScanDrive();
    if (Attached() && DestinationGone()) {
        // A scan for a row without a project loses nothing: the removal notice takes the row.
        if (FProject)
            FailRemoved();
        return;
    }
    if (!Attached())
        return;
    if (!FProject) {
        SetState(dsNotConnected);
        return;
    }
    const TVelmoProject& project = *FProject;
    // Needed space is the project's size on disk plus what the scan found would stay on the
    // destination.
    const qint64 driveSize = FRowValues.DriveSize;
    const qint64 needed = FRowValues.ProjectSizeOnDisk + FDriveToBeKeptOnDisk;
    const QString fileSystem = project.FFileSystem.isEmpty() ? FActualFileSystem : project.FFileSystem;
    // The limit is in GiB and applies only to a whole volume: a limit of 32 is 34359738368 bytes,
    // so a 64 GB stick is too big.
    if (project.FMaxDriveSize > 0 && IsDestinationRoot() &&
        qint64(project.FMaxDriveSize) * 1073741824 < driveSize) {
        SetState(dsDriveTooBig);
    } else if ((fileSystem.compare(u"FAT", Qt::CaseInsensitive) == 0 ||
                fileSystem.compare(u"FAT32", Qt::CaseInsensitive) == 0) &&
               AnyFileOver4GB()) {
        SetState(dsFileTooBig);
    } else if (AnyDirOverlap()) {
        SetState(dsDirOverlap);
    } else if (driveSize > 0 && driveSize < needed + qint64(project.FDestinationSpaceFree) * 1048576) {
        SetState(dsOverSize);
    } else {
        if (driveSize > 0 && driveSize < needed + qint64(project.FDestinationSpaceWarn) * 1048576)
            AddWarning(dwOverSize);
        // An unknown size or a drive with nothing counted is judged only by its format. A job
        // whose states lack dsVerifying stops at dsUnverified without reading anything back.
        if (driveSize <= 0 || (FDriveDirCount == 0 && FDriveFileCount == 0))
            SetState(FileSystemMatches() && ClusterSizeMatches() ? dsEmpty : dsWrongFormat);
        else if (!FDriveStates.Contains(dsVerifying))
            SetState(dsUnverified);
        else if (Attached())
            VerifyPass();
    }
}

void TDriveCopyThread::ScanDrive(TScanKind kind) {
    // The counters start from zero, so a second scan in the same job does not add to the first.
    FDriveDirCount = 0;
    FDriveFileCount = 0;
    FDriveUsed = 0;
    FDriveUsedOnDisk = 0;
    FDriveToBeKept = 0;
    FDriveToBeKeptOnDisk = 0;
    TFd root;
    if (!DrivePath.isEmpty() && FDest->OpenFolder({}, root) == 0)
        ScanFolder(root.Get(), QString(), kind);
}

void TDriveCopyThread::ScanFolder(int folderFd, const QString& relative, TScanKind kind) {
    std::vector<TDestEntry> entries;
    FDest->List(folderFd, entries, TListDetail::Sizes);
    for (const TDestEntry& entry : entries) {
        if (!Attached())
            return;
        // Only the top folder's "System Volume Information" is skipped; a folder of that name
        // deeper down counts.
        if (relative.isEmpty() && entry.Name == u"System Volume Information")
            continue;
        // Foreign entries count as folders but are never entered.
        if (entry.IsDir || entry.IsForeign) {
            FDriveDirCount += 1;
            TFd sub;
            if (entry.IsDir && FDest->OpenChildFolder(folderFd, entry.Name, sub) == 0)
                ScanFolder(sub.Get(), relative % entry.Name % u'\\', kind);
            continue;
        }
        if (kind == TScanKind::Final && IsPlayerDataFileToRemove(entry, relative)) {
            // A file that cannot be deleted stays, uncounted.
            FDest->DeleteFile(folderFd, entry.Name);
            continue;
        }
        // Device logs and manifests of ours are left out of every count.
        if (IsDeviceLog(entry, relative) || (FProject && IsManifest(entry.Name, relative)))
            continue;
        // The key is the backslash path as the scan spells it. CheckItemExists looks it up by the
        // entry's DerivePath, and a miss falls back to asking the medium.
        if (kind == TScanKind::Final && FProject && entry.IsFile)
            FScannedFiles.insert(relative % entry.Name, {entry.Size, entry.ModTime});
        FDriveFileCount += 1;
        FDriveUsed += entry.Size;
        FDriveUsedOnDisk += FileSizeOnDisk(entry.Size, FClusterSize);
        // With InitializeDrive 0 every file stays, with 1 only the top folder's files stay, and
        // with 2 or more none stays. A file the plan names is replaced rather than kept, and
        // without a project everything counts as kept.
        const bool leftInPlace = !FProject || FProject->FInitializeDrive == 0 ||
                                 (FProject->FInitializeDrive == 1 && relative.isEmpty());
        if (!FProject || (leftInPlace && !PlannedFiles().contains(LowerCased(relative % entry.Name)))) {
            FDriveToBeKept += entry.Size;
            FDriveToBeKeptOnDisk += FileSizeOnDisk(entry.Size, FClusterSize);
        }
    }
}

bool TDriveCopyThread::IsPlayerDataFileToRemove(const TDestEntry& entry, const QString& relative) const {
    // For the Velmo player these names are removed in any folder; for other players only hidden
    // ones in the top folder of a whole volume are removed.
    if (!PlayerDataFiles.contains(entry.Name, Qt::CaseInsensitive))
        return false;
    if (FProject && FProject->FTargetPlayer == u"Velmo")
        return true;
    return entry.Hidden && relative.isEmpty() && IsDestinationRoot();
}

// The device log in the destination's top folder is never content, whatever the destination.
bool TDriveCopyThread::IsDeviceLog(const TDestEntry& entry, const QString& relative) const {
    return Settings().LogToDevice && relative.isEmpty() && !FDeviceLogName.isEmpty() &&
           entry.Name.compare(FDeviceLogName, Qt::CaseInsensitive) == 0;
}

bool TDriveCopyThread::AnyFileOver4GB() const {
    // 4294967295 bytes is the largest file FAT32 can hold.
    for (const auto& item : FProject->FSourceList)
        if (item->FileSize > 4294967295LL)
            return true;
    return false;
}

// A manifest plan has no sources.
bool TDriveCopyThread::AnyDirOverlap() const {
    // Any source found to overlap the destination path refuses the destination.
    return !ManifestPlan() && !OverlappingSource(*FProject, DrivePath).isEmpty();
}

bool TDriveCopyThread::ManifestPlan() const {
    return FProject && !FProject->FManifestFile.isEmpty();
}

bool TDriveCopyThread::IsManifest(const QString& name, const QString& relative) {
    return relative.isEmpty() && IsManifestFileName(name) && !PlannedFiles().contains(LowerCased(name));
}

void TDriveCopyThread::VerifyPass() {
    const TVelmoProject& project = *FProject;
    SetState(dsVerifying);
    // The folder the copy pass left open is closed, so the checks open folders afresh.
    FTargetFolder.Close();
    LogMain(QStringLiteral("Verify drive ") + DrivePath + QStringLiteral(" Totals: ") +
                TotalsText(FDriveFileCount, FDriveDirCount),
            -1);
    // What was written must be on the medium before it is read back; a copy pass that just
    // flushed wrote nothing since that the read-back looks at.
    if (const int error = FCopyFlushed ? 0 : FDest->SyncAll()) {
        SetError(error);
        return;
    }
    const int targetFiles = project.TargetFileCount();
    bool good = false;
    // With InitializeDrive 2 or more both counts must match exactly, with 1 the folder count must,
    // and with 0 the drive may hold more of each. A plan of 10 files and 2 folders against 12
    // files and 2 folders passes with 0 or 1 but fails with 2.
    if (project.FInitializeDrive >= 2)
        good = FDriveFileCount == targetFiles && FDriveDirCount == project.FTargetDirCount;
    else if (project.FInitializeDrive == 1)
        good = FDriveFileCount >= targetFiles && FDriveDirCount == project.FTargetDirCount;
    else
        good = FDriveFileCount >= targetFiles && FDriveDirCount >= project.FTargetDirCount;
    LogMatch(QString(), good);
    // This runs before any entry is read, and its result is used only after every check has
    // passed.
    const bool mediumReached = DropMediumCaches();
    if (project.FWriteManifest) {
        FManifestMethod = ManifestHashMethod(project);
        // One slot per plan entry, so the lines are written in plan order whatever was read.
        FManifestHashes.assign(project.FSourceList.size(), QString());
    }
    // With wrong counts and no don't-halt, no entry is read and extra content is not checked
    // either.
    if (good || project.FVerifyDontHalt) {
        FHashAhead = HashSourcesAhead();
        FReadAhead = ReadBackAhead();
        // The ahead workers stop on every way out of the loop, including a break or an exception.
        const auto stopAhead = qScopeGuard([this] {
            FHashAhead.reset();
            FReadAhead.reset();
        });
        for (int i = 0; i < int(project.FSourceList.size()); ++i) {
            if (Terminated()) {
                good = false;
                break;
            }
            // The ahead workers learn each index, omitted entries included.
            if (FHashAhead)
                FHashAhead->Reached(i);
            if (FReadAhead)
                FReadAhead->Reached(i);
            const TSourceRec& item = project.SourceItem(i);
            if (item.Omitted())
                continue;
            FStepItem = i;
            const bool folderEntry = EndsWithPathDelimiter(item.DerivePath);
            const QString folder = PlannedFolder(item.DerivePath);
            // A folder is checked for a folder entry, for the first entry, and whenever an entry's
            // folder differs from the entry just before it, even when that one is omitted.
            const bool checkFolder = folderEntry || i == 0 ||
                                     folder.compare(PlannedFolder(project.SourceItem(i - 1).DerivePath)) != 0;
            // With FOverwriteFiles 3 folders are not checked, and VerifyItem accepts missing
            // files.
            if (checkFolder && project.FOverwriteFiles != 3 && !CheckItemDir(folder, true)) {
                good = false;
                if (!project.FVerifyDontHalt)
                    break;
            }
            if (!folderEntry) {
                LogDevice(u"Verify: " % TargetText(item.DerivePath), -1, false);
                if (VerifyItem(i, true)) {
                    LogDevice(QString(), 0, true);
                } else {
                    good = false;
                    // Termination ends the loop even when the project asks not to halt.
                    if (!project.FVerifyDontHalt || Terminated())
                        break;
                }
            }
            // Omitted entries skip this, as they skip every check.
            AdvanceProgress(item.ProgressForVerify(VerifyAmount()));
        }
        // On termination the step stays on the entry being checked.
        if (!Terminated())
            FStepItem = -1;
    }
    // The method is reset here, so content checks after the loop hash nothing for the manifest.
    const int manifestMethod = std::exchange(FManifestMethod, -1);
    if ((good || project.FVerifyDontHalt) && !CheckExtraContent(QString()))
        good = false;
    // What the plan could not take is on no destination.
    for (const QString& line : project.FLeftOutSources) {
        LogDevice(line + QStringLiteral(" [UNMATCHED]"), -1, false);
        good = false;
    }
    // The first failing condition decides the state: different, then not read from the medium,
    // then wrong format. A failed manifest write sets its own state.
    if (!good) {
        SetState(dsDifferent);
    } else if (!mediumReached) {
        LogMain(QStringLiteral("Drive ") + DrivePath +
                    QStringLiteral(" is not verified: what was compared may have come from the system's "
                                   "caches, not from the medium"),
                -1);
        SetState(dsUnverified);
    } else if (!FileSystemMatches() || !ClusterSizeMatches()) {
        SetState(dsWrongFormat);
    } else if (manifestMethod < 0 || WriteManifest(manifestMethod)) {
        SetState(dsComplete);
    }
}

bool TDriveCopyThread::WriteManifest(int method) {
    const TVelmoProject& project = *FProject;
    const QString name = ManifestFileName(method);
    // The project's own file of that name wins: no manifest is written, and the pass still
    // succeeds.
    if (PlannedFiles().contains(LowerCased(name))) {
        LogMain(QStringLiteral("Manifest not written to Drive ") + DrivePath +
                    QStringLiteral(": the project copies a file named \"") + name +
                    QStringLiteral("\" there"),
                -1);
        return true;
    }
    QByteArray text;
    // Entries without a hash, such as folders, omitted entries and entries never read, get no
    // line.
    for (int i = 0; i < int(project.FSourceList.size()); ++i)
        if (!FManifestHashes[size_t(i)].isEmpty())
            text += ManifestLine(FManifestHashes[size_t(i)],
                                 TDestinationDir::HostForm(project.SourceItem(i).DerivePath));
    LogDevice(QStringLiteral("Write manifest: ") + TargetText(name), -1, false);
    const int root = FDest->RootFd();
    // One of another hash method would describe an earlier copy.
    for (const QString& other : ManifestFileNames())
        if (other != name && !PlannedFiles().contains(LowerCased(other)))
            FDest->DeleteFile(root, other);
    // A manifest that already says the same is left as it is: a verify need not write.
    const auto readBack = [this, root, &name](QByteArray& bytes) {
        TFd file;
        if (const int error = FDest->OpenFileForRead(root, name, file))
            return error;
        ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_DONTNEED);
        return ReadAll(file.Get(), bytes);
    };
    QByteArray present;
    // The file is rewritten only when it could not be read or says something else; a write or
    // read-back error sets the job's error.
    if (readBack(present) != 0 || present != text) {
        TFd file;
        int error = FDest->CreateFile(root, name, file);
        if (error == 0)
            error = WriteAll(file.Get(), text);
        file = TFd();
        if (error == 0 && FVolumes)
            FVolumes->DropMediumCaches(DrivePath);
        present.clear();
        if (error == 0)
            error = readBack(present);
        if (error != 0) {
            SetError(error);
            return false;
        }
    }
    // This compares the text read after a rewrite, or the unchanged manifest when none was needed.
    if (present != text) {
        LogMatch(QStringLiteral("- reads back different"), false);
        SetState(dsDifferent);
        return false;
    }
    LogDevice(QString(), 0, true);
    return true;
}

bool TDriveCopyThread::DropMediumCaches() {
    // Without volume services the reads count as coming from the medium.
    if (!FVolumes)
        return true;
    const TMediumAccess access = FVolumes->DropMediumCaches(DrivePath);
    LogDevice(QStringLiteral("Read back from the medium: ") + access.Way, access.Error, false);
    if (access.Error == 0)
        return true;
    // Without the right to drop a device's buffers, a stick's file system is taken off and mounted
    // again: the system lets go of everything it cached of the device once nothing holds it.
    const std::optional<TPathLocation> location = FVolumes->Locate(DrivePath);
    // The unmount fallback needs a format runner, a located volume, and a destination that may be
    // formatted; without them the read-back is not from the medium.
    if (!FFormatRunner || !location || !IsFormattable(*FVolumes, DrivePath))
        return false;
    const QString device = location->Volume.Source;
    if (const int error = UnmountOwnVolume(device)) {
        LogDevice(QStringLiteral("Read back from the medium: unmounting ") + device, error, false);
        return false;
    }
    if (!RemountOwnVolume(device)) {
        LogMain(QStringLiteral("Drive ") + DrivePath +
                    QStringLiteral(" could not be mounted again to be read back"),
                -1);
        // A volume that did not come back sets the job's error, not only the unverified state.
        SetError(ENODEV);
        return false;
    }
    LogDevice(QStringLiteral("Read back from the medium: ") + device +
                  QStringLiteral(" unmounted and mounted again"),
              0, false);
    return true;
}

std::unique_ptr<TSourceHashAhead> TDriveCopyThread::HashSourcesAhead() {
    const TVelmoProject& project = *FProject;
    // FOverwriteFiles 3 hashes no source ahead.
    if (project.FOverwriteFiles == 3)
        return nullptr;
    std::vector<int> indexes;
    for (int i = 0; i < int(project.FSourceList.size()); ++i) {
        const TSourceRec& item = project.SourceItem(i);
        // Candidates for tag stripping are left out: their expected hash comes from the stripped
        // copy, not from the source.
        if (!item.Omitted() && !EndsWithPathDelimiter(item.DerivePath) && project.BytesToCompare(i) != 0 &&
            !MayStripTitleTags(project, item))
            indexes.push_back(i);
    }
    if (indexes.empty())
        return nullptr;
    return std::make_unique<TSourceHashAhead>(project, std::move(indexes), HashAheadBytes);
}

std::unique_ptr<TReadBackAhead> TDriveCopyThread::ReadBackAhead() const {
    const TVelmoProject& project = *FProject;
    std::vector<TReadBackAhead::TFile> files;
    for (int i = 0; i < int(project.FSourceList.size()); ++i) {
        const TSourceRec& item = project.SourceItem(i);
        // For a manifest every file is asked whole, since its whole hash is needed.
        const qint64 count = project.FWriteManifest ? -1 : project.BytesToCompare(i);
        if (!item.Omitted() && !EndsWithPathDelimiter(item.DerivePath) && count != 0)
            files.push_back({i, item.DerivePath, count < 0 ? item.FileSize : count});
    }
    if (files.empty())
        return nullptr;
    return std::make_unique<TReadBackAhead>(*FDest, std::move(files), ReadAheadBytes);
}

bool TDriveCopyThread::CheckItemDir(const QString& folder, bool log) {
    if (log)
        LogDevice(QStringLiteral("Check Dir: ") + TargetText(folder), -1, false);
    const std::optional<QStringList> parts = TDestinationDir::SplitPlanned(folder);
    TFd fd;
    // A folder text that cannot be split counts as missing.
    const bool exists = parts && FDest->OpenFolder(*parts, fd) == 0;
    if (log) {
        if (exists)
            LogDevice(QString(), 0, true);
        else
            LogMatch(QStringLiteral("- directory does not exist"), false);
    }
    return exists;
}

bool TDriveCopyThread::VerifyItem(int index, bool log) {
    struct stat info {};
    const bool exists = CheckItemExists(index, log, info);
    if (FProject->FOverwriteFiles == 3 && !exists)
        return true;
    // The checks run in order and stop at the first failure, so content is read only for files of
    // the right size and time.
    return exists && CheckItemSize(index, log, info) && CheckItemTime(index, log, info) &&
           CheckItemContent(index, log);
}

bool TDriveCopyThread::CheckItemExists(int index, bool log, struct stat& info) {
    const QString& planned = FProject->SourceItem(index).DerivePath;
    int folder = -1;
    QString name;
    bool exists = FTargetFolder.Open(*FDest, planned, folder, name) == 0;
    // A file the final scan saw takes its size and time from the scan; only mode, size and seconds
    // are filled in, which is all the later checks read.
    if (const auto scanned = FScannedFiles.constFind(planned); exists && scanned != FScannedFiles.cend()) {
        info.st_mode = S_IFREG;
        info.st_size = scanned->Size;
        info.st_mtim.tv_sec = scanned->ModTime;
    } else if (exists) {
        exists = FDest->StatEntry(folder, name, info) == 0 && S_ISREG(info.st_mode);
    }
    if (!exists && log)
        LogMatch(QStringLiteral("- does not exist"), false);
    return exists;
}

bool TDriveCopyThread::CheckItemSize(int index, bool log, const struct stat& info) {
    // A stripped MP3 must have the stripped copy's size, not the source's.
    const qint64 planned = StrippedSource(index) ? FProject->SourceItem(index).StrippedSize
                                                 : FProject->SourceItem(index).FileSize;
    const bool ok = info.st_size == planned;
    if (!ok && log)
        LogMatch(
            QStringLiteral("- is wrong size (%1 instead of %2 bytes)").arg(qint64(info.st_size)).arg(planned),
            false);
    return ok;
}

bool TDriveCopyThread::CheckItemTime(int index, bool log, const struct stat& info) {
    const TSourceRec& item = FProject->SourceItem(index);
    if (!FProject->FVerifyFileTime || EndsWithPathDelimiter(item.DerivePath))
        return true;
    const QDateTime target = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
    const QDateTime source = QtFromDateTime(item.FileTime);
    if (!target.isValid()) {
        if (log)
            LogMatch(QStringLiteral("- has unreadable date/time"), false);
        return false;
    }
    // Whole seconds; the margin keeps an exact difference from rounding below itself.
    const double seconds = std::fabs(DateTimeFromQt(target) - item.FileTime) * 86400.0 + 0.001;
    const bool ok = qint64(seconds) < 3;
    if (!ok && log)
        LogMatch(QStringLiteral("- has wrong date/time (") + LocalTimeText(target) +
                     QStringLiteral(" instead of ") + LocalTimeText(source) + u')',
                 false);
    return ok;
}

// A file this job did not write may hold anything of the right size: it is read even when the
// project compares no content, then whole, by XXH64. A file is read whole, too, for the manifest.
bool TDriveCopyThread::CheckItemContent(int index, bool log) {
    const TVelmoProject& project = *FProject;
    // The whole file is read by XXH64 only when the project compares no content and this job did
    // not write the file.
    const bool whole = project.FVerifyFileHash == 0 && !Written(index);
    const bool compare = whole || (project.FVerifyFileHash != 0 && project.BytesToCompare(index) != 0);
    if (!compare && FManifestMethod < 0)
        return true;
    const bool stripped = compare && StrippedSource(index);
    // The count is 0 when only the manifest needs the file, -1 for the whole-file check, a head
    // for a stripped MP3, else the project's compare amount.
    const qint64 count = !compare   ? 0
                         : whole    ? -1
                         : stripped ? HashLimit(project.FVerifyFileHash)
                                    : project.BytesToCompare(index);
    const int method = whole ? HashMethodXXH64 : project.FHashMethod;
    const auto sourceHash = [&project, index, whole] {
        return whole ? project.GetSourceWholeHash(index) : project.GetSourceFileHash(index);
    };
    // A big source is hashed on another core while this one reads the destination back; the
    // verify pass has its sources hashed ahead instead.
    std::future<QString> sourceHashing;
    const qint64 bytes = count < 0 ? project.SourceItem(index).FileSize : count;
    // The source is hashed in parallel only for unstripped files of at least 1 MiB, and only for
    // whole-file checks or when nothing hashes ahead.
    if (compare && !stripped && (whole || !FHashAhead) && bytes >= ParallelHashBytes)
        sourceHashing = std::async(std::launch::async, sourceHash);
    int folder = -1;
    QString name;
    TFd file;
    int error = FTargetFolder.Open(*FDest, project.SourceItem(index).DerivePath, folder, name);
    if (error == 0)
        error = FDest->OpenFileForRead(folder, name, file);
    // A file that cannot be opened ends the pass with EOSError rather than a mismatch.
    if (error != 0)
        throw EOSError(error, SysErrorMessage(error));
    const TMediumHashes target = HashMedium(file.Get(), count, method, FManifestMethod,
                                            FReadAhead ? FReadAhead->AskedBytes(index) : -1);
    // The manifest gets the whole hash even when nothing is compared.
    if (FManifestMethod >= 0)
        FManifestHashes[size_t(index)] = target.Whole;
    if (!compare)
        return true;
    const QString expected = sourceHashing.valid() ? sourceHashing.get()
                             : stripped            ? project.SourceItem(index).StrippedHash
                                                   : sourceHash();
    const bool ok = target.Compared == expected;
    if (!ok && log)
        LogMatch(QStringLiteral("- has different file content") + project.BytesExplain() +
                     (ManifestPlan() ? QStringLiteral(" Listed=") : QStringLiteral(" Source=")) + expected +
                     QStringLiteral(" Target=") + target.Compared,
                 false);
    return ok;
}

bool TDriveCopyThread::StrippedSource(int index) {
    const TVelmoProject& project = *FProject;
    TSourceRec& item = project.SourceItem(index);
    if (!MayStripTitleTags(project, item))
        return false;
    // Jobs sharing the project share this record; the lock lets one of them strip while the others
    // wait and then reuse the result.
    const QMutexLocker locker(&item.RecordLock);
    if (!item.StrippedKnown) {
        QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/strip-XXXXXX.mp3"));
        QFile source;
        const int sourceFd = OpenHostPath(item.SourcePath, O_RDONLY);
        // An unreadable source returns false without marking the record known, so a later call
        // tries again.
        if (sourceFd < 0 || !source.open(sourceFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (sourceFd >= 0)
                ::close(sourceFd);
            return false;
        }
        if (!copy.open())
            return false;
        while (!source.atEnd())
            if (copy.write(source.read(1024 * 1024)) < 0)
                return false;
        copy.close();
        item.Stripped = StripTitleTags(copy.fileName());
        if (item.Stripped) {
            item.StrippedSize = QFileInfo(copy.fileName()).size();
            const qint64 limit = HashLimit(project.FVerifyFileHash);
            // A limit of 0 hashes the whole copy by XXH64, matching what CheckItemContent compares
            // for files this job did not write.
            item.StrippedHash = limit == 0 ? HashFileContent(copy.fileName(), -1, HashMethodXXH64)
                                           : HashFileContent(copy.fileName(), limit, project.FHashMethod);
        }
        item.StrippedKnown = true;
    }
    return item.Stripped;
}

bool TDriveCopyThread::CheckExtraContent(const QString& relative) {
    // A terminated job finds no extra content.
    if (Terminated())
        return true;
    const int initialize = FProject->FInitializeDrive;
    TFd folder;
    const std::optional<QStringList> parts = TDestinationDir::SplitPlanned(relative);
    // A folder that is missing or cannot be split finds nothing extra.
    if (!parts || FDest->OpenFolder(*parts, folder) != 0)
        return true;
    std::vector<TDestEntry> entries;
    FDest->List(folder.Get(), entries);
    bool result = true;
    int kept = 0;
    for (const TDestEntry& entry : entries) {
        if (!Attached())
            return result;
        if (relative.isEmpty() && entry.Name == u"System Volume Information")
            continue;
        const QString path = relative % entry.Name;
        if (entry.IsDir || entry.IsForeign) {
            // Against a manifest every file counts, wherever it is; folders are not listed.
            if (entry.IsDir && (ManifestPlan() || PlannedFolders().contains(LowerCased(path) + u'\\'))) {
                if (!CheckExtraContent(path + u'\\'))
                    result = false;
                continue;
            }
            int files = 0;
            int folders = 0;
            TFd sub;
            if (entry.IsDir && FDest->OpenChildFolder(folder.Get(), entry.Name, sub) == 0)
                CountContent(sub.Get(), files, folders);
            LogDevice(QStringLiteral("Dir %1 - containing %2 files and %3 folders not in Project")
                          .arg(TargetText(path))
                          .arg(files)
                          .arg(folders),
                      -1, false);
            // An unplanned folder fails with InitializeDrive 2 or more. With 1 it fails when it
            // lies below the top folder or holds folders of its own. With 0 it is only reported.
            if (initialize >= 2 || (initialize == 1 && (!relative.isEmpty() || folders > 0))) {
                LogDevice(QStringLiteral(" [UNMATCHED]"), -1, true);
                result = false;
            } else {
                LogDevice(QString(), 0, true);
            }
            continue;
        }
        // Beside planned files, a manifest of ours, this job's device log, and, for a manifest
        // plan, any device log of this program in the top folder are allowed.
        const bool allowed =
            PlannedFiles().contains(LowerCased(path)) || IsManifest(entry.Name, relative) ||
            (relative.isEmpty() && !FDeviceLogName.isEmpty() && entry.Name == FDeviceLogName) ||
            (relative.isEmpty() && ManifestPlan() && IsDeviceLogName(entry.Name));
        if (allowed)
            continue;
        if (ManifestPlan()) {
            LogDevice(QStringLiteral("File ") + TargetText(path) + QStringLiteral(" - unlisted [UNMATCHED]"),
                      -1, false);
            result = false;
        } else if (initialize >= 2 || (initialize == 1 && !relative.isEmpty())) {
            LogDevice(QStringLiteral("File ") + TargetText(path) +
                          QStringLiteral(" - not in Project [UNMATCHED]"),
                      -1, false);
            result = false;
        } else {
            kept += 1;
        }
    }
    if (kept > 0)
        LogDevice(
            QStringLiteral("Dir %1 - contains %2 files not in Project").arg(TargetText(relative)).arg(kept),
            0, false);
    return result;
}

// Hidden entries and junk file names are not counted; foreign entries count as folders without
// being entered.
void TDriveCopyThread::CountContent(int folderFd, int& files, int& folders) const {
    std::vector<TDestEntry> entries;
    FDest->List(folderFd, entries);
    for (const TDestEntry& entry : entries) {
        if (entry.Hidden)
            continue;
        if (entry.IsDir || entry.IsForeign) {
            folders += 1;
            TFd sub;
            if (entry.IsDir && FDest->OpenChildFolder(folderFd, entry.Name, sub) == 0)
                CountContent(sub.Get(), files, folders);
        } else if (!IsJunkFileName(entry.Name)) {
            files += 1;
        }
    }
}
