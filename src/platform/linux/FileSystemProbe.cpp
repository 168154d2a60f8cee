/*
 * Reads what a device or image file holds. libblkid names the file system's type, version, label
 * and UUID from its superblock. A second plain read of the first 512 bytes gives the cluster size
 * for FAT, exFAT and NTFS. The other functions turn these values into the names and numbers the
 * operator sees.
 */
#include "FileSystemProbe.h"

#include <memory>

#include <blkid/blkid.h>

#include <QFile>

namespace {

constexpr qsizetype BootSectorSize = 512;

quint16 ReadLE16(const QByteArray& bytes, qsizetype at) {
    // Little-endian: the bytes 0x00, 0x02 give 0x0200, which is 512.
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

bool IsPowerOfTwo(qint64 value) {
    return value > 0 && (value & (value - 1)) == 0;
}

bool ValidSectorSize(qint64 bytes) {
    // 512 to 4096 bytes, and only powers of two.
    return IsPowerOfTwo(bytes) && bytes >= 512 && bytes <= 4096;
}

QString ProbeValue(blkid_probe probe, const char* name) {
    const char* data = nullptr;
    size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &data, &length) != 0 || !data)
        return {};
    // The length counts the terminating zero.
    return QString::fromUtf8(data, qsizetype(length > 0 ? length - 1 : 0));
}

QByteArray ReadBootSector(const QString& path) {
    QFile file(path);
    // A failed open or a short read gives fewer than 512 bytes, which BootSectorClusterSize turns
    // into 0.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(BootSectorSize);
}

} // namespace

std::optional<TFileSystemFacts> ProbeFileSystem(const QString& path) {
    const std::unique_ptr<blkid_struct_probe, decltype(&blkid_free_probe)> probe(
        blkid_new_probe_from_filename(QFile::encodeName(path).constData()), &blkid_free_probe);
    if (!probe)
        return std::nullopt;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION |
                                                       BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    // Any result but 0 counts as no file system: nothing found, an ambiguous device, or an error.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return std::nullopt;
    TFileSystemFacts facts;
    facts.Type = ProbeValue(probe.get(), "TYPE");
    facts.Version = ProbeValue(probe.get(), "VERSION");
    facts.Label = ProbeValue(probe.get(), "LABEL");
    facts.Uuid = ProbeValue(probe.get(), "UUID");
    if (facts.Type.isEmpty())
        return std::nullopt;
    facts.ClusterSize = BootSectorClusterSize(ReadBootSector(path));
    return facts;
}

qint64 BootSectorClusterSize(const QByteArray& sector) {
    if (sector.size() < BootSectorSize)
        return 0;
    const QByteArray oemName = sector.mid(3, 8);
    // exFAT is checked first because its sizes are shifts at 0x6C and 0x6D, not the count at 0x0B.
    // Shifts 9 and 3 give 1 << 12, which is 4096 bytes; a total above 25 (32 MB) is refused.
    if (oemName == "EXFAT   ") {
        const int sectorShift = quint8(sector[0x6C]);
        const int clusterShift = quint8(sector[0x6D]);
        if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25)
            return 0;
        return qint64(1) << (sectorShift + clusterShift);
    }
    const qint64 bytesPerSector = ReadLE16(sector, 0x0B);
    const int clusterField = quint8(sector[0x0D]);
    if (!ValidSectorSize(bytesPerSector))
        return 0;
    if (oemName == "NTFS    ") {
        // Above 0x80 the field is a negative power of two, for clusters beyond 64 KB.
        const qint64 sectorsPerCluster =
            clusterField <= 0x80 ? clusterField : qint64(1) << (256 - clusterField);
        // With 512-byte sectors, a field of 8 gives 4096 bytes.
        return IsPowerOfTwo(sectorsPerCluster) ? bytesPerSector * sectorsPerCluster : 0;
    }
    const bool signature = quint8(sector[510]) == 0x55 && quint8(sector[511]) == 0xAA;
    const quint16 reservedSectors = ReadLE16(sector, 0x0E);
    const int fatCount = quint8(sector[0x10]);
    // Otherwise the sector is taken as FAT only with the 0x55AA signature, nonzero reserved
    // sectors, at least one FAT and a power-of-two cluster field; 512 bytes times 64 gives 32768.
    if (!signature || reservedSectors == 0 || fatCount == 0 || !IsPowerOfTwo(clusterField))
        return 0;
    return bytesPerSector * clusterField;
}

QString FileSystemDisplayName(const QString& type, const QString& version) {
    if (type == u"vfat" || type == u"msdos")
        return version == u"FAT32" ? QStringLiteral("FAT32") : QStringLiteral("FAT");
    if (type == u"exfat")
        return QStringLiteral("exFAT");
    if (type == u"ntfs" || type == u"ntfs3")
        return QStringLiteral("NTFS");
    return type;
}

quint32 VolumeSerialFromUuid(const QString& uuid) {
    bool ok = false;
    quint64 value = 0;
    // "1234-ABCD" becomes 0x1234ABCD; a 16-digit serial such as "0123456789ABCDEF" keeps its low
    // half, 0x89ABCDEF. Any other length, or a digit that is not hex, leaves ok false and gives 0.
    if (uuid.size() == 9 && uuid[4] == u'-')
        value = (uuid.left(4) + uuid.mid(5)).toULongLong(&ok, 16);
    else if (uuid.size() == 16)
        value = uuid.toULongLong(&ok, 16);
    return ok ? quint32(value & 0xFFFFFFFFu) : 0;
}
