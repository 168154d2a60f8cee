#pragma once

#include <memory>

#include "IAttachedImage.h"
#include "UDisks2.h"

// An image file attached through UDisks2 (Manager.LoopSetup) and mounted by it; see
// IAttachedImage. While it lives its loop device is one of the process's attached images, which
// count as removable drives. Main thread only.
class TLoopImage : public IAttachedImage {
public:
    // Raises EOSError when the image cannot be attached and mounted; nothing stays attached then.
    static std::unique_ptr<TLoopImage> Attach(const QString& image, const QString& blankFileSystem,
                                              const QDBusConnection& bus = QDBusConnection::systemBus());
    ~TLoopImage() override;

    QString MountPoint() const override { return FMountPoint; }
    QString Device() const override { return FDevice; }

private:
    TLoopImage(const QDBusConnection& bus, QString image, QString blockObject);
    void Mount();

    TUDisks2 FUDisks2;
    QString FImage; // canonical path
    QString FBlockObject;
    QString FDevice;
    QString FMountPoint;
};

// The device node is the loop device of an image this process attached and still holds.
// Thread-safe: the volume services ask from workers.
bool IsAttachedImage(const QString& deviceNode);
