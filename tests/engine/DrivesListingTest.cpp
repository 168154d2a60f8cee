/*
 * Checks the drive listing text built from a fake host. The listing has a header line and then one
 * line per listed volume, with columns separated by runs of spaces. Only removable volumes that
 * are whole and not on a system disk appear. Bind mounts, shares and fixed disks are left out.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "DrivesListing.h"
#include "FakeVolumeServices.h"

namespace {

TFakeVolume Volume(const QString& mountPoint, quint64 device, quint16 type) {
    TFakeVolume v;
    // The device number also names the device node, for example 3 gives "/dev/dev3"; the volume
    // counts as a whole volume.
    v.Mount = {mountPoint, QStringLiteral("/dev/dev%1").arg(device), device, true};
    v.DriveType = type;
    return v;
}

QStringList Columns(const QString& line) {
    // Splitting on two or more spaces keeps names with single spaces, such as "Mount point", in
    // one column.
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    return line.split(gap);
}

} // namespace

TEST(DrivesListing, ListsRemovableVolumesOnly) {
    TFakeVolumeServices host;
    host.Mount(Volume("/", 1, dtFixed)).System = true;
    // A system disk on a USB drive stays off the list.
    host.Mount(Volume("/boot", 2, dtRemovable)).System = true;
    TFakeVolume& stick = host.Mount(Volume("/media/op/STICK", 3, dtRemovable));
    // 32768-byte clusters: 1000 of them make 32768000 bytes, listed as 31.3MB, and 250 free make
    // 8192000 bytes, listed as 7.8MB.
    stick.FreeSpace = TDiskFreeSpace{32768, 1000, 250};
    stick.Information = TVolumeInformation{"STICK", 0x1234abcd, "FAT32", {}};
    stick.USB = {"SanDisk Cruzer", "4C5300012307"};
    // Shares device 3 with the stick, but as a part mount it must not appear as a second line.
    TFakeVolume bind = Volume("/srv/music", 3, dtRemovable);
    bind.Mount.WholeVolume = false;
    host.Mount(bind);
    host.Mount(Volume("/mnt/share", 4, dtRemote));
    host.Mount(Volume("/media/op/BLANK", 5, dtRemovable));

    const QStringList lines = DrivesListing(host);
    // The header, STICK and BLANK make the three lines.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Columns(lines[0]), QStringList({"Mount point", "Type", "File system", "Size", "Free", "Cluster",
                                              "Label", "USB model", "USB serial"}));
    EXPECT_EQ(Columns(lines[1]), QStringList({"/media/op/STICK", "REMOVABLE", "FAT32", "31.3MB", "7.8MB",
                                              "32KB", "STICK", "SanDisk Cruzer", "4C5300012307"}));
    // A volume that answers nothing still shows where it is.
    EXPECT_EQ(Columns(lines[2]), QStringList({"/media/op/BLANK", "REMOVABLE", "none", "none", "none"}));
    // Columns line up under the header.
    EXPECT_EQ(lines[1].indexOf("REMOVABLE"), lines[0].indexOf("Type"));
    EXPECT_EQ(lines[1].indexOf("SanDisk"), lines[0].indexOf("USB model"));
}

TEST(DrivesListing, HeaderOnlyWithoutRemovableVolumes) {
    TFakeVolumeServices host;
    host.Mount(Volume("/", 1, dtFixed)).System = true;
    EXPECT_EQ(DrivesListing(host).size(), 1);
}
