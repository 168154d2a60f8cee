#pragma once

#include <QHash>
#include <QString>

struct TDriveSlot;

// What a drive is called by where it sits, so that "slot 7 failed" points to a hole in the hub:
// the operator's name for its port from the slots file, else a short form of the port's path,
// else the name of the image file it stands for, else its device.
class TSlotNames {
public:
    // The slots file holds "port path = name" lines; "#" and ";" begin comments, and section
    // headers are allowed and ignored. A missing file names nothing.
    static TSlotNames Load(const QString& fileName);
    // "slots.ini" of the per-user folder.
    static QString DefaultFileName();

    QString NameOf(const TDriveSlot& slot) const;

    // "pci-0000:00:14.0-usb-0:3.2:1.0-scsi-0:0:0:0" becomes "14.0-3.2": the controller's place,
    // then the chain of hub ports.
    static QString ShortPortName(const QString& portPath);

private:
    QHash<QString, QString> FNames;
};
