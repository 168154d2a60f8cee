/*
 * Builds a project's plan of source entries and their target paths. UpdateSourceList clears the
 * previous plan, scans each file spec into an unsorted list, indexes the targets, adds clips for
 * found speech texts and sorts once. The injection walk then adds announcements, speech and end
 * signals around the scanned entries, and rewriting, auto-copy files, checks and exclusions
 * follow. AddSourceRec places each new record according to two flags and the walk's current entry.
 * During the scan it appends; a record that sorts after the entry being walked goes into a sorted
 * look-ahead buffer; otherwise it is inserted by binary search. Messages are collected once each,
 * ignoring case.
 */
#include "VelmoCopyDataMod.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStringBuilder>

#include "FileScan.h"
#include "LongPaths.h"
#include "ProjectPaths.h"
#include "QelApplication.h"
#include "QelStrings.h"
#include "QelSysUtils.h"
#include "QelTranslate.h"
#include "SpeechClips.h"
#include "TargetPaths.h"
#include "VelmoConst.h"
#include "WordLists.h"

namespace {
// Sizes strictly above this count as over, so a file of exactly 4294967295 bytes does not.
constexpr qint64 FourGB = 4294967295LL;

// Progress of one rebuild: every change is stored, and the caller hears of it at most once a
// second (the first time always).
class TProgressNotifier {
public:
    // The callback is held by reference, so it must outlive the notifier, as UpdateSourceList's
    // parameter does.
    TProgressNotifier(TVelmoProject& project, const TProgressCallback& callback)
        : FProject(project), FCallback(callback) {}

    // Example: calls at 0, 300 and 1200 ms reach the callback at 0 and 1200 ms, while the value
    // from 300 ms is still stored in PercentComplete. A last value that comes within a second of
    // the previous callback is never passed on.
    void operator()(int value) {
        FProject.PercentComplete = value;
        if (!FCallback || (FSinceLast.isValid() && FSinceLast.elapsed() < 1000))
            return;
        FSinceLast.start();
        FCallback(FProject);
    }

private:
    TVelmoProject& FProject;
    const TProgressCallback& FCallback;
    QElapsedTimer FSinceLast;
};

// Sets a flag for a step of the rebuild and clears it however the step ends.
class TStepFlag {
public:
    explicit TStepFlag(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TStepFlag() { FFlag = false; }
    TStepFlag(const TStepFlag&) = delete;
    TStepFlag& operator=(const TStepFlag&) = delete;

private:
    bool& FFlag;
};

bool IsFolderEntryPath(const QString& sourcePath) {
    return sourcePath.isEmpty() || sourcePath.endsWith(HostSep);
}

QString WithTrailingHostSep(const QString& path) {
    return path.endsWith(HostSep) ? path : path + HostSep;
}

// Why a source cannot be planned: 0 when it can, else the system's error. A pattern needs its
// folder only: that it matches nothing is no error.
int SourceError(const QString& full) {
    // A path that is still not absolute after ResolveSourcePath is treated as missing.
    if (!full.startsWith(HostSep))
        return ENOENT;
    const bool pattern = HasWildcard(HostNameOf(full));
    struct stat info {};
    if (::stat(QFile::encodeName(pattern ? HostDirOf(full) : full).constData(), &info) != 0)
        return errno;
    // For a pattern only its folder is checked; if that folder is a file, the result is ENOTDIR,
    // which AddToSourceList reports like a missing source.
    return pattern && !S_ISDIR(info.st_mode) ? ENOTDIR : 0;
}

// The folder an entry belongs to for injections: relative, without trailing backslash.
QStringView WalkFolder(QStringView path) {
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        path = path.mid(2);
    if (path.startsWith(TargetSep))
        path = path.mid(1);
    const qsizetype sep = path.lastIndexOf(TargetSep);
    return sep < 0 ? QStringView() : path.left(sep);
}
} // namespace

// Returns false when any file spec could not be read or added nothing, yet the rest of the plan is
// still built. Progress goes 0, 5, at most 95 during the walk, then 96, 97 and 98.
bool TVelmoProject::UpdateSourceList(const TProgressCallback& DoCallback) {
    TProgressNotifier progress(*this, DoCallback);
    progress(0);
    FHashMethod = Settings().HashMethod;
    FSourceList.clear();
    FPlannedTargets.clear();
    FSourceFileCount = 0;
    FSourceFileSize = 0;
    FChangeResultList.clear();
    FChangeResultKeys.clear();
    FSourceErrorList.clear();
    FLeftOutSources.clear();
    UpdateRewriteRules();
    LoadAnnouncementLists();
    SpeechClips().SetVoiceName(FVoiceName);

    bool result = true;
    {
        // While FAppendUnsorted is set, records are appended and ".speak" files are only
        // collected. While FScanning is also set, targets are not indexed one by one, because
        // IndexScannedTargets indexes them in one pass afterwards.
        const TStepFlag appending(FAppendUnsorted);
        FFoundSpeechTexts.clear();
        {
            const TStepFlag scanning(FScanning);
            for (int i = 0; i < int(FFileSpecList.size()); ++i)
                if (!AddToSourceList(i, *FFileSpecList[i]))
                    result = false;
        }
        IndexScannedTargets();
        // FScanning is already cleared here, so any record AddSourceRec adds indexes its own
        // target; the sort must follow every append.
        AddFoundSpeechTexts();
        SortSourceList();
    }
    progress(5);

    // std::ref keeps one notifier, so its timer is shared instead of copied into the
    // std::function.
    RunInjectionWalk(std::ref(progress));
    UpdateTargetList();
    progress(96);
    RewriteTargetList();
    progress(97);
    if (!FFileSpecList.empty())
        AddAutoCopyFiles(0, FFileSpecList.front()->FTargetDir);
    progress(98);
    CheckTargetList();
    ExcludeUnsafeTargets();
    if (Settings().Debug > 0) {
        QDir().mkpath(UserDataDir());
        ExportSourceList(DebugExportFileName());
    }
    return result;
}

void TVelmoProject::SortSourceList() {
    // The keys side by side in one block and the sort moving small fixed records: a key of its
    // own per entry cost an allocation each and made every move of the sort a string's.
    struct TKeyed {
        std::size_t Offset;
        std::size_t Length;
        std::size_t Index;
    };
    std::string keys;
    std::vector<TKeyed> keyed;
    keyed.reserve(FSourceList.size());
    for (std::size_t i = 0; i < FSourceList.size(); ++i) {
        // Offsets are kept instead of pointers because keys reallocates as it grows; views are
        // only taken in the comparisons, after the last append.
        const std::size_t offset = keys.size();
        keys += TargetSortKey(FSourceList[i]->TargetPath);
        keyed.push_back({offset, keys.size() - offset, i});
    }
    const auto key = [&keys](const TKeyed& k) { return std::string_view(keys).substr(k.Offset, k.Length); };
    // A stable sort keeps records with equal keys in scan order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&key](const TKeyed& a, const TKeyed& b) { return key(a) < key(b); });
    TSourceList sorted;
    sorted.reserve(FSourceList.size());
    for (const TKeyed& k : keyed)
        sorted.push_back(std::move(FSourceList[k.Index]));
    FSourceList = std::move(sorted);
}

void TVelmoProject::IndexScannedTargets() {
    // Targets are case-folded, so two paths that differ only in letter case count as one planned
    // target.
    FPlannedTargets.reserve(qsizetype(FSourceList.size()));
    for (const auto& rec : FSourceList)
        FPlannedTargets.insert(CaseFolded(rec->TargetPath));
}

void TVelmoProject::AddFoundSpeechTexts() {
    const std::vector<TFoundSpeechText> found = std::move(FFoundSpeechTexts);
    // The member is cleared after the move because a moved-from vector's contents are unspecified.
    FFoundSpeechTexts.clear();
    FFoundTextClips.clear();
    if (found.empty())
        return;
    QSet<QString> spokenFiles;
    for (const auto& rec : FSourceList)
        if (!rec->IsFolderEntry())
            spokenFiles.insert(rec->SourcePath.chopped(HostExtOf(rec->SourcePath).size()));
    // Example: "Live\Song.speak" is skipped when "Live\Song.mp3" was scanned, since both have the
    // stem "Live\Song"; stems are compared with case. A text named "$.speak" never becomes a clip
    // here.
    for (const TFoundSpeechText& text : found) {
        const QString stem = text.SourcePath.chopped(HostExtOf(text.SourcePath).size());
        if (HostNameOf(text.SourcePath) == QLatin1String("$.speak") || spokenFiles.contains(stem))
            continue;
        // While the scan's entries are appended, the clip is the last entry.
        if (AddSpeechClip(text.FileSpecId, text.SourcePath, text.TargetPath, true, false))
            FFoundTextClips.insert(CaseFolded(FSourceList.back()->TargetPath), text.SourcePath);
    }
}

// Returns the speech text's source for a clip made from a found text, else the entry's own source.
// The reference lives only as long as that hash value or the entry.
const QString& TVelmoProject::WalkSourcePath(const TSourceRec& Entry) const {
    if (!FFoundTextClips.isEmpty()) {
        const auto text = FFoundTextClips.constFind(CaseFolded(Entry.TargetPath));
        if (text != FFoundTextClips.cend())
            return *text;
    }
    return Entry.SourcePath;
}

// Each rebuild reloads the four lists and starts each of their indexes at 0.
void TVelmoProject::LoadAnnouncementLists() {
    FFolderAnnouncementList.clear();
    FFolderEndSignalList.clear();
    FTrackAnnouncementList.clear();
    FTrackEndSignalList.clear();
    LoadFileRecList(FFolderAnnouncementList, FFolderAnnouncementsDir, QStringLiteral("*.*"), false);
    LoadFileRecList(FFolderEndSignalList, FFolderEndSignalFile, QString(), false);
    LoadFileRecList(FTrackAnnouncementList, FTrackAnnouncementsDir, QStringLiteral("*.*"), false);
    LoadFileRecList(FTrackEndSignalList, FTrackEndSignalFile, QString(), false);
    FFolderAnnouncementIndex = 0;
    FFolderEndSignalIndex = 0;
    FTrackAnnouncementIndex = 0;
    FTrackEndSignalIndex = 0;
}

// The walk visits the files and folders the scan planned, each once and in order. Injected
// entries are never walked, wherever their names sort (a name that wraps in DecName, or one that
// sorts after a later entry): neither the clips of speech texts the scan found nor what the walk
// adds itself.
void TVelmoProject::RunInjectionWalk(const std::function<void(int)>& progress) {
    // walked now owns the sorted scan, k is the next entry to handle, and FSourceList is refilled
    // from the front.
    TSourceList walked = std::move(FSourceList);
    FSourceList.clear();
    FSourceList.reserve(walked.size());
    FWalkAhead.clear();
    std::size_t k = 0;
    // Whatever ends the walk, the list gets back every entry, in order.
    const auto placeRest = [&] {
        FWalkEntry = nullptr;
        const auto before = [](const std::unique_ptr<TSourceRec>& a, const std::unique_ptr<TSourceRec>& b) {
            return CompareTargetPaths(a->TargetPath, b->TargetPath) < 0;
        };
        // std::merge takes equal elements from its first range first, so a remaining walked entry
        // precedes a look-ahead record with an equal path.
        std::merge(std::make_move_iterator(walked.begin() + std::ptrdiff_t(k)),
                   std::make_move_iterator(walked.end()), std::make_move_iterator(FWalkAhead.begin()),
                   std::make_move_iterator(FWalkAhead.end()), std::back_inserter(FSourceList), before);
        FWalkAhead.clear();
    };

    QString previous;
    bool titleAdded = false;
    try {
        while (k < walked.size()) {
            TSourceRec& entry = *walked[k];
            // Look-ahead records that sort before this entry are moved into place first, so the
            // entry lands after them.
            PlaceWalkAhead(entry.TargetPath);
            if (entry.Injected) {
                FSourceList.push_back(std::move(walked[k++]));
                continue;
            }
            FWalkEntry = &entry;
            // i is the index this entry would take if it were pushed now.
            int i = int(FSourceList.size());
            const int specId = entry.FileSpecId;
            const QString& source = WalkSourcePath(entry);
            // Most entries share the folder of the one before: its text is then not copied again.
            const QStringView folderPart = WalkFolder(entry.TargetPath);
            const QString folder =
                !folderPart.isEmpty() && folderPart == previous ? previous : folderPart.toString();
            // AddProjectTitleSpeech is tried on each entry until it reports an addition, and never
            // again after that.
            if (!titleAdded)
                titleAdded = AddProjectTitleSpeech(specId, i, folder);
            // A new folder, compared ignoring case, first gets the end signal of the folder before
            // it, under the file spec of the last placed record; both track indexes then restart
            // at 0.
            if (!SameTextIgnoringCase(folder, previous)) {
                if (!previous.isEmpty())
                    AddNextFolderEndSignal(FSourceList.empty() ? specId : FSourceList.back()->FileSpecId, i,
                                           previous);
                FTrackAnnouncementIndex = 0;
                FTrackEndSignalIndex = 0;
                AddNextFolderAnnouncement(specId, i, folder);
                AddNextFolderSpeech(specId, i, source, folder, FSpeakAllFoldersByName);
                previous = folder;
            }
            AddNextTrackAnnouncement(specId, i, source, folder);
            AddNextTrackSpeech(specId, i, source, folder);
            AddNextTrackEndSignal(specId, i, source, folder);
            FWalkEntry = nullptr;
            FSourceList.push_back(std::move(walked[k++]));
            // Example: 30 placed, none ahead and 70 still to walk give 5 + 30*90/100 = 32. count
            // is at least 1 here, because this entry was just placed.
            const qint64 count = qint64(FSourceList.size() + FWalkAhead.size() + (walked.size() - k));
            progress(5 + int(qint64(FSourceList.size()) * 90 / count));
        }
    } catch (...) {
        placeRest();
        throw;
    }
    placeRest();
    // After the merge FWalkEntry is null. previous is non-empty only once a walked entry was
    // placed, so back() has a record.
    if (!previous.isEmpty()) {
        int i = int(FSourceList.size());
        AddNextFolderEndSignal(FSourceList.back()->FileSpecId, i, previous);
    }
}

// FWalkAhead is kept sorted, so only its prefix strictly before TargetPath moves; a record with an
// equal path stays behind and follows the walked entry.
void TVelmoProject::PlaceWalkAhead(const QString& TargetPath) {
    auto end = FWalkAhead.begin();
    while (end != FWalkAhead.end() && CompareTargetPaths((*end)->TargetPath, TargetPath) < 0)
        ++end;
    std::move(FWalkAhead.begin(), end, std::back_inserter(FSourceList));
    FWalkAhead.erase(FWalkAhead.begin(), end);
}

// Example: with Index 10, a record inserted at 10 moves Index to 11, while one inserted at 12
// leaves it at 10.
void TVelmoProject::CountInsertion(int& Index) const {
    if (FLastInsertIndex <= Index)
        ++Index;
}

// The counters restart for each spec, and the auto-copy records are read once here for the spec's
// whole recursive scan.
bool TVelmoProject::AddToSourceList(int AFileSpecId, TFileSpecRec& AFileSpecRec) {
    AFileSpecRec.DirCount = 0;
    AFileSpecRec.FileCount = 0;
    AFileSpecRec.TrackCount = 0;
    AFileSpecRec.TotalSize = 0;
    FScanAutoCopyRecords = AutoCopyRecords();
    const QString full = ResolveSourcePath(AFileSpecRec.FullSourceSpec(QString()));
    if (const int error = SourceError(full); error != 0) {
        // ENOENT and ENOTDIR give one missing-source message; any other error gives another that
        // carries the system's text.
        const bool missing = error == ENOENT || error == ENOTDIR;
        FSourceErrorList << (missing ? FormatMesg(1921, {full})
                                     : FormatMesg(1927, {full, SysErrorMessage(error)}));
        return false;
    }
    return AddFilesToSourceList(AFileSpecId, AFileSpecRec, QString());
}

// A name holding a backslash is refused: planned paths use the backslash as their separator,
// so the name would become folders on the destination.
bool TVelmoProject::AddFilesToSourceList(int AFileSpecId, TFileSpecRec& AFileSpecRec, const QString& SubDir) {
    const QString full = ResolveSourcePath(AFileSpecRec.FullSourceSpec(SubDir));
    QString base;
    QString pattern;
    // A folder is listed whole with "*.*"; anything else is taken as a pattern within its folder.
    // A pattern that is not absolute lists nothing and goes on to the empty-folder handling.
    if (!full.isEmpty() && IsHostFolder(full)) {
        base = WithTrailingHostSep(full);
        pattern = base + QStringLiteral("*.*");
    } else {
        base = HostDirOf(full);
        pattern = full;
    }
    const QString target = AFileSpecRec.FullTargetSpec(SubDir);

    bool added = false;
    TListTrouble trouble;
    if (pattern.startsWith(HostSep)) {
        const QList<TDirEntry> entries = ListFolder(base, HostNameOf(pattern), FIncludeHiddenFiles, &trouble);
        // Names that are not UTF-8 or cannot be read are left out, and each is reported with its
        // full path.
        for (const QString& name : std::as_const(trouble.NotUtf8))
            ReportLeftOutSource(FormatMesg(1925, {QString(base % name)}));
        for (const auto& [name, error] : std::as_const(trouble.Unreadable))
            ReportLeftOutSource(FormatMesg(1926, {QString(base % name), SysErrorMessage(error)}));
        if (!entries.isEmpty())
            ++AFileSpecRec.DirCount;
        for (const TDirEntry& entry : entries) {
            const QString path = base % entry.Name;
            if (entry.Name.contains(TargetSep)) {
                ReportLeftOutSource(FormatMesg(1915, {path}));
            } else if (entry.IsDir) {
                if (AddFilesToSourceList(AFileSpecId, AFileSpecRec, JoinHostPath(SubDir, entry.Name)))
                    added = true;
            } else {
                const QString targetPath = FullTargetPath(pattern, entry.Name, target, SubDir);
                const bool exact = IsAutoCopyTarget(targetPath, FScanAutoCopyRecords);
                if (AddSourcePath(AFileSpecId, path, targetPath, entry.Size, entry.Time, QString(), exact,
                                  false))
                    added = true;
            }
        }
    }
    // One subfolder that added anything is enough for true, so the result tells whether anything
    // was added at or below this folder.
    if (added)
        return true;
    // What could not be read is reported as such, never as an empty folder.
    if (!trouble.Unreadable.isEmpty())
        return false;
    if (!FIncludeEmptyDirs) {
        ReportEmptyFolderExclusion(base);
        return false;
    }
    const QString folderTarget =
        FullTargetPath(pattern, QString(), target.endsWith(TargetSep) ? target : target + TargetSep, SubDir);
    if (folderTarget == TargetSep)
        return false;
    ++AFileSpecRec.DirCount;
    return AddSourcePath(AFileSpecId, base, folderTarget, 0, 0, QString(), false, false);
}

// ".speak" matches ignoring case. During the scan such files are only collected for
// AddFoundSpeechTexts; otherwise AddSpeech handles them at once. Returns false when the extension
// filter refuses the file.
bool TVelmoProject::AddSourcePath(int AFileSpecId, const QString& SourcePath, const QString& TargetPath,
                                  qint64 FileSize, TDateTime FileTime, const QString& FileHash,
                                  bool ExactTarget, bool Injected) {
    if (HostExtViewOf(SourcePath).compare(QLatin1String(".speak"), Qt::CaseInsensitive) == 0) {
        if (!FAppendUnsorted)
            return AddSpeech(AFileSpecId, SourcePath, TargetPath, true);
        FFoundSpeechTexts.push_back({AFileSpecId, SourcePath, TargetPath});
        return true;
    }
    if (!AcceptFileExt(SourcePath, TargetPath)) {
        ReportFileExtExclusion(SourcePath);
        return false;
    }
    AddSourceRec(AFileSpecId, SourcePath, TargetPath, FileSize, FileTime, FileHash, ExactTarget, Injected);
    return true;
}

void TVelmoProject::AddSourceRec(int AFileSpecId, const QString& SourcePath, const QString& TargetPath,
                                 qint64 FileSize, TDateTime FileTime, const QString& FileHash,
                                 bool ExactTarget, bool Injected) {
    auto rec = std::make_unique<TSourceRec>(AFileSpecId, SourcePath, TargetPath, FileSize, FileTime, FileHash,
                                            ExactTarget, Injected);
    if (!FScanning)
        FPlannedTargets.insert(CaseFolded(TargetPath));
    // A record is appended during the scan. It goes into the sorted FWalkAhead when the walk has a
    // current entry and the path sorts at or after it; otherwise TargetIndex places it.
    // FLastInsertIndex records where the record ends up, for CountInsertion.
    if (FAppendUnsorted) {
        FLastInsertIndex = int(FSourceList.size());
        FSourceList.push_back(std::move(rec));
    } else if (FWalkEntry && CompareTargetPaths(TargetPath, FWalkEntry->TargetPath) >= 0) {
        const auto place = std::upper_bound(FWalkAhead.begin(), FWalkAhead.end(), TargetPath,
                                            [](const QString& path, const std::unique_ptr<TSourceRec>& r) {
                                                return CompareTargetPaths(path, r->TargetPath) < 0;
                                            });
        // The +1 counts the walk entry, which is pushed before any look-ahead record. Example: 10
        // placed records and an empty buffer give 11.
        FLastInsertIndex = int(FSourceList.size() + 1 + (place - FWalkAhead.begin()));
        FWalkAhead.insert(place, std::move(rec));
    } else {
        FLastInsertIndex = TargetIndex(TargetPath);
        FSourceList.insert(FSourceList.begin() + FLastInsertIndex, std::move(rec));
    }
    // Folder entries add nothing to the counts, and a spec id outside the list still counts toward
    // the project totals.
    if (IsFolderEntryPath(SourcePath))
        return;
    if (AFileSpecId >= 0 && AFileSpecId < int(FFileSpecList.size())) {
        TFileSpecRec& spec = *FFileSpecList[AFileSpecId];
        ++spec.FileCount;
        if (IsTrackName(QStringView(SourcePath).mid(SourcePath.lastIndexOf(HostSep) + 1)))
            ++spec.TrackCount;
        spec.TotalSize += FileSize;
    }
    ++FSourceFileCount;
    FSourceFileSize += FileSize;
}

bool TVelmoProject::AcceptFileExt(const QString& SourcePath, const QString& TargetPath) const {
    if (IsFolderEntryPath(SourcePath))
        return true;
    if (WordInList(HostExtViewOf(SourcePath), FOnlyExts))
        return true;
    // Other files pass only when FOnlyExtsNotRoot is set and either the target holds no separator
    // or FMultiLevelFolders is 0.
    return FOnlyExtsNotRoot && (!TargetPath.contains(TargetSep) || FMultiLevelFolders == 0);
}

// The list is sorted, so the place after every entry that does not sort after the new one is
// found by halving.
int TVelmoProject::TargetIndex(const QString& TargetPath) const {
    const auto place = std::upper_bound(FSourceList.begin(), FSourceList.end(), TargetPath,
                                        [](const QString& path, const std::unique_ptr<TSourceRec>& rec) {
                                            return CompareTargetPaths(path, rec->TargetPath) < 0;
                                        });
    return int(place - FSourceList.begin());
}

// Line breaks of a message become HTML breaks; the arguments are paths and keep their text.
void TVelmoProject::ReportMessage(const QString& M) {
    // Each message is kept once, compared by its case-folded text after the line-break change, and
    // the first wording wins.
    const QString text = QString(M).replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    const QString key = CaseFolded(text);
    if (FChangeResultKeys.contains(key))
        return;
    FChangeResultKeys.insert(key);
    FChangeResultList << text;
}

void TVelmoProject::ReportLeftOutSource(const QString& M) {
    ReportMessage(M);
    // FLeftOutSources keeps the unconverted text and drops only exact-case duplicates.
    if (!FLeftOutSources.contains(M))
        FLeftOutSources << M;
}

void TVelmoProject::ReportFileAddition(const QString& SourcePath, const QString& Addendum) {
    if (Addendum.isEmpty())
        ReportMessage(FormatMesg(1900, {SourcePath}));
    else
        ReportMessage(FormatMesg(1901, {SourcePath, Addendum}));
}

void TVelmoProject::ReportFileExtExclusion(const QString& SourcePath) {
    if (WordInList(HostExtOf(SourcePath), FReportExts))
        ReportMessage(FormatMesg(1902, {SourcePath}));
}

void TVelmoProject::ReportEmptyFolderExclusion(const QString& SourcePath) {
    ReportMessage(FormatMesg(1903, {SourcePath}));
}

void TVelmoProject::ReportFolderRuleExclusion(const QString& SourcePath) {
    ReportMessage(FormatMesg(1912, {SourcePath}));
}

void TVelmoProject::ReportFileRuleExclusion(const QString& SourcePath) {
    ReportMessage(FormatMesg(1913, {SourcePath}));
}

void TVelmoProject::ReportDuplicateFileExclusion(const QString& SourcePath) {
    ReportMessage(FormatMesg(1914, {SourcePath}));
}

QString TVelmoProject::ResolveSourcePath(const QString& Path) const {
    // A path that starts with the host separator is kept; any other path is joined to
    // GetFileDir().
    if (Path.startsWith(HostSep))
        return Path;
    return JoinHostPath(GetFileDir(), Path);
}

// Paths are compared cleaned, so that ".." in a relative source folder cannot hide an overlap.
bool TVelmoProject::AnyDirOverlap(const QString& Dir) const {
    // Upper-casing makes the comparison ignore case, and the trailing separator stops a folder
    // "Music" from matching "Musical". Either path containing the other counts as overlap; specs
    // whose source is not absolute are skipped.
    const QString dest = WithTrailingHostSep(QDir::cleanPath(Dir)).toUpper();
    for (const auto& spec : FFileSpecList) {
        const QString source = ResolveSourcePath(spec->FSourceDir);
        if (!source.startsWith(HostSep))
            continue;
        const QString folder = WithTrailingHostSep(QDir::cleanPath(source)).toUpper();
        if (folder.contains(dest) || dest.contains(folder))
            return true;
    }
    return false;
}

bool TVelmoProject::AnyFileOver4GB() const {
    return std::any_of(FSourceList.begin(), FSourceList.end(),
                       [](const auto& rec) { return rec->FileSize > FourGB; });
}

// A path that would leave the destination root (from a target spec, a project title,
// a rule or an auto-copy definition), or that a target rule emptied, is never written. Runs
// after the checks, which reset the rule flags.
void TVelmoProject::ExcludeUnsafeTargets() {
    for (const auto& rec : FSourceList) {
        const bool pathless = rec->DerivePath.isEmpty();
        // Records for which Omitted() holds are passed over. An unsafe or empty path marks the
        // record excluded, and only file entries add to the excluded count and size.
        if (rec->Omitted() || (!pathless && IsSafeTargetPath(rec->DerivePath)))
            continue;
        rec->Excluded = true;
        if (!IsFolderEntryPath(rec->SourcePath)) {
            ++FExcludedCount;
            FExcludedSize += rec->FileSize;
        }
        // A path a target rule emptied was reported with its rule.
        if (!pathless)
            ReportLeftOutSource(FormatMesg(1916, {rec->DerivePath}));
    }
}

QString TVelmoProject::DebugExportFileName() const {
    return UserDataDir() + HostSep + CleanFileName(FProjectTitle, true) + QStringLiteral(" files.csv");
}
