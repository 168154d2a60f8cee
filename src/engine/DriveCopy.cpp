#include "DriveThread.h"

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QStringBuilder>

#include "DriveUtils.h"
#include "LongPaths.h"
#include "Mp3Utils.h"
#include "OSError.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

constexpr size_t CopyChunkSize = 4 * 1024 * 1024;
// Files from this size on are sent on to the medium as soon as they are copied.
constexpr qint64 EarlyWritebackSize = 1024 * 1024;

QString ProcPath(int fd) {
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// The 2-second resolution of the FAT file date: odd seconds are rounded down.
struct timespec FileDateTime(const struct timespec& time) {
    return {time.tv_sec - (time.tv_sec % 2 + 2) % 2, 0};
}

} // namespace

void TDriveCopyThread::CopyProject() {
    if (Terminated())
        return;
    const TVelmoProject& project = *FProject;
    SetState(dsCopying);
    ReportProgress();
    FTargetFolder.Close();
    LogMain(QStringLiteral("Copying project \"") + project.FProjectTitle + QStringLiteral("\" Totals: ") +
                TotalsText(project.TargetFileCount(), project.FTargetDirCount),
            -1);
    const QDateTime start = QDateTime::currentDateTime();
    FCopiedFiles = 0;
    FCopiedBytes = 0;
    FWritten.assign(project.FSourceList.size(), false);
    for (int i = 0; i < int(project.FSourceList.size()) && !Terminated(); ++i) {
        const TSourceRec& item = project.SourceItem(i);
        if (item.Omitted())
            continue;
        FStepItem = i;
        ForceTargetDir(RelativeFolderOf(QStringLiteral("\\") + item.DerivePath));
        if (Terminated())
            break;
        ProgressItemWhole = item.ProgressForCopy();
        if (!EndsWithPathDelimiter(item.DerivePath)) {
            CopyItem(QStringLiteral("Copy"), i);
            if (Terminated())
                break;
        }
        AdvanceProgress(ProgressItemWhole);
    }
    if (Terminated())
        return;
    FStepItem = -1;
    // What the pass wrote reaches the medium before the job counts it copied: once for the whole
    // destination, which costs far less than a flush after every file.
    if (const int error = FDest->SyncAll()) {
        SetError(error);
        return;
    }
    FCopyFlushed = true;
    if (FCopiedBytes > 0) {
        const qint64 elapsedMs = start.msecsTo(QDateTime::currentDateTime());
        QString line = QStringLiteral("Copied ") + SizeText(FCopiedBytes) + QStringLiteral(" from ") +
                       GetCountMesg(FCopiedFiles, 1640, 1641) + QStringLiteral(" in ") +
                       QTime(0, 0).addMSecs(int(elapsedMs % 86400000)).toString(QStringLiteral("hh:mm:ss"));
        if (elapsedMs > 0)
            line += QStringLiteral(" at ") + SizeText(qRound64(FCopiedBytes * 1000.0 / elapsedMs)) +
                    QStringLiteral(" per second");
        LogDevice(line, -1, false);
    }
    if (project.FSetDriveVolume)
        WriteVolumeLabel();
}

// The planned folder is created one component at a time beneath the destination, never through
// a link or onto another device.
bool TDriveCopyThread::ForceTargetDir(const QString& folder) {
    if (FProject->FOverwriteFiles == 3)
        return true;
    // Files of one folder follow each other in the plan: the folder is walked once for them.
    if (FTargetFolder.Holds(folder))
        return true;
    const std::optional<QStringList> parts = TDestinationDir::SplitPlanned(folder);
    if (!parts) {
        LogDevice(QStringLiteral("Create Dir \"") + TargetText(folder) + u'"', -1, false);
        SetError(EINVAL);
        return false;
    }
    FTargetFolder.Close();
    TFd current;
    if (const int error = FDest->OpenFolder({}, current)) {
        LogDevice(QStringLiteral("Open Dir \"") + DrivePath + u'"', -1, false);
        SetError(error);
        return false;
    }
    QStringList done;
    for (const QString& name : *parts) {
        done << name;
        TFd next;
        int error = FDest->OpenChildFolder(current.Get(), name, next);
        if (error == ENOENT) {
            LogDevice(QStringLiteral("Create Dir \"") + TargetText(done.join(u'\\')) + u'"', -1, false);
            error = FDest->CreateChildFolder(current.Get(), name);
            if (error == 0 || error == errAlreadyExists)
                error = FDest->OpenChildFolder(current.Get(), name, next);
        } else if (error != 0) {
            LogDevice(QStringLiteral("Open Dir \"") + TargetText(done.join(u'\\')) + u'"', -1, false);
        }
        if (error != 0) {
            SetError(error);
            return false;
        }
        current = std::move(next);
    }
    FTargetFolder.Keep(std::move(current), folder);
    return true;
}

bool TDriveCopyThread::ShouldCopy(int index, bool targetExists) {
    const TVelmoProject& project = *FProject;
    const QString& planned = project.SourceItem(index).DerivePath;
    bool mayExist = false;
    switch (project.FInitializeDrive) {
    case 0:
        mayExist = true;
        break;
    case 1:
        mayExist = !planned.contains(u'\\');
        break;
    default:
        mayExist = false;
    }
    switch (project.FOverwriteFiles) {
    case 0:
        return !mayExist || !targetExists;
    case 1:
        return !mayExist || !targetExists || !VerifyItem(index, false);
    case 2:
        return true;
    default:
        return mayExist && targetExists;
    }
}

// Sources come folder by folder: their folder stays open for the files after it, so its path is
// not walked again for each of them.
int TDriveCopyThread::OpenSourceFile(const QString& path, TFd& file) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0) {
        file = TFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
        return file.Valid() ? 0 : errno;
    }
    const QStringView folder = QStringView(path).left(slash);
    if (!FSourceFolder.Valid() || folder != FSourceFolderPath) {
        // Closed first, so that nothing runs between a failed open and its errno.
        FSourceFolder = TFd();
        FSourceFolderPath = folder.toString();
        FSourceFolder = TFd(OpenHostPath(FSourceFolderPath, O_RDONLY | O_DIRECTORY));
        if (!FSourceFolder.Valid())
            return errno;
    }
    file = TFd(::openat(FSourceFolder.Get(), QFile::encodeName(path.mid(slash + 1)).constData(),
                        O_RDONLY | O_CLOEXEC));
    return file.Valid() ? 0 : errno;
}

bool TDriveCopyThread::CopyItem(const QString& label, int index) {
    const TVelmoProject& project = *FProject;
    const TSourceRec& item = project.SourceItem(index);
    const QString source = item.SourcePath;
    const QString target = TargetText(item.DerivePath);
    int folder = -1;
    QString name;
    const int folderError = FTargetFolder.Open(*FDest, item.DerivePath, folder, name);
    // Most names are new: where a new file would be copied, making it only if the name is free
    // answers whether it was, without looking the name up first. A name that is taken is looked at.
    TFd out;
    bool exists = false;
    if (folderError == 0 && (!ShouldCopy(index, false) || FDest->CreateNewFile(folder, name, out) != 0)) {
        struct stat info {};
        exists = FDest->StatEntry(folder, name, info) == 0 && !S_ISDIR(info.st_mode);
    }
    if (!ShouldCopy(index, exists)) {
        LogDevice(label + QStringLiteral(" \"") + source + QStringLiteral("\" -> \"") + target +
                      (project.FOverwriteFiles == 3
                           ? QStringLiteral("\" bypassed, target file does not exist")
                           : QStringLiteral("\" bypassed, target file already exists")),
                  -1, false);
        LogDevice(QString(), 0, true);
        return true;
    }
    LogDevice(label % u" \"" % source % u"\" (" % SizeText(item.FileSize) % u") -> \"" % target % u'"', -1,
              false);
    if (folderError != 0) {
        SetError(folderError);
        return false;
    }
    TFd in;
    struct stat sourceInfo {};
    if (int error = OpenSourceFile(source, in); error != 0 || ::fstat(in.Get(), &sourceInfo) != 0) {
        error = error != 0 ? error : errno;
        // A file made for a source that cannot be read would stay behind empty.
        if (out.Valid()) {
            out = TFd();
            FDest->DeleteFile(folder, name);
        }
        SetError(error);
        return false;
    }
    int error = out.Valid() ? 0 : FDest->CreateFile(folder, name, out);
    if (error == 0)
        error = CopyData(in.Get(), out.Get(), sourceInfo.st_size);
    if (error == 0) {
        if (project.FStripTitleTags)
            StripTitleTags(name, ProcPath(out.Get()));
        const struct timespec date = FileDateTime(sourceInfo.st_mtim);
        const struct timespec times[2] = {date, date};
        ::futimens(out.Get(), times);
        // The medium writes while the next files are copied, instead of taking all of them at the
        // flush that ends the pass. Only a start: the flush still waits for them and reports what
        // failed.
        if (sourceInfo.st_size >= EarlyWritebackSize)
            ::sync_file_range(out.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (error != 0) {
        SetError(error);
        return FErrorCode == 0 || FErrorCode == errFileNotFound;
    }
    ++FCopiedFiles;
    FCopiedBytes += sourceInfo.st_size;
    FWritten[size_t(index)] = true;
    LogDevice(QString(), 0, true);
    return true;
}

int TDriveCopyThread::CopyData(int sourceFd, int targetFd, qint64 size) {
    qint64 done = 0;
    // Progress and the cancel check after every chunk, whichever way it moved.
    const auto chunkDone = [this, &done, size](qint64 moved) {
        done += moved;
        ProgressItemPart = size > 0 ? qMin(ProgressItemWhole, done * ProgressItemWhole / size) : 0;
        ReportProgress();
        return Terminated() ? errAborted : 0;
    };
    // The kernel moves the data without a trip through this process where it can; the offsets of
    // both files advance together, so a refusal halfway leaves the rest to read and write.
    for (bool inKernel = true; inKernel;) {
        const ssize_t moved = FChunkIO->CopyRange(sourceFd, targetFd, CopyChunkSize);
        if (moved > 0) {
            if (const int stop = chunkDone(moved))
                return stop;
            // The size the open file had is copied: no further call to learn that the end came.
            if (size > 0 && done >= size)
                return 0;
        } else if (moved == 0) {
            // Files that report no size at first give nothing here: reading settles the end.
            if (done > 0)
                return 0;
            inKernel = false;
        } else if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP) {
            inKernel = false;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    // Not zeroed: only the part a read fills is ever written out.
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(CopyChunkSize);
    for (;;) {
        const ssize_t got = FChunkIO->Read(sourceFd, buffer.get(), CopyChunkSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return 0;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = FChunkIO->Write(targetFd, buffer.get() + written, size_t(got - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += n;
        }
        if (const int stop = chunkDone(got))
            return stop;
    }
}

// Best effort, and only on a whole volume that is not the system's: a folder destination would
// otherwise rename the volume it lives on. A label that could not be written is logged and the job
// goes on, unless the volume did not come back from being relabelled.
void TDriveCopyThread::WriteVolumeLabel() {
    if (!FVolumes || HostPathKind(*FVolumes, DrivePath) != pkDriveRoot || FVolumes->IsSystemVolume(DrivePath))
        return;
    const QString label = CleanVolumeLabel(FProject->FDriveVolume, FActualFileSystem, true);
    int error = FVolumes->SetVolumeLabel(DrivePath, label);
    bool back = true;
    // Some file systems take a new label only while they are not mounted.
    if (error == ENOTSUP && FFormatRunner) {
        if (const std::optional<TPathLocation> location = FVolumes->Locate(DrivePath)) {
            const QString device = location->Volume.Source;
            error = UnmountOwnVolume(device);
            if (error == 0) {
                error = FFormatRunner->Label(device, label);
                back = RemountOwnVolume(device);
            }
        }
    }
    if (error == 0 && back) {
        const std::optional<TVolumeInformation> written = FVolumes->VolumeInformation(DrivePath);
        if (!written || written->Label != label)
            error = EIO;
    }
    LogDevice(QStringLiteral("Volume label \"") + label + u'"', error, false);
    if (!back) {
        LogMain(QStringLiteral("Drive ") + DrivePath +
                    QStringLiteral(" could not be mounted again after its label was written"),
                -1);
        SetError(ENODEV);
    }
}
