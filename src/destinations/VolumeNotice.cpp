/*
 * Builds the main-log line for a volume that came or went. An arrival asks the host's volume
 * services for the device, file system and label, and, when the setting allows, the USB model and
 * serial. A removal takes the same facts from the list's row for that mount point, or none if no
 * row is left. Whichever facts are not empty are joined into one bracketed tail after the mount
 * point.
 */
#include "VolumeNotice.h"

#include <optional>

#include <QStringList>

#include "DestinationHost.h"
#include "DriveFrame.h"
#include "DriveList.h"
#include "DriveUtils.h"
#include "VelmoConst.h"

namespace {

struct TNoticeFacts {
    QString Device;
    QString FileSystem;
    QString Label;
    QString Model;
    QString Serial;
};

TNoticeFacts HostFacts(IVolumeServices& services, const QString& mountPoint) {
    TNoticeFacts facts;
    // A path that is not a volume's own mount point would give the facts of the volume below it.
    if (HostPathKind(services, mountPoint) != pkDriveRoot)
        return facts;
    facts.Device = GetJunctionTarget(services, mountPoint);
    // When the volume information cannot be read, file system and label stay empty and simply drop
    // out of the details.
    if (const std::optional<TVolumeInformation> info = services.VolumeInformation(mountPoint)) {
        facts.FileSystem = info->FileSystem;
        facts.Label = info->Label;
    }
    // Model and serial are asked for only while the setting shows USB details, so with it off they
    // never appear in the line.
    if (Settings().ShowUSBDetails)
        GetUSBDriveDetails(services, mountPoint, facts.Model, facts.Serial);
    return facts;
}

TNoticeFacts RowFacts(const TDriveFrame& row) {
    // The row's mount point fills the Device field, so a removed row's line names its mount point
    // twice.
    return {row.MountPoint(), row.FileSystem(), row.DriveVolume(), row.USBModel(), row.USBSerial()};
}

} // namespace

QString VolumeNoticeText(const TDriveList& list, const QString& mountPoint, bool arrived) {
    const TDriveFrame* row = list.FindFrame(mountPoint);
    // A removal with no row left gives empty facts, and the line reads '<mount point>: volume
    // removed'.
    const TNoticeFacts facts = arrived ? HostFacts(list.Host().VolumeServices(), mountPoint)
                               : row   ? RowFacts(*row)
                                       : TNoticeFacts{};
    QStringList details;
    if (!facts.FileSystem.isEmpty())
        details << facts.FileSystem;
    if (!facts.Label.isEmpty())
        details << QStringLiteral("label \"") + facts.Label + u'"';
    if (!facts.Model.isEmpty())
        details << QStringLiteral("model ") + facts.Model;
    if (!facts.Serial.isEmpty())
        details << QStringLiteral("serial ") + facts.Serial;
    // A volume with a device, file system and label but no USB facts gives '<mount point>:
    // <device> inserted (<fs>, label "<label>")'.
    QString text = mountPoint + QStringLiteral(": ") +
                   (facts.Device.isEmpty() ? QStringLiteral("volume") : facts.Device) +
                   (arrived ? QStringLiteral(" inserted") : QStringLiteral(" removed"));
    if (!details.isEmpty())
        text += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + u')';
    return text;
}
