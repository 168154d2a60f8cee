#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include "IFormatRunner.h"

// A format program and its argument list; never run through a shell.
struct TMkfsCommand {
    QString Program;
    QStringList Arguments;
};

// The mkfs program that makes the requested file system (or the device's current one, named as
// the operator knows it, when the request names none) with the requested allocation unit.
// sectorSize: the device's logical sector size; regularFile: an image file, which the programs
// must be told to accept. nullopt when the type or size cannot be made.
std::optional<TMkfsCommand> MkfsCommand(const QString& device, const TFormatRequest& request,
                                        const QString& currentType, int sectorSize, bool regularFile);

// Formats through the mkfs programs where this process may run them on the device (the
// administrator) and an allocation unit is asked for or UDisks2 does not run; otherwise through
// UDisks2, which a desktop user may use within the system's policy but which cannot set an
// allocation unit. Unmounting and mounting go the same way. Worker threads only.
class TLinuxFormatRunner : public IFormatRunner {
public:
    TLinuxFormatRunner();
    // For tests: whether mkfs may run, whether UDisks2 is used, and on which bus.
    TLinuxFormatRunner(bool mayRunMkfs, bool useUDisks2,
                       const QDBusConnection& bus = QDBusConnection::systemBus());

    int Unmount(const QString& device, const QString& mountPoint) override;
    std::unique_ptr<IFormatProcess> Formatter(const QString& device, const TFormatRequest& request) override;
    int Label(const QString& device, const QString& label) override;
    TMountResult Mount(const QString& device, const QString& mountPoint) override;

private:
    bool FMayRunMkfs;
    bool FUseUDisks2;
    QDBusConnection FBus;
};
