/*
 * Answers questions about destinations in two ways. Path text in the backslash form of planned
 * paths and drive letters is read with plain string rules. Host paths are asked of
 * IVolumeServices: each host query first goes through LocateAbsolute, so a relative path finds no
 * volume. The capacity queries turn a missing mount point or a failed query into 0, and a failed
 * GetDiskSpace also returns false. The eject path opens a volume handle through the same type and
 * system-volume filters that OpenVolume applies, retries the lock, and only then dismounts and
 * ejects.
 */
#include "DriveUtils.h"

#include "MediaExtensions.h"
#include "WordLists.h"

#include <QThread>

namespace {

constexpr QChar Backslash = u'\\';
// With a 500 ms wait after every failed attempt, including the last, an eject that never gets the
// lock gives up after twenty waits, about ten seconds.
constexpr int LockAttempts = 20;
constexpr int LockRetryMilliseconds = 500;

// Only the 26 ASCII letters pass, in either case: toUpper maps 'c' to 'C', while a non-ASCII
// letter stays outside 'A'..'Z'.
bool IsLetter(QChar c) {
    const QChar upper = c.toUpper();
    return upper >= u'A' && upper <= u'Z';
}

// The extension of a file name, without its dot; empty when the name has none.
QString ExtensionOf(const QString& fileName) {
    // A dot counts only after the last separator of either kind: "song.mp3" gives "mp3",
    // "a.b\\song" gives empty, and "x." gives an empty extension.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype separator = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(Backslash));
    return dot > separator ? fileName.mid(dot + 1) : QString();
}

} // namespace

bool IsUNCPath(const QString& path) {
    return path.startsWith(QStringLiteral("\\\\"));
}

bool IsNTDevicePath(const QString& path) {
    return path.startsWith(QStringLiteral("\\??\\"));
}

bool HasDriveLetter(const QString& path) {
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == u':';
}

// The trailing backslash is required and then cut off together with the two leading ones:
// "\\\\srv\\share\\" leaves "srv\\share", two non-empty parts, so it is a share root.
// "\\\\srv\\share\\dir\\" has three parts and is not.
bool IsUNCShareRoot(const QString& path) {
    if (!IsUNCPath(path) || !path.endsWith(Backslash))
        return false;
    const QStringList parts = path.mid(2, path.size() - 3).split(Backslash);
    return parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty();
}

// Four shapes count as a root: a lone backslash, a letter followed by ":\\", a UNC share root, and
// any NT device path, whatever follows its prefix.
bool IsRootPath(const QString& path) {
    if (path == Backslash)
        return true;
    if (path.size() == 3 && IsLetter(path[0]) && path[1] == u':' && path[2] == Backslash)
        return true;
    return IsUNCShareRoot(path) || IsNTDevicePath(path);
}

// Empty text and any two-character text with a colon second, such as "C:", count as well; the
// first character of such a pair is not checked for being a letter.
bool IsRootOrDrive(const QString& path) {
    return path.isEmpty() || (path.size() == 2 && path[1] == u':') || IsRootPath(path);
}

// Empty text counts as ending in a delimiter, so an empty relative path is a folder entry.
bool EndsWithPathDelimiter(const QString& path) {
    return path.isEmpty() || path.endsWith(Backslash);
}

// The first ":\\" must end the text: "C:\\" passes and "C:\\x" does not.
bool IsDriveRootPath(const QString& text) {
    const qsizetype pair = text.indexOf(QStringLiteral(":\\"));
    return pair >= 0 && pair + 2 == text.size();
}

// For "\\\\srv\\share\\a\\b" the root is "\\\\srv\\share\\", up to and including the backslash
// after the share. With no backslash after the share, or an empty server name, the whole path is
// returned. An NT device path is also returned whole, a drive letter gives "C:\\", and anything
// else gives empty.
QString GetDriveRoot(const QString& path) {
    if (IsUNCPath(path)) {
        const qsizetype serverEnd = path.indexOf(Backslash, 2);
        if (serverEnd > 2) {
            const qsizetype shareEnd = path.indexOf(Backslash, serverEnd + 1);
            if (shareEnd >= 0)
                return path.left(shareEnd + 1);
        }
        return path;
    }
    if (IsNTDevicePath(path))
        return path;
    if (HasDriveLetter(path))
        return path.left(2) + Backslash;
    return {};
}

// Removes an "X:" prefix (whatever X is) and one leading backslash, then keeps what is before the
// last backslash. For example, "C:\\a\\b\\f.mp3" gives "a\\b" and "C:\\f.mp3" gives empty.
QString RelativeFolderOf(const QString& path) {
    QString rest = path.size() >= 2 && path[1] == u':' ? path.mid(2) : path;
    if (rest.startsWith(Backslash))
        rest.remove(0, 1);
    const qsizetype last = rest.lastIndexOf(Backslash);
    return last >= 0 ? rest.left(last) : QString();
}

QString DriveTypeName(quint16 driveType) {
    switch (driveType) {
    case dtRemovable:
        return QStringLiteral("REMOVABLE");
    case dtFixed:
        return QStringLiteral("FIXED");
    case dtRemote:
        return QStringLiteral("REMOTE");
    case dtCDROM:
        return QStringLiteral("CD-ROM");
    case dtRAMDisk:
        return QStringLiteral("RAMDisk");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

bool IsAudioFile(const QString& fileName) {
    return WordInList(ExtensionOf(fileName), AudioExtensionList());
}

bool IsVideoFile(const QString& fileName) {
    return WordInList(ExtensionOf(fileName), VideoExtensionList());
}

bool IsMediaFile(const QString& fileName) {
    return IsAudioFile(fileName) || IsVideoFile(fileName);
}

// Rounds up to whole clusters: 5000 bytes with 4096-byte clusters gives 8192, 0 stays 0, and a
// cluster size of 0 or less leaves the size as it is.
qint64 FileSizeOnDisk(qint64 size, qint64 clusterSize) {
    if (clusterSize <= 0)
        return size;
    return (size + clusterSize - 1) / clusterSize * clusterSize;
}

namespace {

// The host's rule for an absolute path; a relative path has no volume.
std::optional<TPathLocation> LocateAbsolute(IVolumeServices& services, const QString& path) {
    // Only text starting with '/' reaches Locate.
    if (!path.startsWith(u'/'))
        return std::nullopt;
    return services.Locate(path);
}

} // namespace

// A drive root is a mount point whose volume is marked WholeVolume; a mount point of any other
// volume counts as a folder.
TPathKind HostPathKind(IVolumeServices& services, const QString& path) {
    const std::optional<TPathLocation> location = LocateAbsolute(services, path);
    if (!location)
        return pkNone;
    return location->IsMountPoint && location->Volume.WholeVolume ? pkDriveRoot : pkFolder;
}

QString HostDriveRoot(IVolumeServices& services, const QString& path) {
    const std::optional<TPathLocation> location = LocateAbsolute(services, path);
    return location ? location->Volume.MountPoint : QString();
}

quint64 HostVolumeDevice(IVolumeServices& services, const QString& path) {
    const std::optional<TPathLocation> location = LocateAbsolute(services, path);
    return location ? location->Volume.Device : 0;
}

quint16 GetDriveType(IVolumeServices& services, const QString& path) {
    const quint16 type = services.DriveType(path);
    // A system volume that the host calls removable is reported as fixed, which also keeps it out
    // of IsFormattable and changes its image index.
    if (type == dtRemovable && services.IsSystemVolume(path))
        return dtFixed;
    return type;
}

bool IsFormattable(IVolumeServices& services, const QString& path) {
    // All three must hold: the path is a whole volume's mount point, it is not a system volume,
    // and its drive type is removable.
    if (HostPathKind(services, path) != pkDriveRoot || services.IsSystemVolume(path))
        return false;
    return services.DriveType(path) == dtRemovable;
}

bool DriveAvailable(IVolumeServices& services, const QString& path, quint64 device) {
    const std::optional<TPathLocation> location = LocateAbsolute(services, path);
    // A recorded device of 0 accepts any located path. Otherwise the located volume must still
    // carry that device number.
    return location && (device == 0 || location->Volume.Device == device);
}

qint64 GetClusterSize(IVolumeServices& services, const QString& path) {
    const QString root = HostDriveRoot(services, path);
    if (root.isEmpty())
        return 0;
    const std::optional<TDiskFreeSpace> space = services.DiskFreeSpace(root);
    return space ? space->BytesPerCluster : 0;
}

qint64 GetDiskFree(IVolumeServices& services, const QString& path) {
    const QString root = HostDriveRoot(services, path);
    if (root.isEmpty())
        return 0;
    const std::optional<TDiskFreeSpace> space = services.DiskFreeSpace(root);
    // Free bytes are the bytes per cluster times the free clusters, so space inside partly used
    // clusters is not counted.
    return space ? space->BytesPerCluster * space->FreeClusters : 0;
}

bool GetDiskSpace(IVolumeServices& services, const QString& path, qint64& size, qint64& used) {
    // Both outputs are zeroed first, so every false return leaves them at 0.
    size = 0;
    used = 0;
    const QString root = HostDriveRoot(services, path);
    if (root.isEmpty())
        return false;
    const std::optional<TDiskFreeSpace> space = services.DiskFreeSpace(root);
    if (!space)
        return false;
    size = space->BytesPerCluster * space->TotalClusters;
    // Used bytes are the total clusters minus the free ones, in bytes: 1000 clusters of 4096 bytes
    // with 250 free gives 3072000.
    used = space->BytesPerCluster * (space->TotalClusters - space->FreeClusters);
    return true;
}

QString GetJunctionTarget(IVolumeServices& services, const QString& path) {
    const std::optional<TPathLocation> location = LocateAbsolute(services, path);
    // The result is empty unless the path is the mount point of a whole volume, the same test
    // HostPathKind uses for a drive root.
    if (!location || !location->IsMountPoint || !location->Volume.WholeVolume)
        return {};
    return location->Volume.Source;
}

int DriveImageIndex(IVolumeServices& services, const QString& path, quint16& driveType, QString& mountPoint) {
    driveType = GetDriveType(services, path);
    mountPoint = GetJunctionTarget(services, path);
    // A path with a mount-point target takes one of two indexes, chosen only by whether it is
    // removable. The other paths are indexed by drive type, with a RAM disk sharing the fixed
    // drives' index.
    if (!mountPoint.isEmpty())
        return driveType == dtRemovable ? 43 : 38;
    switch (driveType) {
    case dtRemovable:
        return 40;
    case dtFixed:
    case dtRAMDisk:
        return 35;
    case dtRemote:
        return 36;
    case dtCDROM:
        return 46;
    default:
        return 45;
    }
}

std::unique_ptr<IVolumeHandle> OpenVolume(IVolumeServices& services, const QString& path) {
    const quint16 type = GetDriveType(services, path);
    // Remote, RAM-disk and unknown drive types get no handle.
    if (type != dtRemovable && type != dtFixed && type != dtCDROM)
        return nullptr;
    if (services.IsSystemVolume(path))
        return nullptr;
    return services.OpenVolume(path);
}

bool EjectVolume(IVolumeServices& services, const QString& path, const TWaitFunction& wait) {
    const std::unique_ptr<IVolumeHandle> volume = OpenVolume(services, path);
    if (!volume)
        return false;
    bool locked = false;
    // The loop stops at the first successful lock; the wait runs only after a failure, through the
    // given function when there is one, else by sleeping the calling thread.
    for (int attempt = 0; attempt < LockAttempts && !locked; ++attempt) {
        locked = volume->Lock();
        if (!locked) {
            if (wait)
                wait(LockRetryMilliseconds);
            else
                QThread::msleep(LockRetryMilliseconds);
        }
    }
    if (!locked)
        return false;
    // Dismount and eject are reached only with the lock held; true is returned once both calls
    // have returned.
    volume->Dismount();
    volume->EjectMedia();
    return true;
}

bool GetUSBDriveDetails(IVolumeServices& services, const QString& path, QString& model, QString& serial) {
    const TUSBDetails details = services.USBDetails(path);
    model = details.Model.trimmed();
    serial = details.Serial.trimmed();
    // The values are trimmed first, so a model or serial made only of blanks counts as not found.
    return !model.isEmpty() || !serial.isEmpty();
}
