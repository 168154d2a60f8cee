#pragma once

#include <memory>

#include "IAttachedImage.h"
#include "UDisks2.h"

// An image file attached through UDisks2 (Manager.LoopSetup) and mounted by it; see
// IAttachedImage. Main thread only.
class TLoopImage : public IAttachedImage {
public:
    // Raises EOSError when the image cannot be attached and mounted; nothing stays attached then.
    static std::unique_ptr<TLoopImage> Attach(const QString& image, const QString& blankFileSystem,
                                              const QDBusConnection& bus = QDBusConnection::systemBus());
    ~TLoopImage() override;

    QString MountPoint() const override { return FMountPoint; }
    QString Device() const override { return FDevice; }

private:
    TLoopImage(const QDBusConnection& bus, QString blockObject);
    void Mount();

    TUDisks2 FUDisks2;
    QString FBlockObject;
    QString FDevice;
    QString FMountPoint;
};
