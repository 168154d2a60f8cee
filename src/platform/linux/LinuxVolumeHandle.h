#pragma once

#include <memory>

#include <QString>

#include "IVolumeServices.h"

class TUDisks2;

// One block device taken through the eject steps: its file system is unmounted everywhere
// ("lock"), checked to be gone ("dismount"), then the medium is ejected or the drive powered
// off. Goes through UDisks2 when it knows the device, else straight to the kernel, which needs
// the rights of the administrator. Main thread only.
class TLinuxVolumeHandle : public IVolumeHandle {
public:
    // udisks and blockObject may be empty; the handle then uses the kernel.
    TLinuxVolumeHandle(quint64 device, const QString& deviceNode, const QString& diskNode,
                       std::unique_ptr<TUDisks2> udisks, const QString& blockObject);
    ~TLinuxVolumeHandle() override;

    bool Lock() override;
    void Dismount() override;
    void EjectMedia() override;

private:
    QStringList MountPoints() const;

    quint64 FDevice;
    QString FDeviceNode;
    QString FDiskNode;
    std::unique_ptr<TUDisks2> FUDisks2;
    QString FBlockObject;
};
