/*
 * Writes log lines at the top of a destination as UTF-8 with CRLF endings, through a
 * TDestinationDir so that the file is created below its root. Also tells whether the project plans
 * a file of the log's name in that top folder.
 */
#include "DeviceLogFile.h"

#include <QStringEncoder>

#include "DestinationDir.h"
#include "VelmoCopyDataMod.h"

int SaveDeviceLog(const QString& drivePath, const QString& fileName, const QStringList& lines) {
    const TDestinationDir destination(drivePath);
    if (destination.RootError() != 0)
        return destination.RootError();
    TFd file;
    if (const int error = destination.CreateFile(destination.RootFd(), fileName, file))
        return error;
    // Encoded and written a piece at a time: a large project's log runs to megabytes, and joined,
    // ended and encoded whole it would be copied three times over.
    constexpr qsizetype PieceSize = 256 * 1024;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QByteArray piece(PieceSize, Qt::Uninitialized);
    qsizetype filled = 0;
    const auto writePiece = [&] {
        // fromRawData wraps only the filled part of the piece, without a copy.
        const int error = WriteAll(file.Get(), QByteArray::fromRawData(piece.constData(), filled));
        filled = 0;
        return error;
    };
    for (const QString& line : lines) {
        // requiredSpace(size + 2) bounds the UTF-8 bytes of the line and its CRLF, so
        // appendToBuffer never writes past the piece.
        const qsizetype needed = toUtf8.requiredSpace(line.size() + 2);
        // The piece is written out when the next line may not fit. A line larger than the whole
        // piece grows it, and this happens only after the flush, when filled is zero.
        if (filled + needed > piece.size()) {
            if (const int error = writePiece())
                return error;
            if (needed > piece.size())
                piece.resize(needed);
        }
        char* end = toUtf8.appendToBuffer(piece.data() + filled, line);
        end = toUtf8.appendToBuffer(end, u"\r\n");
        filled = end - piece.constData();
    }
    // Writes whatever is left; with no lines it writes nothing and the created file stays empty.
    return writePiece();
}

bool PlansTopFolderFile(const TVelmoProject& project, const QString& fileName) {
    // Omitted items are skipped. The whole planned path is compared, so a bare name matches only
    // an entry planned directly in the top folder.
    for (const auto& item : project.FSourceList)
        if (!item->Omitted() && item->DerivePath.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
