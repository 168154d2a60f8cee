/*
 * Builds a text table of removable drives, with a header row and one row per distinct mount point
 * that is a drive root. DrivesListing walks the mounted volumes, skips repeated mount points, and
 * gathers each kept drive's columns through DriveColumns. AlignColumns then turns the rows into
 * padded lines.
 */
#include "DrivesListing.h"

#include <algorithm>

#include <QSet>

#include "DriveUtils.h"
#include "QelStrings.h"

namespace {

QStringList DriveColumns(IVolumeServices& services, const QString& mountPoint) {
    const quint16 type = GetDriveType(services, mountPoint);
    // If the volume information is absent, a default TVolumeInformation supplies the file system
    // and label.
    const TVolumeInformation info = services.VolumeInformation(mountPoint).value_or(TVolumeInformation());
    qint64 size = 0;
    qint64 used = 0;
    GetDiskSpace(services, mountPoint, size, used);
    QString model;
    QString serial;
    GetUSBDriveDetails(services, mountPoint, model, serial);
    // These entries must stay in the same order as the header columns in DrivesListing; Free is
    // computed as size minus used.
    return {mountPoint,
            DriveTypeName(type),
            info.FileSystem,
            SizeText(size),
            SizeText(size - used),
            SizeText(GetClusterSize(services, mountPoint)),
            info.Label,
            model,
            serial};
}

// Pads every column but the last to its widest entry.
QStringList AlignColumns(const QList<QStringList>& rows) {
    // Widths grow to the column count of the longest row.
    QList<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    QStringList lines;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        // Trimming drops the padding left at the end when trailing columns are empty.
        lines.append(line.trimmed());
    }
    return lines;
}

} // namespace

QStringList DrivesListing(IVolumeServices& services) {
    QList<QStringList> rows{{QStringLiteral("Mount point"), QStringLiteral("Type"),
                             QStringLiteral("File system"), QStringLiteral("Size"), QStringLiteral("Free"),
                             QStringLiteral("Cluster"), QStringLiteral("Label"), QStringLiteral("USB model"),
                             QStringLiteral("USB serial")}};
    QSet<QString> listed;
    for (const TMountedVolume& volume : services.MountedVolumes()) {
        // A mount point mounted over again is one destination.
        if (listed.contains(volume.MountPoint))
            continue;
        // The mount point is recorded before the filter, so later repeats of a rejected mount
        // point are skipped too.
        listed.insert(volume.MountPoint);
        if (HostPathKind(services, volume.MountPoint) == pkDriveRoot &&
            GetDriveType(services, volume.MountPoint) == dtRemovable)
            rows.append(DriveColumns(services, volume.MountPoint));
    }
    return AlignColumns(rows);
}
