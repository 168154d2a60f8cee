/*
 * Computes and caches the content hashes that verification compares, limited to the leading bytes
 * that FVerifyFileHash selects. Each source record keeps its hash and is guarded by its own lock,
 * so a hash is computed at most once per record.
 */
#include "VelmoCopyDataMod.h"

#include <QMutexLocker>

#include "FileHash.h"

// A level of 0 gives 0, 1 gives 4096 and 2 gives 524288. Any other level gives -1, which
// HashFileContent reads as the whole file. The result is capped at the file size, so a 1000-byte
// file at level 2 gives 1000.
qint64 TVelmoProject::BytesToCompare(int Index) const {
    qint64 limit = -1;
    switch (FVerifyFileHash) {
    case 0:
        limit = 0;
        break;
    case 1:
        limit = 4096;
        break;
    case 2:
        limit = 524288;
        break;
    }
    const qint64 fileSize = SourceItem(Index).FileSize;
    return limit <= fileSize ? limit : fileSize;
}

QString TVelmoProject::BytesExplain() const {
    switch (FVerifyFileHash) {
    case 1:
        return QStringLiteral(" in first 4KB");
    case 2:
        return QStringLiteral(" in first 512KB");
    default:
        return QString();
    }
}

QString TVelmoProject::CalcFileHash(int I, const QString& FileName) const {
    return HashFileContent(FileName, BytesToCompare(I), FHashMethod);
}

// Source paths are host paths here, so no long-path prefix is needed however long they are.
QString TVelmoProject::CalcSourceFileHash(int I) const {
    return CalcFileHash(I, SourceItem(I).SourcePath);
}

// Returns empty when the index is out of range or nothing is compared. FOnHashSource fires only
// before a hash is actually computed, never on a cache hit.
QString TVelmoProject::GetSourceFileHash(int I) const {
    if (I < 0 || I >= int(FSourceList.size()) || BytesToCompare(I) == 0)
        return QString();
    TSourceRec& item = SourceItem(I);
    const QMutexLocker locker(&item.RecordLock);
    if (item.FileHash.isEmpty()) {
        if (FOnHashSource)
            FOnHashSource(I);
        item.FileHash = CalcSourceFileHash(I);
    }
    return item.FileHash;
}

// Always hashes the whole file with XXH64, whatever the project's hash method and verify level.
QString TVelmoProject::GetSourceWholeHash(int I) const {
    TSourceRec& item = SourceItem(I);
    const QMutexLocker locker(&item.RecordLock);
    if (item.WholeHash.isEmpty())
        item.WholeHash = HashFileContent(item.SourcePath, -1, HashMethodXXH64);
    return item.WholeHash;
}
