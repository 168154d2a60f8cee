#pragma once

#include <functional>

#include <QString>
#include <QtGlobal>

#include "IVolumeServices.h"

// Operations on a destination as a storage device. All functions are stateless and may run on
// the main thread or a worker, except EjectVolume and GetUSBDriveDetails (main thread only).
// None of them shows a dialog.

// ---- Path text in the backslash form of planned paths and drive letters.
bool IsUNCPath(const QString& path);
bool IsNTDevicePath(const QString& path);
bool HasDriveLetter(const QString& path);
bool IsUNCShareRoot(const QString& path);
bool IsRootPath(const QString& path);
bool IsRootOrDrive(const QString& path);
// A planned item whose relative path satisfies this is a folder entry, not a file.
bool EndsWithPathDelimiter(const QString& path);
bool IsDriveRootPath(const QString& text);
QString GetDriveRoot(const QString& path);
QString RelativeFolderOf(const QString& path);

// ---- Texts and codes.
QString DriveTypeName(quint16 driveType);

// ---- Media files by extension.
bool IsAudioFile(const QString& fileName);
bool IsVideoFile(const QString& fileName);
bool IsMediaFile(const QString& fileName);

// Bytes a file of the given size occupies on a volume with the given cluster size.
qint64 FileSizeOnDisk(qint64 size, qint64 clusterSize);

// ---- Host paths. On this host a drive root is the mount point of a volume; anything else
// that exists is a folder. Callers use these where the path text rules above would never see
// a root in a host path.
enum TPathKind { pkNone, pkDriveRoot, pkFolder };

TPathKind HostPathKind(IVolumeServices& services, const QString& path);
// The mount point of the volume the path lives on; empty when there is none (the path does not
// exist or is relative).
QString HostDriveRoot(IVolumeServices& services, const QString& path);
// Device number of the path's volume, recorded by a destination row; 0 when there is none.
quint64 HostVolumeDevice(IVolumeServices& services, const QString& path);

// The drive type of a path; a volume that carries the system is never reported removable.
quint16 GetDriveType(IVolumeServices& services, const QString& path);
// A destination may be formatted only when it is a whole volume of a removable drive that carries
// nothing of the running system.
bool IsFormattable(IVolumeServices& services, const QString& path);
// True while the path still lives on the device recorded for its row; a mount point whose
// volume went away is a folder of another volume then. A recorded device of 0 only asks that
// the path exists.
bool DriveAvailable(IVolumeServices& services, const QString& path, quint64 device);

// Capacity queries never fail: a failing query gives 0 (and false from GetDiskSpace).
qint64 GetClusterSize(IVolumeServices& services, const QString& path);
qint64 GetDiskFree(IVolumeServices& services, const QString& path);
bool GetDiskSpace(IVolumeServices& services, const QString& path, qint64& size, qint64& used);

// What is mounted at the path (its device) when the path is a volume's mount point; else empty.
QString GetJunctionTarget(IVolumeServices& services, const QString& path);
// Image index of the destination's explore button; also gives the drive type and the mount-point
// target.
int DriveImageIndex(IVolumeServices& services, const QString& path, quint16& driveType, QString& mountPoint);

// Opens the path's volume for the eject steps: only removable drives, fixed drives and CD-ROMs,
// never a volume of the system (no handle). Raises EOSError when the system refuses.
std::unique_ptr<IVolumeHandle> OpenVolume(IVolumeServices& services, const QString& path);

using TWaitFunction = std::function<void(int milliseconds)>;
// True only when the medium was ejected. A volume still in use after 20 attempts gives false;
// a refused dismount or eject raises EOSError. The wait between attempts is replaceable.
bool EjectVolume(IVolumeServices& services, const QString& path, const TWaitFunction& wait = {});

// True when a model or serial was found; both start empty.
bool GetUSBDriveDetails(IVolumeServices& services, const QString& path, QString& model, QString& serial);
