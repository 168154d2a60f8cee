#include "VelmoCopyDataMod.h"

#include <algorithm>

#include "FileScan.h"
#include "ProjectPaths.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "SequenceNumbers.h"
#include "TargetPaths.h"

namespace {
const QString NoFolderYet = QStringLiteral("*");

// How many names the layout changed, and the first change as the report shows it.
class TRenameTally {
public:
    void Note(const QString& oldName, const QString& newName) {
        if (QString::compare(oldName, newName, Qt::CaseInsensitive) == 0)
            return;
        if (FCount++ == 0)
            FFirstPair = u'"' + oldName + QStringLiteral("\" &#x2794 \"") + newName + u'"';
    }
    int Count() const { return FCount; }
    const QString& FirstPair() const { return FFirstPair; }

private:
    int FCount = 0;
    QString FFirstPair;
};

// The folder counters of the layout; a level the layout does not use stays at -1.
struct TFolderCounters {
    int Dir1 = 0;
    int Dir2 = -1;
    int Dir3 = -1;

    void Advance(int level) {
        if (level <= 0) {
            ResetAbove1(Dir2);
            ResetAbove1(Dir3);
            Dir1 = AdvanceSequence(Dir1);
        } else if (level == 1) {
            ResetAbove1(Dir3);
            AdvanceUsed(Dir2);
        } else {
            AdvanceUsed(Dir3);
        }
    }

private:
    static void ResetAbove1(int& id) {
        if (id > 1)
            id = 1;
    }
    // A folder met again at the deepest level kept shares every component with the one
    // before; there is no deeper level to number then.
    static void AdvanceUsed(int& id) {
        if (id >= 0)
            id = AdvanceSequence(id);
    }
};

qsizetype LengthWithTrailing(const QString& path, QChar sep) {
    return path.endsWith(sep) ? path.size() : path.size() + 1;
}

bool IsFolderEntry(const TSourceRec& rec) {
    return rec.SourcePath.isEmpty() || rec.SourcePath.endsWith(HostSep);
}
} // namespace

QString TVelmoProject::FullTargetPath(const QString& SourceSpec, const QString& SourceName,
                                      const QString& TargetSpec, const QString& SubDir) {
    const bool byName = HasWildcard(SourceSpec) || TargetSpec.isEmpty() || TargetSpec.endsWith(TargetSep);
    QString result = byName ? JoinTargetPath(TargetSpec, SourceName) : TargetSpec;
    // The source path is wanted only by the rules that may rewrite it.
    if (FSourceRewriteList.isEmpty())
        return result;
    QString derived = byName ? JoinHostPath(HostDirOf(SourceSpec), SourceName) : SourceSpec;
    if (RewritePath(derived)) {
        const qsizetype keep =
            LengthWithTrailing(TargetSpec, TargetSep) - LengthWithTrailing(SubDir, HostSep);
        result = JoinTargetPath(TargetSpec.left(std::max<qsizetype>(keep, 0)), derived);
    }
    return result;
}

// Merged folders go into the first folder's final path, so a player sees one folder and
// not the first folder split in two.
void TVelmoProject::UpdateTargetList() {
    FDuplicateCount = 0;
    FDuplicateSize = 0;
    FExcludedCount = 0;
    FExcludedSize = 0;
    FSourceDirList.clear();
    FSourceDirIndex.clear();
    FDeriveIndex.clear();
    FDeriveIndex.reserve(qsizetype(FSourceList.size()));

    const TSequenceStyle style{FSixDigitSequence, FSequenceBefore};
    QString prevSrc = NoFolderYet;
    QString prevTgt = NoFolderYet;
    QString lastFolder = NoFolderYet;
    QString cur;
    QString mergeInto;
    TFolderCounters ids;
    ids.Dir2 = FMultiLevelFolders >= 2 ? 1 : -1;
    ids.Dir3 = FMultiLevelFolders >= 3 ? 1 : -1;
    int nameN = 0;
    TRenameTally folderRenames;
    TRenameTally fileRenames;

    for (int k = 0; k < int(FSourceList.size()); ++k) {
        TSourceRec& e = *FSourceList[k];
        QString final;
        if (e.ExactTarget) {
            final = e.TargetPath;
        } else {
            const qsizetype nameStart = e.TargetPath.lastIndexOf(TargetSep) + 1;
            const QStringView folderPart = QStringView(e.TargetPath).left(nameStart);
            // A folder placed in the root or merged goes on the same way for each of its entries:
            // done once, the same message and path result.
            if (!SameTextIgnoringCase(folderPart, prevSrc) && !SameTextIgnoringCase(folderPart, lastFolder)) {
                const QString folder = folderPart.toString();
                if (FMultiLevelFolders == 0 && !folder.isEmpty()) {
                    ReportMessage(FormatMesg(1905, {folder}));
                    cur.clear();
                } else if (FAllInOneFolder && prevSrc != NoFolderYet) {
                    // Named as the plan has the first folder by now, after the messages that
                    // placed and flattened it; numbering comes later.
                    ReportMessage(FormatMesg(1906, {folder, prevTgt}));
                    cur = mergeInto;
                } else {
                    cur = folder;
                    if (FProjectAsTopFolder) {
                        const QString top = TopFolderName();
                        cur = JoinTargetPath(top, cur);
                        ReportMessage(FormatMesg(1907, {folder, top}));
                    }
                    if (FMultiLevelFolders < 4)
                        cur = FlattenFolderLevel(cur, FMultiLevelFolders);
                    if (!cur.isEmpty())
                        ids.Advance(FolderChangeLevel(prevTgt, cur));
                    nameN = 0;
                    prevTgt = cur;
                    if (FSequenceFileNames) {
                        cur = NumberFolderPath(ids.Dir1, ids.Dir2, ids.Dir3, cur, style);
                        folderRenames.Note(ExcludeTrailingTargetSep(prevTgt), ExcludeTrailingTargetSep(cur));
                    }
                    prevSrc = folder;
                    mergeInto = cur;
                }
            }
            // Copied only when it changes: most entries share the folder of the one before.
            if (folderPart != lastFolder)
                lastFolder = folderPart.toString();
            const QStringView name = QStringView(e.TargetPath).mid(nameStart);
            const bool track = IsTrackName(name);
            if (track)
                nameN = AdvanceSequence(nameN);
            if (track && FSequenceFileNames) {
                const QString old = name.toString();
                const QString numbered = NumberFileName(ids.Dir1, ids.Dir2, ids.Dir3, nameN, old, style);
                fileRenames.Note(old, numbered);
                final = JoinTargetPath(cur, numbered);
            } else if (cur == folderPart) {
                // The layout keeps the entry's folder and name: the path is its own, shared.
                final = e.TargetPath;
            } else {
                final = JoinTargetPath(cur, name.toString());
            }
        }

        const QString finalKey = CaseFolded(final);
        if (FoldedTargetExists(finalKey, k)) {
            e.Duplicate = true;
            // Folder entries are not planned files, so they do not count as duplicate files.
            if (!IsFolderEntry(e)) {
                ++FDuplicateCount;
                FDuplicateSize += e.FileSize;
            }
            ReportDuplicateFileExclusion(final);
        } else {
            FDeriveIndex.insert(finalKey, k);
        }
        e.DerivePath = final;
        e.Dir1Id = ids.Dir1;
        e.Dir2Id = ids.Dir2;
        e.Dir3Id = ids.Dir3;
        e.NameId = nameN;
        const qsizetype finalSep = final.lastIndexOf(TargetSep);
        const QStringView finalName = QStringView(final).mid(finalSep + 1);
        // The folder part without its trailing backslash; "" in the root.
        AddSourceDir(final.left(std::max<qsizetype>(finalSep, 0)), ids.Dir1, ids.Dir2, ids.Dir3, false,
                     !finalName.isEmpty() && !e.Duplicate, IsTrackName(finalName) && !e.Duplicate,
                     e.FileSize);
    }
    if (folderRenames.Count() > 0)
        ReportMessage(FormatMesg(1908, {folderRenames.Count(), folderRenames.FirstPair()}));
    if (fileRenames.Count() > 0)
        ReportMessage(FormatMesg(1909, {fileRenames.Count(), fileRenames.FirstPair()}));
    // The root is no folder of its own; an empty plan has no root either.
    FTargetDirCount = std::max(0, int(FSourceDirList.size()) - 1);
}

// The project file's name serves as it is; letters no file name may hold on a destination
// become spaces, and a name that would mean "this folder" or "the folder above" becomes "_".
QString TVelmoProject::TopFolderName() const {
    QString top;
    if (FFileName.isEmpty()) {
        top = CleanFileName(FProjectTitle, true);
    } else {
        const QString name = GetFileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        top = CleanFileName(dot < 0 ? name : name.left(dot), false);
    }
    return top == u"." || top == u".." ? QStringLiteral("_") : top;
}

QString TVelmoProject::FlattenFolderLevel(const QString& Path, int MaxLevels) {
    QString result;
    if (MaxLevels > 0) {
        int taken = 0;
        for (const QString& part : Path.split(TargetSep)) {
            const QString component = part.trimmed();
            if (component.isEmpty())
                continue;
            if (taken < MaxLevels)
                result = JoinTargetPath(result, component);
            else
                result += u' ' + component;
            ++taken;
        }
    }
    if (Path.endsWith(TargetSep))
        result += TargetSep;
    if (result != Path)
        ReportMessage(FormatMesg(1911, {Path, result}));
    return result;
}

bool TVelmoProject::TargetExists(const QString& DerivePath, int MaxIndex) const {
    return FoldedTargetExists(CaseFolded(DerivePath), MaxIndex);
}

bool TVelmoProject::FoldedTargetExists(const QString& FoldedPath, int MaxIndex) const {
    const auto found = FDeriveIndex.constFind(FoldedPath);
    return found != FDeriveIndex.constEnd() && *found < std::min(MaxIndex, int(FSourceList.size()));
}

int TVelmoProject::FindSourceDir(const QString& TargetDir) const {
    return FSourceDirIndex.value(ExcludeTrailingTargetSep(TargetDir), -1);
}

void TVelmoProject::AddSourceDir(const QString& TargetDir, int Dir1Id, int Dir2Id, int Dir3Id, bool IsDir,
                                 bool IsFile, bool IsTrack, qint64 FileSize) {
    const QString dir = ExcludeTrailingTargetSep(TargetDir);
    const int found = FindSourceDir(dir);
    if (found >= 0) {
        TSourceDirRec& rec = *FSourceDirList[found];
        if (IsDir)
            ++rec.DirCount;
        if (IsFile) {
            ++rec.FileCount;
            if (IsTrack)
                ++rec.TrackCount;
            rec.FileSize += FileSize;
        }
        return;
    }
    if (!dir.isEmpty()) {
        const qsizetype components = dir.count(TargetSep) + 1;
        const QString parent = ExcludeTrailingTargetSep(TargetDirOf(dir));
        AddSourceDir(parent, components == 1 ? 0 : Dir1Id, components >= 3 ? Dir2Id : 0, 0, true, false,
                     false, 0);
    }
    auto rec = std::make_unique<TSourceDirRec>(dir);
    rec->Dir1Id = Dir1Id;
    rec->Dir2Id = Dir2Id;
    rec->Dir3Id = Dir3Id;
    rec->DirCount = IsDir ? 1 : 0;
    if (IsFile) {
        rec->FileCount = 1;
        rec->TrackCount = IsTrack ? 1 : 0;
        rec->FileSize = FileSize;
    }
    FSourceDirIndex.insert(dir, int(FSourceDirList.size()));
    FSourceDirList.push_back(std::move(rec));
}
