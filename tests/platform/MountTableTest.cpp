/*
 * Tests ParseMountInfo and FindMount on a fixed table in the /proc/self/mountinfo line layout,
 * with major:minor device fields and octal escapes in paths.
 */
#include <gtest/gtest.h>

#include <sys/sysmacros.h>

#include "MountTable.h"

namespace {

// Nine lines: the garbage line and the one with device x:y must be dropped, leaving seven. \040
// and \134 are octal escapes for a space and a backslash.
const QByteArray SampleTable =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "40 22 0:39 / /proc rw,nosuid - proc proc rw\n"
    "50 22 8:17 / /media/op/MY\\040STICK rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw,fmask=0022\n"
    "51 22 8:17 /Music /srv/music rw - vfat /dev/sdb1 rw\n"
    "52 22 7:0 / /media/op/MY rw - fuseblk /dev/loop0 rw\n"
    "53 22 0:41 / /mnt/img rw - fuse /tmp/back\\134slash.img rw\n"
    "garbage line\n"
    "54 22 x:y / /broken rw - ext4 /dev/x rw\n"
    "55 22 8:33 / /media/op/MY\\040STICK rw - exfat /dev/sdc1 rw\n";

} // namespace

TEST(MountTable, ParsesFieldsAndEscapes) {
    const QList<TMountEntry> table = ParseMountInfo(SampleTable);
    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(table[0].MountPoint, "/");
    EXPECT_EQ(table[0].Device, makedev(254, 0));
    EXPECT_EQ(table[2].MountPoint, "/media/op/MY STICK");
    EXPECT_EQ(table[2].FsType, "vfat");
    EXPECT_EQ(table[2].Source, "/dev/sdb1");
    EXPECT_EQ(table[2].Device, makedev(8, 17));
    EXPECT_EQ(table[3].Root, "/Music");
    EXPECT_EQ(table[5].Source, "/tmp/back\\slash.img");
}

TEST(MountTable, FindsTheMountHoldingAPath) {
    const QList<TMountEntry> table = ParseMountInfo(SampleTable);
    const std::pair<const char*, const char*> cases[] = {
        {"/home/op", "/dev/vda"},
        {"/", "/dev/vda"},
        // Mounted over: the later mount is the one in sight.
        {"/media/op/MY STICK/Music", "/dev/sdc1"},
        {"/media/op/MY", "/dev/loop0"},
        // A name that only starts like a mount point is not inside it.
        {"/media/op/MYSELF", "/dev/vda"},
        {"/srv/music/a.mp3", "/dev/sdb1"}};
    // Lookups cover a mount point on top of another one, a path under a bind of a subfolder (root
    // /Music), and a name that only shares a prefix with a mount point.
    for (const auto& [path, source] : cases) {
        const TMountEntry* entry = FindMount(table, QString::fromUtf8(path));
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->Source, QString::fromUtf8(source)) << path;
    }
    // A relative path and an empty table both find nothing.
    EXPECT_EQ(FindMount(table, "relative/path"), nullptr);
    EXPECT_EQ(FindMount({}, "/"), nullptr);
}
