/*
 * Implements the drives command. It prints the host's removable-volume listing line by line, or
 * one explanatory line when the listing holds nothing past its header. Both cases exit 0, since
 * having no volume is not an error.
 */
#include "CliCommand.h"

#include "DrivesListing.h"
#include "HostServices.h"
#include "IVolumeServices.h"

namespace {

int Drives(const TCliArgs&) {
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    const QStringList lines = DrivesListing(*services);
    // The listing's first line is its header.
    if (lines.size() <= 1) {
        WriteOut("No removable drives to offer: no removable volume is mounted (folders and image files "
                 "can be given as destinations instead).\n");
        return ExitOk;
    }
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + '\n';
    WriteOut(text);
    return ExitOk;
}

} // namespace

QList<TCliCommand> DriveCommands() {
    return {{"drives", "", "list the removable volumes offered as destinations", {}, {}, 0, 0, Drives}};
}
