/*
 * Keeps the data side of a copy project. A file spec pairs a host source (folder, name or pattern)
 * with a cleaned backslash target, and sets the source first because a source wildcard makes the
 * target a folder. Planned entries weigh their sizes into copy and verify progress units, and
 * target folder records give their path in several forms. The project edits its spec list, sets a
 * new project's defaults, asks before closing when modified, and derives sizes and counts from
 * counters that exclusion and the layout raise.
 */
#include "VelmoCopyDataMod.h"

#include <limits>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>

#include "FileScan.h"
#include "OpenProjects.h"
#include "ProjectPaths.h"
#include "QelMsgDlg.h"
#include "QelStrings.h"
#include "RewriteRules.h"
#include "VelmoConst.h"

namespace {
const QString NewProjectTitle = QStringLiteral("New Project");

// Characters that cannot stand in a target path, and "=", which the project file uses to split
// the target from the description.
QString CleanTargetText(const QString& value) {
    QString s = value;
    for (QChar& c : s)
        if (QStringView(u"\t\r\n:?*<>\"|=").contains(c))
            c = u' ';
    s = CompactSpaces(s);
    s.replace(u'/', TargetSep);
    static const QStringList Spaced = {QStringLiteral(" \\"), QStringLiteral("\\ "), QStringLiteral(" ."),
                                       QStringLiteral(". ")};
    bool changed = true;
    while (changed) {
        changed = false;
        for (const QString& pair : Spaced) {
            const qsizetype before = s.size();
            s.replace(pair, pair.trimmed());
            changed = changed || s.size() != before;
        }
    }
    return s;
}

QString WithoutLeadingDrive(const QString& value) {
    // "C:\x" gives "\x", and the constructor then strips that leading backslash.
    if (value.size() >= 2 && value[0].isLetter() && value[1] == u':')
        return value.mid(2);
    return value;
}

qint64 RoundUp(qint64 size, qint64 unit) {
    // Rounds up to whole units: with a unit of 4096, 5000 gives 8192 and 4096 stays 4096. A unit
    // of 0 leaves the size as it is.
    return unit > 0 ? (size + unit - 1) / unit * unit : size;
}
} // namespace

EProjectError::EProjectError(const QString& message) : std::runtime_error(message.toStdString()) {}

TFileSpecRec::TFileSpecRec(const QString& ASourceSpec, const QString& ATargetSpec,
                           const QString& ADescription, const QString& ABaseDir) {
    SetSourceSpec(ASourceSpec, ABaseDir);
    // Cleaned first: a slash or a removed character may leave a separator at the front.
    QString target = CleanTargetText(WithoutLeadingDrive(ATargetSpec));
    while (target.startsWith(TargetSep))
        target.remove(0, 1);
    SetTargetSpec(target);
    Description = ADescription;
}

// A folder that was missing when the file spec was read keeps its separator, so that a reload reads
// it as a folder again and not as a file pattern.
QString TFileSpecRec::GetSourceSpec() const {
    if (FSourceSpec.isEmpty() && !FSourceDir.isEmpty() && !FSourceDir.endsWith(u'/'))
        return FSourceDir + u'/';
    return JoinHostPath(FSourceDir, FSourceSpec);
}

void TFileSpecRec::SetSourceSpec(const QString& Value, const QString& BaseDir) {
    // Throws before any field changes, so a failing constructor or AddFileSpec leaves nothing
    // behind.
    if (Value.contains(u'|'))
        throw EProjectError(
            QStringLiteral("A source path containing \"|\" cannot be part of a project: %1").arg(Value));
    // A relative value is resolved against BaseDir only for the folder test; the value as given is
    // what gets stored.
    const QString lookedUp = BaseDir.isEmpty() ? Value : QDir(BaseDir).filePath(Value);
    // An existing folder becomes the folder with "*.*": "music" gives "music" and "*.*". Anything
    // else, missing folders included, splits at its last separator.
    if (!Value.isEmpty() && QFileInfo(lookedUp).isDir()) {
        FSourceDir = ExcludeTrailingHostSep(Value);
        FSourceSpec = QStringLiteral("*.*");
    } else {
        FSourceDir = HostDirWithoutSep(Value);
        FSourceSpec = HostNameOf(Value);
    }
}

QString TFileSpecRec::GetTargetSpec() const {
    if (FTargetDir.isEmpty())
        return FTargetSpec;
    if (FTargetSpec.isEmpty())
        return FTargetDir + TargetSep;
    return FTargetDir + TargetSep + FTargetSpec;
}

void TFileSpecRec::SetTargetSpec(const QString& Value) {
    const QString cleaned = CleanTargetText(Value);
    // Otherwise "A\B\x.mp3" gives folder "A\B" and name "x.mp3". With no backslash, lastIndexOf is
    // -1, so the folder is "".
    if (HasWildcard(FSourceSpec) || cleaned.endsWith(TargetSep)) {
        FTargetDir = ExcludeTrailingTargetSep(cleaned);
        FTargetSpec.clear();
    } else {
        const qsizetype sep = cleaned.lastIndexOf(TargetSep);
        FTargetDir = ExcludeTrailingTargetSep(cleaned.left(sep + 1));
        FTargetSpec = cleaned.mid(sep + 1);
    }
}

QString TFileSpecRec::FullSourceSpec(const QString& SubDir) const {
    return JoinHostPath(JoinHostPath(FSourceDir, SubDir), FSourceSpec);
}

QString TFileSpecRec::FullTargetSpec(const QString& SubDir) const {
    // The host separators of SubDir become backslashes; SubDir itself is left unchanged because
    // the replace works on a copy.
    const QString dir = JoinTargetPath(FTargetDir, QString(SubDir).replace(HostSep, TargetSep));
    if (dir.isEmpty())
        return FTargetSpec;
    if (FTargetSpec.isEmpty())
        return dir + TargetSep;
    return JoinTargetPath(dir, FTargetSpec);
}

// DerivePath starts as the target path until the layout sets the final path.
TSourceRec::TSourceRec(int AFileSpecId, const QString& ASourcePath, const QString& ATargetPath,
                       qint64 AFileSize, TDateTime AFileTime, const QString& AFileHash, bool AExactTarget,
                       bool AInjected)
    : FileSpecId(AFileSpecId), SourcePath(ASourcePath), TargetPath(ATargetPath), DerivePath(ATargetPath),
      FileSize(AFileSize), FileTime(AFileTime), FileHash(AFileHash), ExactTarget(AExactTarget),
      Injected(AInjected) {}

qint64 TSourceRec::ProgressForCopy() const {
    // One unit per full 4194304 bytes (4 MiB) plus 20 per file, so 10 MiB gives 2 + 20 = 22. A
    // duplicate is not copied and weighs 0.
    return Duplicate ? 0 : FileSize / 4194304 + 20;
}

qint64 TSourceRec::ProgressForVerify(int AVerifyFileHash) const {
    if (Duplicate)
        return 0;
    // Level 3 adds units of 83886080 bytes (80 MiB) weighted by HashMethod + 2. With HashMethod 0
    // and 160 MiB this adds 4, so the total is 8.
    qint64 progress = AVerifyFileHash + 1;
    if (AVerifyFileHash == 3)
        progress += (Settings().HashMethod + 2) * FileSize / 83886080;
    return progress;
}

TSourceDirRec::TSourceDirRec(const QString& ATargetDir) : TargetDir(ATargetDir) {}

QString TSourceDirRec::TargetDirForRules() const {
    // The root gives "" here but "\" for display, so the rules see no leading backslash.
    return TargetDir.isEmpty() ? QString() : TargetDir + TargetSep;
}

QString TSourceDirRec::TargetDirForDisplay() const {
    return TargetDir + TargetSep;
}

QString TSourceDirRec::TargetDirParent() const {
    // For "A\B" this gives "A\", with ParentDir "A" and LastDir "B". A top folder "A" gives "" and
    // "A".
    return TargetDir.left(TargetDir.lastIndexOf(TargetSep) + 1);
}

QString TSourceDirRec::ParentDir() const {
    return ExcludeTrailingTargetSep(TargetDirParent());
}

QString TSourceDirRec::LastDir() const {
    return TargetDir.mid(TargetDir.lastIndexOf(TargetSep) + 1);
}

TFileRec::TFileRec(const QString& AFileDir, const QString& AFileName, qint64 AFileSize, TDateTime AFileTime,
                   const QString& AFileHash)
    : FileDir(AFileDir), FileName(AFileName), FileSize(AFileSize), FileTime(AFileTime), FileHash(AFileHash) {}

QString TFileRec::GetFilePath() const {
    return JoinHostPath(FileDir, FileName);
}

void TFileRec::SetFilePath(const QString& path) {
    FileDir = HostDirOf(path);
    FileName = HostNameOf(path);
}

// The player is applied before the fixed copy defaults, so a new project starts with those
// whatever the player says.
TVelmoProject::TVelmoProject(const QString& AProjectTitle) {
    FProjectTitle = UniqueProjectTitle(this, AProjectTitle, false);
    FLastSourceDir = Settings().LastSourceDir;

    SetTargetPlayer(Settings().LastTargetPlayer, -1);

    FSpeakProjectTitleAtTop = true;
    FSpeakAllFoldersByName = true;
    FInitializeDrive = 0;
    FFileSystem.clear();
    FAllocationSize.clear();
    FDriveVolume.clear();
    FSetDriveVolume = false;
    FTestDestinationDrive = true;
    FOverwriteFiles = 0;
    FVerifyDontHalt = true;
    FDontVerifyOnAttach = false;
    FVerifyFileTime = false;
    FVerifyFileHash = 0;
    FEjectAfterCopy = false;
    // Cleared last, so a new project starts unmodified whatever the calls above set.
    Modified = false;
}

TVelmoProject::~TVelmoProject() {
    OpenProjects().Remove(this);
}

bool TVelmoProject::OkToClose(IProjectFileDialog& dialog) {
    if (!Modified)
        return true;
    switch (AskYesNoCancel(2020, {FProjectTitle})) {
    case mrYes:
        Save(dialog);
        // The project stays open if Modified is still set after the save.
        return !Modified;
    case mrNo:
        return true;
    default:
        return false;
    }
}

QString TVelmoProject::GetFileDir() const {
    return HostDirOf(FFileName);
}

QString TVelmoProject::GetFileName() const {
    return HostNameOf(FFileName);
}

void TVelmoProject::AddFileSpec(const QString& SourceSpec, const QString& TargetSpec,
                                const QString& Description) {
    FFileSpecList.push_back(
        std::make_unique<TFileSpecRec>(SourceSpec, TargetSpec, Description, GetFileDir()));
    Modified = true;
}

// Exact comparison: on this host two paths differing in letter case are different folders.
void TVelmoProject::DeleteFileSpec(const QString& SourceSpec) {
    for (auto it = FFileSpecList.begin(); it != FFileSpecList.end(); ++it)
        if ((*it)->GetSourceSpec() == SourceSpec) {
            // Only the first match goes. Returning at once also avoids using the iterator that
            // erase invalidated.
            FFileSpecList.erase(it);
            Modified = true;
            return;
        }
}

void TVelmoProject::ClearFileSpecList() {
    FFileSpecList.clear();
}

TSourceRec& TVelmoProject::SourceItem(int Index) const {
    return *FSourceList.at(Index);
}

TSourceDirRec& TVelmoProject::SourceDirItem(int Index) const {
    return *FSourceDirList.at(Index);
}

// Hidden means a name starting with a dot; FIFOs, sockets and devices are never read.
QDir::Filters TVelmoProject::SourceFileAttr() const {
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (FIncludeHiddenFiles)
        filters |= QDir::Hidden;
    return filters;
}

int TVelmoProject::TargetAllocationSize() const {
    QString text = FAllocationSize;
    qint64 factor = 1;
    // Only an upper-case "K" suffix means KiB: "4K" gives 4096 and "512" gives 512. Empty,
    // unreadable or out-of-range text gives 0, which SizeOnDisk reads as unset.
    if (text.endsWith(u'K')) {
        text.chop(1);
        factor = 1024;
    }
    bool ok = false;
    const qint64 size = text.toLongLong(&ok) * factor;
    if (!ok || size < std::numeric_limits<int>::min() || size > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(size);
}

qint64 TVelmoProject::SizeOnDisk(qint64 ClusterSize) const {
    const qint64 allocation = TargetAllocationSize();
    // A value of 0 falls back to the cluster size. Every source entry is rounded on its own,
    // duplicates and excluded ones included.
    const qint64 unit = allocation != 0 ? allocation : ClusterSize;
    qint64 total = 0;
    for (const auto& rec : FSourceList)
        total += RoundUp(rec->FileSize, unit);
    return total;
}

int TVelmoProject::TargetFileCount() const {
    return FSourceFileCount - FDuplicateCount - FExcludedCount;
}

qint64 TVelmoProject::TargetFileSize() const {
    return FSourceFileSize - FDuplicateSize - FExcludedSize;
}

// Folder entries are excluded too but, as they count in no file counter, add nothing to it.
void TVelmoProject::ExcludeFilesInDir(const QString& Dir) {
    for (const auto& rec : FSourceList)
        if (!rec->Omitted() && !rec->Excepted && rec->DerivePath.startsWith(Dir)) {
            rec->Excluded = true;
            if (!rec->IsFolderEntry()) {
                ++FExcludedCount;
                FExcludedSize += rec->FileSize;
            }
        }
}

QString UniqueProjectTitle(const TVelmoProject* Project, const QString& Title, bool ForceNumber) {
    if (Title.isEmpty())
        return {};
    TOpenProjects& open = OpenProjects();
    // An empty title stays empty. The default title is always numbered, and any other keeps its
    // form unless forced or TitleInUse reports it.
    if (Title != NewProjectTitle && !ForceNumber && !open.TitleInUse(Title, Project))
        return Title;
    QString result;
    // Asks for numbers until a free title results, such as "Songs (2)" when the open list hands
    // out 2.
    do
        result = Title + QStringLiteral(" (") + QString::number(open.NextTitleNumber()) + u')';
    while (open.TitleInUse(result, Project));
    return result;
}
