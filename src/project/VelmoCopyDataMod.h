#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include "QelDateTime.h"

class TQelIniFile;
class IProjectFileDialog;
class IClipboardText;
class TVelmoProject;
class TRewriteRules;
enum TRewriteForm : int;

// A project that cannot be loaded or a value the project cannot hold.
class EProjectError : public std::runtime_error {
public:
    explicit EProjectError(const QString& message);
};

// One file spec of a project (a line of the "Files in project" grid) and where it
// goes. The source side is a host path, the target side a backslash path relative to the
// destination root. Owned by its project's FFileSpecList.
class TFileSpecRec {
public:
    // ABaseDir: the project file's folder, against which a relative source is looked up.
    TFileSpecRec(const QString& ASourceSpec, const QString& ATargetSpec, const QString& ADescription,
                 const QString& ABaseDir = {});

    QString FSourceDir;
    QString FSourceSpec;
    QString FTargetDir;
    QString FTargetSpec;
    QString Description;
    int DirCount = 0;
    int FileCount = 0;
    int TrackCount = 0;
    qint64 TotalSize = 0;

    QString GetSourceSpec() const;
    // Throws EProjectError for a path holding "|", which the project file could not keep apart
    // from the target. Whether a relative source names a folder is decided in BaseDir, not in
    // the process's working folder.
    void SetSourceSpec(const QString& Value, const QString& BaseDir = {});
    QString GetTargetSpec() const;
    void SetTargetSpec(const QString& Value);
    QString FullSourceSpec(const QString& SubDir) const;
    QString FullTargetSpec(const QString& SubDir) const;
};

// One planned entry: a file to copy, an empty folder to create (target ends with a backslash)
// or an injected clip. Written on the GUI thread while the plan is built; afterwards workers
// only read it, except FileHash, which they compute on first use between Lock and Unlock.
class TSourceRec {
public:
    TSourceRec(int AFileSpecId, const QString& ASourcePath, const QString& ATargetPath, qint64 AFileSize,
               TDateTime AFileTime, const QString& AFileHash, bool AExactTarget, bool AInjected);

    int FileSpecId = 0;
    QString SourcePath;
    QString TargetPath;
    QString DerivePath;
    int Dir1Id = 0;
    int Dir2Id = 0;
    int Dir3Id = 0;
    int NameId = 0;
    qint64 FileSize = 0;
    TDateTime FileTime = 0;
    QString FileHash;
    bool ExactTarget = false;
    bool Injected = false;
    bool Duplicate = false;
    bool Excepted = false;
    bool Excluded = false;
    int Failures = 0;
    QString FailText;
    // The source as it reads once its title tags are stripped, found by the first worker that
    // needs it (under RecordLock) when the project strips title tags: whether stripping changes
    // it, and then its size and content hash (the whole file's XXH64 when the project compares no
    // content, as for a file a job did not write).
    bool StrippedKnown = false;
    bool Stripped = false;
    qint64 StrippedSize = 0;
    QString StrippedHash;
    // GetSourceWholeHash's cache.
    QString WholeHash;
    QMutex RecordLock;

    void Lock() { RecordLock.lock(); }
    void Unlock() { RecordLock.unlock(); }
    bool Omitted() const { return Duplicate || Excluded; }
    // An empty folder to create rather than a file; it counts in no file counter.
    bool IsFolderEntry() const { return SourcePath.isEmpty() || SourcePath.endsWith(u'/'); }
    qint64 ProgressForCopy() const;
    qint64 ProgressForVerify(int AVerifyFileHash) const;
    // Fills "{{" + Prefix + name + "}}" placeholders with this entry's values.
    QString ParseRecord(const QString& S, const QString& Prefix) const;
};

// One target folder of the plan; the destination root has TargetDir "".
class TSourceDirRec {
public:
    explicit TSourceDirRec(const QString& ATargetDir);

    QString TargetDir;
    int Dir1Id = 0;
    int Dir2Id = 0;
    int Dir3Id = 0;
    int DirCount = 0;
    int FileCount = 0;
    int TrackCount = 0;
    qint64 FileSize = 0;
    bool Excepted = false;
    bool Excluded = false;
    int Failures = 0;
    QString FailText;

    QString TargetDirForRules() const;
    QString TargetDirForDisplay() const;
    QString TargetDirParent() const;
    QString ParentDir() const;
    QString LastDir() const;
    QString ParseRecord(const QString& S, const QString& Prefix) const;
};

// One file found by a listing (announcement and signal files); FileDir is a host folder.
class TFileRec {
public:
    TFileRec(const QString& AFileDir, const QString& AFileName, qint64 AFileSize, TDateTime AFileTime,
             const QString& AFileHash);

    QString FileDir;
    QString FileName;
    qint64 FileSize = 0;
    TDateTime FileTime = 0;
    QString FileHash;

    QString GetFilePath() const;
    void SetFilePath(const QString& path);
};

using TFileSpecList = std::vector<std::unique_ptr<TFileSpecRec>>;
using TSourceList = std::vector<std::unique_ptr<TSourceRec>>;
using TSourceDirList = std::vector<std::unique_ptr<TSourceDirRec>>;
using TFileRecList = std::vector<std::unique_ptr<TFileRec>>;

// Notification without arguments, called once per load after the options are read.
using TLoadCallback = std::function<void()>;
// Progress notification of a plan rebuild.
using TProgressCallback = std::function<void(TVelmoProject&)>;

// One copy job: its persisted options, its file specs and the plan computed from them.
// Lives on the GUI thread, owned by its project panel (which also registers it in OpenProjects());
// it owns every list and record in it. Workers read the plan while it is stable.
class TVelmoProject {
public:
    explicit TVelmoProject(const QString& AProjectTitle);
    ~TVelmoProject();

    TVelmoProject(const TVelmoProject&) = delete;
    TVelmoProject& operator=(const TVelmoProject&) = delete;

    QString FFileName;
    bool FTemplate = false;
    QString FProjectTitle;
    QString FProjectNotes;
    bool FProjectUntitled = true;
    QString FLastSourceDir;
    bool FFolderAnnouncements = false;
    QString FFolderAnnouncementsDir;
    bool FFolderEndSignals = false;
    QString FFolderEndSignalFile;
    bool FTrackAnnouncements = false;
    QString FTrackAnnouncementsDir;
    bool FTrackEndSignals = false;
    QString FTrackEndSignalFile;
    TDateTime FVoiceChangeTime = 0;
    bool FSpeakProjectTitle = false;
    bool FSpeakProjectTitleAtTop = false;
    bool FSpeakFoldersByName = false;
    bool FSpeakAllFoldersByName = false;
    bool FSpeakFoldersFromText = false;
    bool FSpeakTracksByName = false;
    bool FSpeakTracksFromText = false;
    int FSpeechFileType = 0;
    QString FVoiceName;
    QString FTargetPlayer;
    int FTargetStruct = 0;
    int FMultiLevelFolders = 0;
    bool FSequenceFileNames = false;
    bool FSixDigitSequence = false;
    bool FSequenceBefore = false;
    bool FAllInOneFolder = false;
    bool FProjectAsTopFolder = false;
    bool FIncludeHiddenFiles = false;
    bool FIncludeEmptyDirs = false;
    QString FOnlyExts;
    bool FOnlyExtsNotRoot = false;
    QString FReportExts;
    bool FStripTitleTags = false;
    int FDestinationSpaceFree = 0;
    int FDestinationSpaceWarn = 0;
    int FMaxDriveSize = 0;
    QString FSourceRewriteRules;
    QString FTargetRewriteRules;
    int FInitializeDrive = 0;
    QString FFileSystem;
    QString FAllocationSize;
    QString FDriveVolume;
    bool FSetDriveVolume = false;
    bool FTestDestinationDrive = false;
    // A new drive is probed for counterfeit capacity before anything is written on it.
    bool FProbeCapacity = false;
    int FOverwriteFiles = 0;
    bool FVerifyDontHalt = false;
    bool FDontVerifyOnAttach = false;
    bool FVerifyFileTime = false;
    int FVerifyFileHash = 0;
    int FHashMethod = 0;
    bool FEjectAfterCopy = false;
    // A job whose verify ends Complete leaves a checksum manifest of what it read back in the
    // destination's top folder.
    bool FWriteManifest = false;
    // The manifest this plan was read from, when it is a destination's own list of hashes rather
    // than a plan of sources; never saved.
    QString FManifestFile;
    QString FUSBModels;
    QString FUSBSizes;
    TFileSpecList FFileSpecList;
    TSourceList FSourceList;
    TSourceDirList FSourceDirList;
    QStringList FChangeResultList;
    // What the plan could not read, one line each (the path and why): such a plan copies to no
    // destination that could look complete.
    QStringList FSourceErrorList;
    // Source entries the scan found but could not plan, each with its reason (also in the change
    // report): no destination of the plan holds every source file, so none ends Complete.
    QStringList FLeftOutSources;
    QStringList FCheckResultList;
    int FSourceFileCount = 0;
    int FDuplicateCount = 0;
    int FExcludedCount = 0;
    qint64 FSourceFileSize = 0;
    qint64 FDuplicateSize = 0;
    qint64 FExcludedSize = 0;
    int FTargetDirCount = 0;
    QString DupeCheckText;
    QString ExclCheckText;
    QString RuleCheckText;
    bool CriticalError = false;
    bool FChecksFailed = false;
    bool Modified = false;
    int PercentComplete = 0;
    int LastUsedPage = 0;
    QStringList FSourceRewriteList;
    QStringList FTargetRewriteList;
    TFileRecList FFolderAnnouncementList;
    TFileRecList FFolderEndSignalList;
    TFileRecList FTrackAnnouncementList;
    TFileRecList FTrackEndSignalList;
    int FFolderAnnouncementIndex = 0;
    int FFolderEndSignalIndex = 0;
    int FTrackAnnouncementIndex = 0;
    int FTrackEndSignalIndex = 0;

    // Asks through the message dialog host whether unsaved changes are saved (message 2020);
    // saving may ask for a file name through the dialog given.
    bool OkToClose(IProjectFileDialog& dialog);
    QString GetFileDir() const;
    QString GetFileName() const;

    void AddFileSpec(const QString& SourceSpec, const QString& TargetSpec, const QString& Description);
    void DeleteFileSpec(const QString& SourceSpec);
    void ClearFileSpecList();

    // An index outside the list throws std::out_of_range.
    TSourceRec& SourceItem(int Index) const;
    TSourceDirRec& SourceDirItem(int Index) const;

    QDir::Filters SourceFileAttr() const;
    int TargetAllocationSize() const;
    qint64 SizeOnDisk(qint64 ClusterSize) const;
    int TargetFileCount() const;
    qint64 TargetFileSize() const;
    void ExcludeFilesInDir(const QString& Dir);

    // Imposes the options of the player (resolved from player, a code that may be redirected or
    // unknown) with the requested structure (-1 for none); updates the last player and structure
    // of the application.
    void SetTargetPlayer(const QString& player, int structIndex);
    // Plays "buzz" when the checks start failing and "bling" when they pass again.
    void SetChecksFailed(bool value);
    // Rebuilds the plan from the file specs; false when one of them yielded nothing.
    // Errors of a step (speech, rules, auto-copy sources) reach the caller with the plan left as
    // far as it got. The caller shows the busy state around it.
    bool UpdateSourceList(const TProgressCallback& DoCallback = {});

    // ---- Building the plan: the scan, its filter and the change report.
    bool AddToSourceList(int AFileSpecId, TFileSpecRec& AFileSpecRec);
    bool AddFilesToSourceList(int AFileSpecId, TFileSpecRec& AFileSpecRec, const QString& SubDir);
    // The one way into the planned-file list, for found and injected entries alike.
    bool AddSourcePath(int AFileSpecId, const QString& SourcePath, const QString& TargetPath, qint64 FileSize,
                       TDateTime FileTime, const QString& FileHash, bool ExactTarget, bool Injected);
    void AddSourceRec(int AFileSpecId, const QString& SourcePath, const QString& TargetPath, qint64 FileSize,
                      TDateTime FileTime, const QString& FileHash, bool ExactTarget, bool Injected);
    bool AcceptFileExt(const QString& SourcePath, const QString& TargetPath) const;
    // Where an entry with this target goes: after every entry that does not sort after it.
    int TargetIndex(const QString& TargetPath) const;
    // Adds a message to the change report unless it holds it already (letter case aside).
    void ReportMessage(const QString& M);
    // A source entry the scan could not plan: reported, and kept in FLeftOutSources.
    void ReportLeftOutSource(const QString& M);
    void ReportFileAddition(const QString& SourcePath, const QString& Addendum);
    void ReportFileExtExclusion(const QString& SourcePath);
    void ReportEmptyFolderExclusion(const QString& SourcePath);
    void ReportFolderRuleExclusion(const QString& SourcePath);
    void ReportFileRuleExclusion(const QString& SourcePath);
    void ReportDuplicateFileExclusion(const QString& SourcePath);
    // A source path of a file spec made absolute against the project file's folder; an
    // unsaved project leaves a relative path relative.
    QString ResolveSourcePath(const QString& Path) const;
    // Whether a destination folder lies inside a source folder or holds one.
    bool AnyDirOverlap(const QString& Dir) const;
    bool AnyFileOver4GB() const;

    // ---- Target layout.
    QString FullTargetPath(const QString& SourceSpec, const QString& SourceName, const QString& TargetSpec,
                           const QString& SubDir);
    void UpdateTargetList();
    QString FlattenFolderLevel(const QString& Path, int MaxLevels);
    // Whether an entry below MaxIndex already has this final path (letter case aside); answers
    // from the final paths UpdateTargetList has given.
    bool TargetExists(const QString& DerivePath, int MaxIndex) const;
    int FindSourceDir(const QString& TargetDir) const;
    void AddSourceDir(const QString& TargetDir, int Dir1Id, int Dir2Id, int Dir3Id, bool IsDir, bool IsFile,
                      bool IsTrack, qint64 FileSize);

    // ---- Templates and the file-list export. ExportSourceList throws std::runtime_error when
    // the file cannot be written.
    QString ParseRecord(const QString& S) const;
    QString ParseProjectOptions(const QString& S) const;
    bool ExportSourceList(const QString& AFileName) const;
    // The bytes ExportSourceList writes.
    QByteArray SourceListCsv() const;

    // ---- Injected clips, announcements, signals and auto-copy files. Index is the position of
    // the entry the injection walk processes; an operation that adds an entry at or before it
    // moves it on by one, so it keeps pointing at that entry. AddSpeech, AddAutoCopyFiles and the
    // walk throw EProjectError when a clip or an auto-copy source is missing.
    bool AddSpeech(int AFileSpecId, const QString& SpeechText, const QString& TargetPath, bool SpeechIsFile);
    bool AddProjectTitleSpeech(int AFileSpecId, int& Index, const QString& TargetPath);
    void AddNextFolderSpeech(int AFileSpecId, int& Index, const QString& SourcePath,
                             const QString& TargetPath, bool RecurseParents);
    void AddNextTrackSpeech(int AFileSpecId, int& Index, const QString& SourcePath,
                            const QString& TargetPath);
    void AddNextFolderAnnouncement(int AFileSpecId, int& Index, const QString& TargetPath);
    void AddNextFolderEndSignal(int AFileSpecId, int& Index, const QString& TargetPath);
    void AddNextTrackAnnouncement(int AFileSpecId, int& Index, const QString& SourcePath,
                                  const QString& TargetPath);
    void AddNextTrackEndSignal(int AFileSpecId, int& Index, const QString& SourcePath,
                               const QString& TargetPath);
    void AddAutoCopyFiles(int AFileSpecId, const QString& TargetPath);
    bool PathIsAutoCopyFile(const QString& FilePath);

    // ---- Rewrite rules and content checks, steps of the rebuild. RewritePath and
    // RewriteTargetList throw ERewriteRuleError for a rule that cannot be applied, which ends the
    // rebuild; a rule result that would lead out of the destination is refused and reported.
    void UpdateRewriteRules();
    // Applies the source rules to a source path (either separator); true when they changed it,
    // which leaves the rule's relative backslash path in Path.
    bool RewritePath(QString& Path);
    void RewriteTargetList();
    void CheckTargetList();
    void CheckTargetExceptions();
    void CheckTargetRules();
    // 0 no file specs, 1 every check passed, 2 warnings only, 3 failures.
    int CheckResultLevel() const;

    // Project file. Loading throws EProjectError for a file that exists but cannot be read.
    void LoadFromFile(const QString& AFileName, const TLoadCallback& DoCallback = {});
    void LoadFromList(const QStringList& List, const TLoadCallback& DoCallback = {});
    void LoadFromClipboard(const IClipboardText& clipboard, const TLoadCallback& DoCallback = {});
    void LoadFromIniFile(const TQelIniFile& IniFile, const TLoadCallback& DoCallback = {});
    void LoadFileSpecsFromIniFile(const TQelIniFile& IniFile);
    // Save and SaveAs return true when the project was written.
    bool Save(IProjectFileDialog& dialog);
    bool SaveAs(IProjectFileDialog& dialog);
    bool SaveToFile(const QString& AFileName);
    // The text SaveToFile would write to that file now, without writing anything.
    QStringList SaveToLines(const QString& fileName) const;
    void SetFileName(const QString& AFileName);
    bool HasRelativeSourceDirs() const;

    // Content hashing of planned files, in FHashMethod over the amount FVerifyFileHash asks for.
    // CalcFileHash throws std::system_error when the file cannot be read. GetSourceFileHash may
    // be called by many workers at once: each entry's source is hashed once, under its lock.
    qint64 BytesToCompare(int Index) const;
    QString BytesExplain() const;
    QString CalcFileHash(int I, const QString& FileName) const;
    QString CalcSourceFileHash(int I) const;
    QString GetSourceFileHash(int I) const;
    // The whole source's XXH64, once per entry like GetSourceFileHash: what a destination file a
    // job did not write is compared with when the project compares no content.
    QString GetSourceWholeHash(int I) const;
    // Told, on the worker's thread and under the entry's lock, each time a source hash is about
    // to be computed rather than taken from the cache. Set it before workers start.
    std::function<void(int Index)> FOnHashSource;

private:
    std::unique_ptr<TQelIniFile> StoreForSave(const QString& fileName) const;
    std::vector<QString> RebaseRelativeSourceDirs(const QString& fileName);

    void SortSourceList();
    void LoadAnnouncementLists();
    void RunInjectionWalk(const std::function<void(int)>& progress);
    void IndexScannedTargets();
    // Plans a clip for every speech text the scan found that is neither a folder's text nor the
    // text of a file beside it; such a clip is walked like a found file.
    void AddFoundSpeechTexts();
    bool AddSpeechClip(int AFileSpecId, const QString& SpeechText, const QString& TargetPath,
                       bool SpeechIsFile, bool Injected);
    // The source path the walk speaks and announces an entry by: the text a found clip was made
    // from, else the entry's own source.
    const QString& WalkSourcePath(const TSourceRec& Entry) const;
    // Moves the held entries that sort before TargetPath to the end of the list.
    void PlaceWalkAhead(const QString& TargetPath);
    // Adds 1 to Index when the entry added last went at or before it.
    void CountInsertion(int& Index) const;
    // Adds the next file of an announcement or signal list under Name in the folder F.
    void AddNextListedFile(int AFileSpecId, int& Index, const TFileRec& File, int& ListIndex,
                           const QString& F, const QString& Name);
    bool AutoCopyValue(int N, QString& Source, QString& Target) const;
    // A player's auto-copy value as "source|target" once its templates are filled in.
    void SplitAutoCopyRecord(const QString& Record, QString& Source, QString& Target) const;
    // The player's auto-copy values as the player gives them, templates unfilled.
    QStringList AutoCopyRecords() const;
    bool IsAutoCopyTarget(const QString& FilePath, const QStringList& Records) const;
    QString TopFolderName() const;
    // TargetExists for a path already case-folded.
    bool FoldedTargetExists(const QString& FoldedPath, int MaxIndex) const;
    void ExcludeUnsafeTargets();
    QString DebugExportFileName() const;

    // Indexes beside the lists, so that large plans are built without walking a list per entry:
    // the change report's texts (case-folded), the planned folders by TargetDir, and the first
    // entry having each final path (case-folded) as the layout gives them.
    QSet<QString> FChangeResultKeys;
    QHash<QString, int> FSourceDirIndex;
    QHash<QString, int> FDeriveIndex;
    // While the scan runs, entries are appended and sorted once at its end: the same order as
    // inserting each in place, without moving the list for every file.
    bool FAppendUnsorted = false;
    // Speech texts the scan found; their clips are added once every scanned file is planned, so
    // that a clip never takes the target of a file beside its text (whatever order the folder
    // lists them in).
    struct TFoundSpeechText {
        int FileSpecId;
        QString SourcePath;
        QString TargetPath;
    };
    std::vector<TFoundSpeechText> FFoundSpeechTexts;
    // The text file of each clip made from a found text, by the clip's case-folded TargetPath.
    QHash<QString, QString> FFoundTextClips;
    // The player's auto-copy values, read by AddToSourceList for its scan: the player does not
    // change while the plan is built, and the scan asks for every file.
    QStringList FScanAutoCopyRecords;
    // The case-folded TargetPath of every entry added since the rebuild began, so that a clip is
    // never planned twice for one target. The scan's entries are added at once when it ends
    // (nothing asks before): a set that grew with a large scan would be rebuilt again and again.
    QSet<QString> FPlannedTargets;
    bool FScanning = false;
    // Where AddSourceRec put its last entry (beyond the walked entry when it held it back).
    int FLastInsertIndex = -1;
    // While the injection walk runs, the list holds the entries before the walked one, in order,
    // and entries injected after the walked one wait in FWalkAhead (sorted) until the walk passes
    // them: every entry lands where inserting it in place would put it, without moving the list.
    const TSourceRec* FWalkEntry = nullptr;
    TSourceList FWalkAhead;

    // The loaded rule lists compiled for the rebuild; made again when a list changes.
    TRewriteRules& LoadedRules(std::unique_ptr<TRewriteRules>& rules, const QStringList& lines,
                               TRewriteForm form);
    std::unique_ptr<TRewriteRules> FSourceRules;
    std::unique_ptr<TRewriteRules> FTargetRules;
};

// Title for a project (Project may be nullptr): numbered when it is "New Project", when asked,
// or when another open project already has it; numbers are never reused within a run.
QString UniqueProjectTitle(const TVelmoProject* Project, const QString& Title, bool ForceNumber);
