#include "CliCommand.h"

#include "DrivesListing.h"
#include "HostServices.h"
#include "IVolumeServices.h"

namespace {

int Drives(const QStringList&) {
    const std::unique_ptr<IVolumeServices> services = CreateHostVolumeServices();
    QByteArray text;
    for (const QString& line : DrivesListing(*services))
        text += line.toUtf8() + '\n';
    WriteOut(text);
    return ExitOk;
}

} // namespace

QList<TCliCommand> DriveCommands() {
    return {{"drives", "", "list the removable volumes offered as destinations", 0, 0, Drives}};
}
