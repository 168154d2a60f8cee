#include "VelmoCopyDataMod.h"

#include <algorithm>

#include <QFileInfo>

#include "FileScan.h"
#include "PlayerValues.h"
#include "ProjectPaths.h"
#include "QelTranslate.h"

namespace {

QString AutoCopyKey(int n) {
    return QStringLiteral("AutoCopy") + QString::number(n);
}

// Whether path names the target itself: the whole path, or its end after a backslash, so that
// "myplayer.ini" does not stand for "player.ini".
bool EndsWithTarget(const QString& path, const QString& target) {
    if (path.compare(target, Qt::CaseInsensitive) == 0)
        return true;
    return path.size() > target.size() && path[path.size() - target.size() - 1] == TargetSep &&
           path.endsWith(target, Qt::CaseInsensitive);
}

} // namespace

// The player's n-th value as "source|target"; Target stays "" without a target part.
bool TVelmoProject::AutoCopyValue(int N, QString& Source, QString& Target) const {
    if (!PlayerValues().ValueExists(FTargetPlayer, AutoCopyKey(N), FTargetStruct))
        return false;
    SplitAutoCopyRecord(PlayerValues().ReadString(FTargetPlayer, AutoCopyKey(N), FTargetStruct, {}), Source,
                        Target);
    return true;
}

void TVelmoProject::SplitAutoCopyRecord(const QString& Record, QString& Source, QString& Target) const {
    const QString value = ParseRecord(Record);
    const qsizetype bar = value.indexOf(u'|');
    Source = value.left(bar < 0 ? value.size() : bar).trimmed();
    Target = bar < 0 ? QString() : value.mid(bar + 1).trimmed();
}

QStringList TVelmoProject::AutoCopyRecords() const {
    QStringList records;
    for (int n = 1; PlayerValues().ValueExists(FTargetPlayer, AutoCopyKey(n), FTargetStruct); ++n)
        records << PlayerValues().ReadString(FTargetPlayer, AutoCopyKey(n), FTargetStruct, {});
    return records;
}

// A value without a target part puts the file under its own name into TargetPath, the first
// file spec's target folder. The project's extension list does not apply: the player needs these
// files on every destination.
void TVelmoProject::AddAutoCopyFiles(int AFileSpecId, const QString& TargetPath) {
    QString source;
    QString target;
    for (int n = 1; AutoCopyValue(n, source, target); ++n) {
        if (target.isEmpty())
            target = JoinTargetPath(ExcludeTrailingTargetSep(TargetPath), HostNameOf(source));
        const bool planned = std::any_of(FSourceList.begin(), FSourceList.end(), [&](const auto& rec) {
            return EndsWithTarget(rec->TargetPath, target);
        });
        if (planned)
            continue;
        const QFileInfo info(source);
        if (!info.isFile())
            throw EProjectError(FormatMesg(1920, {source, AutoCopyKey(n)}));
        AddSourceRec(AFileSpecId, source, target, info.size(),
                     DosFileTime(info.lastModified().toSecsSinceEpoch()), QString(), true, true);
        ReportFileAddition(target, QString());
    }
}

bool TVelmoProject::PathIsAutoCopyFile(const QString& FilePath) {
    return IsAutoCopyTarget(FilePath, AutoCopyRecords());
}

// The records are filled in for each path: their templates may name the first planned entry.
bool TVelmoProject::IsAutoCopyTarget(const QString& FilePath, const QStringList& Records) const {
    QString source;
    QString target;
    for (const QString& record : Records) {
        SplitAutoCopyRecord(record, source, target);
        if (!target.isEmpty() && FilePath.compare(target, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
