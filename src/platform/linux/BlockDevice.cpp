/*
 * Reads what udev and sysfs tell of a block device given by its device number: its nodes, whether
 * it is removable, its file system, its USB identity, its port path and its loop backing file.
 * ReadBlockDevice takes disk-level facts from the whole disk that holds a partition. BackingDisks
 * follows sysfs "slaves" folders to name every disk a device stacks on. Two helpers map a device
 * node to its number and recognise loop device nodes.
 */
#include "BlockDevice.h"

#include <memory>

#include <libudev.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using TUdev = std::unique_ptr<udev, decltype(&udev_unref)>;
using TUdevDevice = std::unique_ptr<udev_device, decltype(&udev_device_unref)>;

QString Text(const char* value) {
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString Property(udev_device* device, const char* name) {
    return Text(udev_device_get_property_value(device, name));
}

QString SysAttribute(udev_device* device, const char* name) {
    return device ? Text(udev_device_get_sysattr_value(device, name)) : QString();
}

// udev's encoded texts keep spaces and other bytes as \xHH.
QString DecodeUdevText(const QString& encoded) {
    QByteArray bytes;
    const QByteArray in = encoded.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        bool ok = false;
        // A backslash, an 'x' and two hex digits become one byte, so "\x20" gives a space and i
        // skips the three bytes after the backslash. Anything else is copied as it stands.
        const int code = in[i] == '\\' && in.mid(i + 1, 1) == "x" ? in.mid(i + 2, 2).toInt(&ok, 16) : 0;
        if (ok && in.mid(i + 2, 2).size() == 2) {
            bytes.append(char(code));
            i += 3;
        } else {
            bytes.append(in[i]);
        }
    }
    // The bytes are gathered first, so a multi-byte UTF-8 character escaped byte by byte decodes
    // as one character.
    return QString::fromUtf8(bytes).trimmed();
}

QString JoinWords(const QString& first, const QString& second) {
    return (first + u' ' + second).trimmed();
}

bool OnRemovableBus(udev_device* device) {
    // The device counts as on a removable bus when any ancestor belongs to one of these
    // subsystems.
    for (const char* subsystem : {"usb", "firewire", "ieee1394", "memstick"})
        if (udev_device_get_parent_with_subsystem_devtype(device, subsystem, nullptr))
            return true;
    // An SD card, not built-in eMMC storage.
    udev_device* card = udev_device_get_parent_with_subsystem_devtype(device, "mmc", nullptr);
    return card && SysAttribute(card, "type") == u"SD";
}

void ReadUSBIdentity(udev_device* device, TBlockDeviceFacts& facts) {
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (!usb)
        return;
    // The udev properties are used only when udev reports the USB bus. The encoded forms come
    // first because they keep spaces; the plain properties are the fallback.
    if (Property(device, "ID_BUS") == u"usb") {
        const QString vendor = DecodeUdevText(Property(device, "ID_VENDOR_ENC"));
        const QString model = DecodeUdevText(Property(device, "ID_MODEL_ENC"));
        facts.USBModel = JoinWords(vendor.isEmpty() ? Property(device, "ID_VENDOR") : vendor,
                                   model.isEmpty() ? Property(device, "ID_MODEL") : model);
        facts.USBSerial = Property(device, "ID_SERIAL_SHORT");
    }
    // Without the udev database the drive's own inquiry texts and the USB serial remain.
    if (facts.USBModel.isEmpty()) {
        // The SCSI inquiry vendor and model come first; without a SCSI parent, the USB
        // descriptor's manufacturer and product are used.
        udev_device* scsi = udev_device_get_parent_with_subsystem_devtype(device, "scsi", "scsi_device");
        facts.USBModel = scsi ? JoinWords(SysAttribute(scsi, "vendor"), SysAttribute(scsi, "model"))
                              : JoinWords(SysAttribute(usb, "manufacturer"), SysAttribute(usb, "product"));
    }
    if (facts.USBSerial.isEmpty())
        facts.USBSerial = SysAttribute(usb, "serial");
}

QString SysfsDirOf(quint64 device) {
    // /sys/dev/block/MAJOR:MINOR is a link, and its canonical path is the device's sysfs folder.
    // The result is empty when the link is missing.
    return QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device)))
        .canonicalFilePath();
}

void CollectDisks(const QString& sysfsDir, QSet<QString>& disks, int depth) {
    // The depth limit bounds the recursion through slave folders at 8 levels.
    if (sysfsDir.isEmpty() || depth > 8)
        return;
    // A partition's folder holds a "partition" file, so its parent folder is the disk:
    // ".../sda/sda1" records "sda".
    const QString diskDir =
        QFileInfo::exists(sysfsDir + QStringLiteral("/partition")) ? QFileInfo(sysfsDir).path() : sysfsDir;
    disks.insert(QFileInfo(diskDir).fileName());
    // The slaves of both the partition and its disk are followed, so stacked devices built on
    // either lead down to their underlying disks.
    for (const QString& dir : {sysfsDir, diskDir}) {
        const QDir slaves(dir + QStringLiteral("/slaves"));
        for (const QFileInfo& slave : slaves.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            CollectDisks(slave.canonicalFilePath(), disks, depth + 1);
    }
}

} // namespace

std::optional<TBlockDeviceFacts> ReadBlockDevice(quint64 device) {
    const TUdev context(udev_new(), &udev_unref);
    if (!context)
        return std::nullopt;
    const TUdevDevice block(udev_device_new_from_devnum(context.get(), 'b', dev_t(device)),
                            &udev_device_unref);
    if (!block)
        return std::nullopt;
    // A partition is looked up through its parent disk; a whole disk stands for itself.
    udev_device* disk = Text(udev_device_get_devtype(block.get())) == u"disk"
                            ? block.get()
                            : udev_device_get_parent_with_subsystem_devtype(block.get(), "block", "disk");
    TBlockDeviceFacts facts;
    facts.DeviceNode = Text(udev_device_get_devnode(block.get()));
    // Without a parent disk, the device's own node stands for the disk.
    facts.DiskNode = disk ? Text(udev_device_get_devnode(disk)) : facts.DeviceNode;
    // The device counts as removable when the disk's kernel flag is set or when the device hangs
    // off a removable bus.
    facts.Removable = (disk && SysAttribute(disk, "removable") == u"1") || OnRemovableBus(block.get());
    facts.FsType = Property(block.get(), "ID_FS_TYPE");
    facts.FsVersion = Property(block.get(), "ID_FS_VERSION");
    facts.FsLabel = DecodeUdevText(Property(block.get(), "ID_FS_LABEL_ENC"));
    if (facts.FsLabel.isEmpty())
        facts.FsLabel = Property(block.get(), "ID_FS_LABEL");
    facts.FsUuid = Property(block.get(), "ID_FS_UUID");
    ReadUSBIdentity(block.get(), facts);
    if (disk) {
        facts.PortPath = Property(disk, "ID_PATH");
        facts.LoopBackingFile = SysAttribute(disk, "loop/backing_file");
    }
    return facts;
}

QSet<QString> BackingDisks(quint64 device) {
    QSet<QString> disks;
    // Major number 0 belongs to devices with no block device behind them, so the set stays empty
    // for those.
    if (major(device) != 0)
        CollectDisks(SysfsDirOf(device), disks, 0);
    return disks;
}

quint64 BlockDeviceNumber(const QString& deviceNode) {
    struct stat info {};
    if (stat(QFile::encodeName(deviceNode).constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return 0;
    return info.st_rdev;
}

bool IsLoopDeviceNode(const QString& deviceNode) {
    // "/dev/loop" is 9 characters long, so a digit must follow it: "/dev/loop3" qualifies and
    // "/dev/loop-control" does not.
    return deviceNode.startsWith(QStringLiteral("/dev/loop")) && deviceNode.size() > 9 &&
           deviceNode.at(9).isDigit();
}
