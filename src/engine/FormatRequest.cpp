/*
 * Checks a project's file system and allocation size texts and turns them into a format request,
 * or into a refusal text for the log. The same request also gives the file system a blank image
 * gets.
 */
#include "FormatRequest.h"

#include <QRegularExpression>

#include "VelmoCopyDataMod.h"

std::optional<QString> KnownFileSystem(const QString& name) {
    static const QStringList known = {"FAT", "FAT32", "exFAT", "NTFS", "ext4"};
    for (const QString& fileSystem : known)
        if (fileSystem.compare(name, Qt::CaseInsensitive) == 0)
            return fileSystem;
    return std::nullopt;
}

std::optional<quint32> AllocationBytes(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,7})(K?)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Example: "32K" gives 32 × 1024 = 32768, and "4096" gives 4096; seven digits times 1024 stays
    // far inside 64 bits.
    const quint64 bytes = match.captured(1).toULongLong() * (match.captured(2).isEmpty() ? 1 : 1024);
    // Zero, or a value with more than one bit set, is not a power of two; the cap 0x80000000 still
    // fits the quint32 returned.
    if (bytes == 0 || (bytes & (bytes - 1)) != 0 || bytes > 0x80000000ULL)
        return std::nullopt;
    return quint32(bytes);
}

TFormatRequestResult FormatRequestFor(const TVelmoProject& project) {
    TFormatRequest request;
    request.Full = project.FInitializeDrive == 4;
    if (!project.FFileSystem.isEmpty()) {
        const std::optional<QString> fileSystem = KnownFileSystem(project.FFileSystem);
        if (!fileSystem)
            return {std::nullopt,
                    QStringLiteral("the file system \"%1\" is not one of FAT, FAT32, exFAT, NTFS "
                                   "and ext4")
                        .arg(project.FFileSystem)};
        request.FileSystem = *fileSystem;
    }
    if (!project.FAllocationSize.isEmpty()) {
        const std::optional<quint32> size = AllocationBytes(project.FAllocationSize);
        if (!size)
            return {std::nullopt,
                    QStringLiteral("the allocation size \"%1\" is not a power of two in bytes or "
                                   "in K")
                        .arg(project.FAllocationSize)};
        request.AllocationSize = *size;
    }
    return {request, {}};
}

QString BlankImageFileSystem(const TVelmoProject& project) {
    // An empty result also comes from a refused request, not only from an FInitializeDrive below
    // 3.
    if (project.FInitializeDrive < 3)
        return {};
    const std::optional<TFormatRequest> request = FormatRequestFor(project).Request;
    if (!request)
        return {};
    return request->FileSystem.isEmpty() ? QStringLiteral("FAT32") : request->FileSystem;
}
