/*
 * Checks the file system probe against images that the real mkfs tools formatted, against empty
 * and missing files, and against hand-built boot sectors. It also checks display names and volume
 * serials derived from type, version and UUID strings.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "FileSystemProbe.h"
#include "HostTools.h"

namespace {

struct TFormatCase {
    const char* Tool;
    QStringList Arguments; // the image path is appended
    int Mebibytes;
    const char* Type;
    const char* DisplayName;
    const char* Label;
    qint64 ClusterSize;
};

} // namespace

TEST(FileSystemProbe, ReadsWhatMkfsWrote) {
    // Cluster sizes follow from the arguments: FAT32 "-s 8" is 8 × 512 = 4096, FAT16 "-s 4" is
    // 2048, and exFAT "-c 128K" is 131072. The FAT12 case passes no -s and expects 2048.
    const TFormatCase cases[] = {
        {"mkfs.vfat", {"-F", "32", "-s", "8", "-n", "MUSIC"}, 64, "vfat", "FAT32", "MUSIC", 4096},
        {"mkfs.vfat", {"-F", "16", "-s", "4", "-n", "SMALL"}, 16, "vfat", "FAT", "SMALL", 2048},
        {"mkfs.vfat", {"-F", "12", "-n", "TINY"}, 2, "vfat", "FAT", "TINY", 2048},
        {"mkfs.exfat", {"-c", "128K", "-L", "BOOKS"}, 64, "exfat", "exFAT", "BOOKS", 131072},
        {"mkfs.exfat", {"-c", "4K", "-L", "B"}, 16, "exfat", "exFAT", "B", 4096},
        {"mkfs.ntfs", {"-Q", "-F", "-c", "8192", "-L", "Archive"}, 32, "ntfs", "NTFS", "Archive", 8192},
    };
    for (const TFormatCase& c : cases) {
        SCOPED_TRACE(c.Tool + (u' ' + c.Arguments.join(u' ')).toStdString());
        // A missing tool fails its case instead of skipping it, and the loop goes on to the next
        // case.
        if (QStandardPaths::findExecutable(c.Tool, {"/usr/sbin", "/sbin", "/usr/bin"}).isEmpty()) {
            ADD_FAILURE() << c.Tool << " is missing; scripts/deps.sh installs it";
            continue;
        }
        TTempDir dir;
        const QString image = MakeImage(dir, QStringLiteral("volume.img"), c.Mebibytes);
        ASSERT_FALSE(image.isEmpty());
        const QString failure = RunTool(QString::fromUtf8(c.Tool), c.Arguments + QStringList{image});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

        const std::optional<TFileSystemFacts> facts = ProbeFileSystem(image);
        ASSERT_TRUE(facts.has_value());
        EXPECT_EQ(facts->Type, c.Type);
        EXPECT_EQ(FileSystemDisplayName(facts->Type, facts->Version), c.DisplayName);
        EXPECT_EQ(facts->Label, c.Label);
        EXPECT_FALSE(facts->Uuid.isEmpty());
        EXPECT_NE(VolumeSerialFromUuid(facts->Uuid), 0u);
        EXPECT_EQ(facts->ClusterSize, c.ClusterSize);
    }
}

TEST(FileSystemProbe, NothingToFindInEmptyOrMissingFiles) {
    TTempDir dir;
    EXPECT_FALSE(ProbeFileSystem(MakeImage(dir, QStringLiteral("zero.img"), 1)).has_value());
    EXPECT_FALSE(ProbeFileSystem(dir.File(QStringLiteral("missing.img"))).has_value());
    // An all-zero sector and a 100-byte buffer both give cluster size 0.
    EXPECT_EQ(BootSectorClusterSize(QByteArray(512, '\0')), 0);
    EXPECT_EQ(BootSectorClusterSize(QByteArray(100, '\x55')), 0);
}

TEST(FileSystemProbe, BootSectorFields) {
    QByteArray ntfs(512, '\0');
    ntfs.replace(3, 8, "NTFS    ");
    ntfs[0x0B] = 0x00;
    ntfs[0x0C] = 0x02;       // 512 bytes per sector
    ntfs[0x0D] = char(0xF4); // 2^(256 - 244) = 4096 sectors: 2 MB clusters
    EXPECT_EQ(BootSectorClusterSize(ntfs), 2 * 1024 * 1024);
    ntfs[0x0D] = 3; // not a power of two
    EXPECT_EQ(BootSectorClusterSize(ntfs), 0);

    QByteArray exfat(512, '\0');
    exfat.replace(3, 8, "EXFAT   ");
    // exFAT holds two shifts: 0x6C is log2 of the bytes per sector and 0x6D is log2 of the sectors
    // per cluster, so 2^9 × 2^8 = 131072.
    exfat[0x6C] = 9;
    exfat[0x6D] = 8;
    EXPECT_EQ(BootSectorClusterSize(exfat), 131072);
    exfat[0x6C] = 8; // sectors below 512 bytes do not exist
    EXPECT_EQ(BootSectorClusterSize(exfat), 0);
}

TEST(FileSystemNames, AsTheOperatorKnowsThem) {
    // Only vfat's version separates FAT32 from FAT. ntfs3 shows as NTFS, while ext4 and fuseblk
    // keep their own names.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"vfat", "FAT32", "FAT32"}, {"vfat", "FAT16", "FAT"},  {"vfat", "FAT12", "FAT"},
        {"msdos", "", "FAT"},       {"exfat", "1.0", "exFAT"}, {"ntfs", "", "NTFS"},
        {"ntfs3", "", "NTFS"},      {"ext4", "1.0", "ext4"},   {"fuseblk", "", "fuseblk"}};
    for (const auto& [type, version, name] : cases)
        EXPECT_EQ(FileSystemDisplayName(type, version), name) << type << " " << version;
}

TEST(FileSystemNames, SerialFromUuid) {
    // Expected serials: the eight hex digits of a dashed FAT UUID, or the last eight of a
    // sixteen-digit one. A 36-character UUID, an empty one and non-hex digits all give 0.
    const std::pair<const char*, quint32> cases[] = {{"21B4-2E40", 0x21B42E40u},
                                                     {"727B99AC55498B5E", 0x55498B5Eu},
                                                     {"a4e4f837-d134-48d6-8bfe-3d56e7f2ebb8", 0},
                                                     {"", 0},
                                                     {"XYZW-1234", 0}};
    for (const auto& [uuid, serial] : cases)
        EXPECT_EQ(VolumeSerialFromUuid(uuid), serial) << uuid;
}
