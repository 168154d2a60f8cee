/*
 * Keeps the fake host's volumes in a list and its existing folders in a set, both behind one
 * recursive lock. Every query resolves its path through VolumeOf to the innermost volume
 * containing it. Operations append a line to Calls. The handle that OpenVolume returns acts on the
 * volume's fields by reference and appends to the same Calls, so a test may script failures before
 * or after opening.
 */
#include "FakeVolumeServices.h"

#include <cerrno>
#include <mutex>

#include <QDir>

#include "OSError.h"

namespace {

// Matches whole path components only: /media/a contains /media/a and /media/a/x but not /media/ab,
// and "/" contains every absolute path.
bool IsInside(const QString& path, const QString& mountPoint) {
    if (mountPoint == u'/')
        return path.startsWith(u'/');
    return path == mountPoint || path.startsWith(mountPoint + u'/');
}

// Zero raises nothing, so callers pass an error field straight through.
void Raise(int code, const QString& what) {
    if (code != 0)
        throw EOSError(code, what + QStringLiteral(": ") + SysErrorMessage(code));
}

class TFakeVolumeHandle : public IVolumeHandle {
public:
    TFakeVolumeHandle(TFakeVolume& volume, QStringList& calls) : FVolume(volume), FCalls(calls) {}
    ~TFakeVolumeHandle() override { FCalls.append(QStringLiteral("Close")); }

    // BusyLocks counts down once per refused attempt and the lock succeeds at zero: 2 refuses
    // twice, then locks. A negative value never changes, so every attempt is refused.
    bool Lock() override {
        FCalls.append(QStringLiteral("Lock"));
        if (FVolume.BusyLocks == 0)
            return true;
        if (FVolume.BusyLocks > 0)
            --FVolume.BusyLocks;
        return false;
    }
    void Dismount() override {
        FCalls.append(QStringLiteral("Dismount"));
        Raise(FVolume.DismountError, QStringLiteral("Dismount"));
    }
    void EjectMedia() override {
        FCalls.append(QStringLiteral("Eject"));
        Raise(FVolume.EjectError, QStringLiteral("Eject"));
    }

private:
    TFakeVolume& FVolume;
    QStringList& FCalls;
};

} // namespace

TFakeVolume& TFakeVolumeServices::Mount(const TFakeVolume& volume) {
    const std::lock_guard lock(FLock);
    FVolumes.push_back(volume);
    return FVolumes.back();
}

void TFakeVolumeServices::Unmount(const QString& mountPoint) {
    const std::lock_guard lock(FLock);
    // Searches from the back so the latest mount at that point is removed, uncovering an earlier
    // one there. std::next(it).base() is the forward iterator to the same element.
    for (auto it = FVolumes.rbegin(); it != FVolumes.rend(); ++it)
        if (it->Mount.MountPoint == mountPoint) {
            FVolumes.erase(std::next(it).base());
            // Without this folder the old mount point would not exist on the volume beneath it,
            // and lookups there would fail.
            FFolders.insert(mountPoint);
            return;
        }
}

void TFakeVolumeServices::Clear() {
    const std::lock_guard lock(FLock);
    FVolumes.clear();
    FFolders.clear();
    Calls.clear();
}

void TFakeVolumeServices::AddFolder(const QString& path) {
    const std::lock_guard lock(FLock);
    FFolders.insert(QDir::cleanPath(path));
}

TFakeVolume& TFakeVolumeServices::MountSystemDisk() {
    // The lock is recursive because Mount takes it again below.
    const std::lock_guard lock(FLock);
    TFakeVolume system;
    system.Mount = {QStringLiteral("/"), QStringLiteral("/dev/sda1"), 1, true};
    system.DriveType = dtFixed;
    system.System = true;
    system.FreeSpace = TDiskFreeSpace{4096, 1'000'000, 500'000};
    system.Information = TVolumeInformation{QString(), 1, QStringLiteral("ext4"), {}};
    return Mount(system);
}

QList<TMountedVolume> TFakeVolumeServices::MountedVolumes() {
    const std::lock_guard lock(FLock);
    QList<TMountedVolume> mounts;
    for (const TFakeVolume& volume : FVolumes)
        mounts.append(volume.Mount);
    return mounts;
}

// Every caller holds the lock. With >=, the later of equal mount points wins, so a newer mount
// hides an older one. A deeper path counts only as a registered folder: with "/" mounted, /media/x
// resolves only after AddFolder.
TFakeVolume* TFakeVolumeServices::VolumeOf(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    TFakeVolume* best = nullptr;
    for (TFakeVolume& volume : FVolumes)
        if (IsInside(clean, volume.Mount.MountPoint) &&
            (!best || volume.Mount.MountPoint.size() >= best->Mount.MountPoint.size()))
            best = &volume;
    if (!best)
        return nullptr;
    const bool exists = clean == best->Mount.MountPoint || FFolders.contains(clean);
    return exists ? best : nullptr;
}

std::optional<TPathLocation> TFakeVolumeServices::Locate(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    if (!volume)
        return std::nullopt;
    return TPathLocation{volume->Mount, QDir::cleanPath(path) == volume->Mount.MountPoint};
}

quint16 TFakeVolumeServices::DriveType(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    return volume ? volume->DriveType : dtNoRootDir;
}

bool TFakeVolumeServices::IsSystemVolume(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    return volume && volume->System;
}

std::optional<TDiskFreeSpace> TFakeVolumeServices::DiskFreeSpace(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    return volume ? volume->FreeSpace : std::nullopt;
}

std::optional<TVolumeInformation> TFakeVolumeServices::VolumeInformation(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    return volume ? volume->Information : std::nullopt;
}

TUSBDetails TFakeVolumeServices::USBDetails(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    return volume ? volume->USB : TUSBDetails();
}

TDriveSlot TFakeVolumeServices::DriveSlot(const QString& path) {
    const std::lock_guard lock(FLock);
    const TFakeVolume* volume = VolumeOf(path);
    return volume ? volume->Slot : TDriveSlot();
}

std::unique_ptr<IVolumeHandle> TFakeVolumeServices::OpenVolume(const QString& path) {
    const std::lock_guard lock(FLock);
    TFakeVolume* volume = VolumeOf(path);
    // Recorded before the checks, so failed opens also show in Calls.
    Calls.append(QStringLiteral("Open ") + path);
    if (!volume)
        Raise(ENOENT, path);
    Raise(volume->OpenError, path);
    // The handle reads the volume's current error fields on each call and logs Close when
    // destroyed.
    return std::make_unique<TFakeVolumeHandle>(*volume, Calls);
}

int TFakeVolumeServices::SetVolumeLabel(const QString& path, const QString& label) {
    const std::lock_guard lock(FLock);
    TFakeVolume* volume = VolumeOf(path);
    Calls.append(QStringLiteral("Label ") + path + QStringLiteral(" \"") + label + u'"');
    if (!volume)
        return ENOENT;
    if (volume->LabelError != 0)
        return volume->LabelError;
    // A volume without information gets default information, so the label has a place to go.
    if (!volume->Information)
        volume->Information = TVolumeInformation();
    volume->Information->Label = label;
    return 0;
}

TMediumAccess TFakeVolumeServices::DropMediumCaches(const QString& path) {
    const std::lock_guard lock(FLock);
    TFakeVolume* volume = VolumeOf(path);
    Calls.append(QStringLiteral("Drop caches ") + path);
    // An unknown path still reports success, with only file pages dropped.
    if (!volume)
        return {QStringLiteral("file pages only"), 0};
    return {QStringLiteral("caches of ") + volume->Mount.Source + QStringLiteral(" dropped"),
            volume->CacheDropError};
}
