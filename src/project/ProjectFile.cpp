/*
 * Loads a project from and saves it to an INI store with an options section and a files section.
 * Loading checks that the file can be read and is a project, sets the file name, reads the options
 * in a fixed order, calls the callback, then adds the file specs and rebuilds the source list.
 * Saving builds a store over the file's present content and writes every option. It then replaces
 * the files section, moving relative source folders to the new file's folder and restoring them if
 * the write fails. SaveAs asks for names until a write succeeds or the dialog is cancelled.
 */
#include "ProjectFile.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ProjectHost.h"
#include "ProjectPaths.h"
#include "QelApplication.h"
#include "QelIniFiles.h"
#include "QelStrings.h"
#include "QelSysUtils.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"
#include "WordLists.h"

namespace {
const QString Options = QString::fromLatin1(ProjectOptionsSection);
const QString Files = QString::fromLatin1(ProjectFilesSection);

// Reads the options section with the project's current values as defaults.
class TOptionReader {
public:
    // Holds a reference, so the reader must not outlive the store it reads.
    explicit TOptionReader(const TQelIniFile& ini) : FIni(ini) {}
    bool Has(const QString& key) const { return FIni.ValueExists(Options, key); }
    QString Text(const QString& key, const QString& def) const { return FIni.ReadString(Options, key, def); }
    int Integer(const QString& key, int def) const { return FIni.ReadInteger(Options, key, def); }
    bool Bool(const QString& key, bool def) const { return FIni.ReadBool(Options, key, def); }
    // The field's current value is the default, so a missing key leaves the field unchanged.
    void Read(const QString& key, QString& field) const { field = Text(key, field); }
    void Read(const QString& key, int& field) const { field = Integer(key, field); }
    void Read(const QString& key, bool& field) const { field = Bool(key, field); }

private:
    const TQelIniFile& FIni;
};

// A file that exists must be readable: the store would read it as empty and a later save would
// replace it.
void CheckReadable(const QString& fileName) {
    const QFileInfo info(fileName);
    // A missing file passes: loading gives an empty store and saving creates the file.
    if (!info.exists())
        return;
    if (info.isDir())
        throw EProjectError(QStringLiteral("Cannot read project file \"%1\": it is a folder").arg(fileName));
    QFile file(fileName);
    // The file is opened only to prove it can be read; it is closed again when it goes out of
    // scope.
    if (!file.open(QIODevice::ReadOnly))
        throw EProjectError(
            QStringLiteral("Cannot read project file \"%1\": %2").arg(fileName, file.errorString()));
}

// A file that is there but holds neither project section is not a project: read as an empty one,
// it would plan nothing and a later save would replace it.
void CheckIsProject(const QString& fileName, const TQelIniFile& ini) {
    // Passes when either section exists or when there is no file at all, such as a store built
    // from lines or a new file to save.
    if (ini.SectionExists(Options) || ini.SectionExists(Files) || !QFileInfo::exists(fileName))
        return;
    // A zero-length file gets its own reason text; any other file names the two sections it lacks.
    const QString why = QFileInfo(fileName).size() == 0
                            ? QStringLiteral("it is empty")
                            : QStringLiteral("it has no [%1] or [%2] section").arg(Options, Files);
    throw EProjectError(QStringLiteral("\"%1\" is not a project file: %2").arg(fileName, why));
}

struct TFileSpecLine {
    QString Source;
    QString Target;
    QString Description;
};

TFileSpecLine ParseFileSpecLine(const QString& line) {
    // A line has the form "source | target = description": "Music | Songs = best" gives "Music",
    // "Songs", "best". Without '|' the whole trimmed line is the source. Only an '=' after the bar
    // splits off the description, so a source may contain '='.
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return {line.trimmed(), {}, {}};
    const QString rest = line.mid(bar + 1);
    const qsizetype eq = rest.indexOf(u'=');
    if (eq < 0)
        return {line.left(bar).trimmed(), rest.trimmed(), {}};
    return {line.left(bar).trimmed(), rest.left(eq).trimmed(), rest.mid(eq + 1).trimmed()};
}
} // namespace

bool IsProjectFileName(const QString& fileName) {
    // Both extensions are accepted, ignoring letter case.
    return fileName.endsWith(QLatin1String(ProjectFileExt), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".velmo"), Qt::CaseInsensitive);
}

QString TemplateFolder() {
    return ProgDataDir() + QStringLiteral("/Template");
}

bool IsInTemplateFolder(const QString& fileName) {
    // A case-insensitive prefix test on the file's folder, so subfolders of the template folder
    // also count.
    return HostDirOf(fileName).startsWith(TemplateFolder(), Qt::CaseInsensitive);
}

void TVelmoProject::LoadFromFile(const QString& AFileName, const TLoadCallback& DoCallback) {
    // Both checks run before SetFileName, so a file that fails them leaves the project's name
    // unchanged.
    CheckReadable(AFileName);
    const TQelIniFile ini(AFileName);
    CheckIsProject(AFileName, ini);
    SetFileName(AFileName);
    LoadFromIniFile(ini, DoCallback);
    // Speech clips older than the project file are generated again.
    FVoiceChangeTime = FileAgeOrZero(AFileName);
    Modified = false;
}

void TVelmoProject::LoadFromList(const QStringList& List, const TLoadCallback& DoCallback) {
    // The store has no file name, so SetFileName is not called and the project keeps its present
    // name.
    const TQelIniFile ini(List, QString());
    LoadFromIniFile(ini, DoCallback);
    FVoiceChangeTime = Now();
    // Content that came from lines has no file behind it, so it counts as unsaved.
    Modified = true;
}

void TVelmoProject::LoadFromClipboard(const IClipboardText& clipboard, const TLoadCallback& DoCallback) {
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    LoadFromList(clipboard.ClipboardText().split(LineBreak), DoCallback);
    Modified = true;
}

// Keys are read in a fixed order: the player is applied first and the keys after it override
// its values, so a file written by this program fully determines the options.
void TVelmoProject::LoadFromIniFile(const TQelIniFile& IniFile, const TLoadCallback& DoCallback) {
    const TOptionReader r(IniFile);

    // FFileName is already set by LoadFromFile at this point, so a file in the template folder is
    // a template even without the Template key.
    FTemplate = r.Bool(QStringLiteral("Template"), false) || IsInTemplateFolder(FFileName);
    const QString title = r.Text(QStringLiteral("ProjectTitle"), QString());
    // An empty title becomes "New Project" before it is made unique.
    FProjectTitle =
        UniqueProjectTitle(this, title.isEmpty() ? QStringLiteral("New Project") : title, FTemplate);
    r.Read(QStringLiteral("ProjectNotes"), FProjectNotes);
    r.Read(QStringLiteral("LastSourceDir"), FLastSourceDir);

    // The older VelmoStyleCopy key selects player "Velmo" with structure 0 only when the file has
    // no TargetPlayer key. Otherwise the player defaults to the last one used, and the structure
    // defaults to -1.
    if (r.Bool(QStringLiteral("VelmoStyleCopy"), false) && !r.Has(QStringLiteral("TargetPlayer")))
        SetTargetPlayer(QStringLiteral("Velmo"), 0);
    else
        SetTargetPlayer(r.Text(QStringLiteral("TargetPlayer"), Settings().LastTargetPlayer),
                        r.Integer(QStringLiteral("TargetStruct"), -1));

    // The older SingleLevelFolders key means level 1 unless MultiLevelFolders is present, which
    // then wins.
    if (r.Bool(QStringLiteral("SingleLevelFolders"), false) && !r.Has(QStringLiteral("MultiLevelFolders")))
        FMultiLevelFolders = 1;
    else
        r.Read(QStringLiteral("MultiLevelFolders"), FMultiLevelFolders);

    r.Read(QStringLiteral("SequenceFileNames"), FSequenceFileNames);
    r.Read(QStringLiteral("SixDigitSequence"), FSixDigitSequence);
    r.Read(QStringLiteral("SequenceBefore"), FSequenceBefore);
    r.Read(QStringLiteral("AllInOneFolder"), FAllInOneFolder);
    r.Read(QStringLiteral("ProjectAsTopFolder"), FProjectAsTopFolder);
    r.Read(QStringLiteral("IncludeHiddenFiles"), FIncludeHiddenFiles);
    // The newer key IncludeEmptyDirs is preferred; the older IncludeEmptySubdirs is read only when
    // it is absent. StoreForSave deletes the older key.
    r.Read(r.Has(QStringLiteral("IncludeEmptyDirs")) ? QStringLiteral("IncludeEmptyDirs")
                                                     : QStringLiteral("IncludeEmptySubdirs"),
           FIncludeEmptyDirs);

    // The extension lists go through NormalizeWordList both when they come from the file and when
    // they keep the current value.
    FOnlyExts = NormalizeWordList(r.Text(QStringLiteral("OnlyExts"), FOnlyExts));
    r.Read(QStringLiteral("OnlyExtsNotRoot"), FOnlyExtsNotRoot);
    FReportExts = NormalizeWordList(r.Text(QStringLiteral("ReportExts"), FReportExts));

    r.Read(QStringLiteral("StripTitleTags"), FStripTitleTags);
    r.Read(QStringLiteral("FolderAnnouncements"), FFolderAnnouncements);
    r.Read(QStringLiteral("FolderAnnouncementsDir"), FFolderAnnouncementsDir);
    r.Read(QStringLiteral("FolderEndSignals"), FFolderEndSignals);
    r.Read(QStringLiteral("FolderEndSignalFile"), FFolderEndSignalFile);
    r.Read(QStringLiteral("TrackAnnouncements"), FTrackAnnouncements);
    r.Read(QStringLiteral("TrackAnnouncementsDir"), FTrackAnnouncementsDir);
    r.Read(QStringLiteral("TrackEndSignals"), FTrackEndSignals);
    r.Read(QStringLiteral("TrackEndSignalFile"), FTrackEndSignalFile);
    r.Read(QStringLiteral("SpeakProjectTitle"), FSpeakProjectTitle);
    r.Read(QStringLiteral("SpeakProjectTitleAtTop"), FSpeakProjectTitleAtTop);
    r.Read(QStringLiteral("SpeakFoldersByName"), FSpeakFoldersByName);
    r.Read(QStringLiteral("SpeakAllFoldersByName"), FSpeakAllFoldersByName);
    r.Read(QStringLiteral("SpeakFoldersFromText"), FSpeakFoldersFromText);
    r.Read(QStringLiteral("SpeakTracksByName"), FSpeakTracksByName);
    r.Read(QStringLiteral("SpeakTracksFromText"), FSpeakTracksFromText);
    r.Read(QStringLiteral("SpeechFileType"), FSpeechFileType);
    r.Read(QStringLiteral("VoiceName"), FVoiceName);

    r.Read(QStringLiteral("DestinationSpaceFree"), FDestinationSpaceFree);
    r.Read(QStringLiteral("DestinationSpaceWarn"), FDestinationSpaceWarn);
    r.Read(QStringLiteral("MaxDriveSize"), FMaxDriveSize);
    // Unlike the other keys, a missing rewrite rule clears the current rules instead of keeping
    // them.
    FSourceRewriteRules = r.Text(QStringLiteral("SourceRewriteRules"), QString());
    FTargetRewriteRules = r.Text(QStringLiteral("TargetRewriteRules"), QString());

    // The result is 1 with LeaveRootFiles set and 2 without it. InitializeDrive is read when
    // present or when DeleteExistingFiles is missing. Otherwise the older keys decide:
    // DeleteExistingFiles=1 without LeaveRootFiles gives 2, and DeleteExistingFiles=0 gives 0.
    if (!r.Has(QStringLiteral("DeleteExistingFiles")) || r.Has(QStringLiteral("InitializeDrive")))
        r.Read(QStringLiteral("InitializeDrive"), FInitializeDrive);
    else if (r.Bool(QStringLiteral("DeleteExistingFiles"), false))
        FInitializeDrive = r.Bool(QStringLiteral("LeaveRootFiles"), false) ? 1 : 2;
    else
        FInitializeDrive = 0;

    r.Read(QStringLiteral("FileSystem"), FFileSystem);
    r.Read(QStringLiteral("AllocationSize"), FAllocationSize);
    // The label is cleaned after FileSystem is read, because the cleaning depends on the file
    // system.
    FDriveVolume = CleanVolumeLabel(r.Text(QStringLiteral("DriveVolume"), FDriveVolume), FFileSystem, true);
    // Without the key, a label is applied whenever one is set.
    FSetDriveVolume = r.Bool(QStringLiteral("SetDriveVolume"), !FDriveVolume.isEmpty());

    r.Read(QStringLiteral("TestDestinationDrive"), FTestDestinationDrive);
    r.Read(QStringLiteral("ProbeCapacity"), FProbeCapacity);
    r.Read(QStringLiteral("OverwriteFiles"), FOverwriteFiles);
    r.Read(QStringLiteral("VerifyDontHalt"), FVerifyDontHalt);
    r.Read(QStringLiteral("DontVerifyOnAttach"), FDontVerifyOnAttach);
    r.Read(QStringLiteral("VerifyFileTime"), FVerifyFileTime);
    // The hash setting is stored under the key VerifyFileMD5 and capped at 3, so a stored 5 is
    // read as 3. No lower bound is applied.
    FVerifyFileHash = std::min(r.Integer(QStringLiteral("VerifyFileMD5"), FVerifyFileHash), 3);
    r.Read(QStringLiteral("EjectAfterCopy"), FEjectAfterCopy);
    r.Read(QStringLiteral("WriteManifest"), FWriteManifest);

    // Runs after all options and before the file specs are added.
    if (DoCallback)
        DoCallback();
    LoadFileSpecsFromIniFile(IniFile);
}

void TVelmoProject::LoadFileSpecsFromIniFile(const TQelIniFile& IniFile) {
    try {
        // If adding a spec throws, the source list is still rebuilt from the specs added so far
        // before the exception goes on.
        for (const QString& line : IniFile.ReadSectionValues(Files)) {
            const TFileSpecLine spec = ParseFileSpecLine(line);
            AddFileSpec(spec.Source, spec.Target, spec.Description);
        }
    } catch (...) {
        UpdateSourceList();
        throw;
    }
    UpdateSourceList();
}

bool TVelmoProject::Save(IProjectFileDialog& dialog) {
    // Templates, unsaved projects and failed writes all go on to SaveAs, so the operator picks a
    // name.
    if (!FTemplate && !FFileName.isEmpty() && SaveToFile(FFileName))
        return true;
    return SaveAs(dialog);
}

// A failed write brings the dialog back until the operator saves elsewhere or cancels.
bool TVelmoProject::SaveAs(IProjectFileDialog& dialog) {
    const bool unsaved = FFileName.isEmpty();
    // Unsaved projects and templates start in the last save folder; others start beside their
    // present file. The suggested name is built from the title or is the present file name.
    QString dir =
        unsaved || IsInTemplateFolder(FFileName) ? Settings().SaveProjectDir : HostDirWithoutSep(FFileName);
    QString name = unsaved ? CleanFileName(FProjectTitle, true) : GetFileName();
    for (;;) {
        const QString chosen = dialog.AskSaveFileName(dir, name);
        if (chosen.isEmpty())
            return false;
        dir = HostDirWithoutSep(chosen);
        name = HostNameOf(chosen);
        // The chosen folder is remembered even if the write to it fails.
        Settings().SaveProjectDir = dir;
        if (SaveToFile(chosen))
            return true;
    }
}

bool TVelmoProject::SaveToFile(const QString& AFileName) {
    // Relative source folders are rewritten before the store is built, so the saved specs name the
    // same folders from the new location.
    const std::vector<QString> sourceDirs = RebaseRelativeSourceDirs(AFileName);
    try {
        const auto ini = StoreForSave(AFileName);
        try {
            ini->UpdateFile();
        } catch (...) {
            // Pending changes are dropped before the store is destroyed, keeping the rule that the
            // store is not written back afterwards.
            ini->ClearModified();
            throw;
        }
    } catch (const std::exception&) {
        // Restores the source folders from before the rebase and reports false. The file name,
        // template flag and Modified stay as they were. The vector is empty when nothing was
        // rebased.
        for (std::size_t i = 0; i < sourceDirs.size(); ++i)
            FFileSpecList[i]->FSourceDir = sourceDirs[i];
        return false;
    }
    // Only after a successful write does the project take the new name. The folder change then
    // rebuilds the source list from the rebased folders.
    SetFileName(AFileName);
    FTemplate = false;
    Modified = false;
    return true;
}

QStringList TVelmoProject::SaveToLines(const QString& fileName) const {
    const auto ini = StoreForSave(fileName);
    // The store is built only for its lines; clearing changes keeps anything from being written to
    // fileName.
    ini->ClearModified();
    return ini->GetStrings();
}

// The file's present content is loaded first, so that entries this program does not write
// stay as they are; a file that cannot be read is not replaced. The store is never written
// back behind the caller's back.
std::unique_ptr<TQelIniFile> TVelmoProject::StoreForSave(const QString& fileName) const {
    CheckReadable(fileName);
    auto ini = std::make_unique<TQelIniFile>(fileName);
    try {
        ini->SetExactKeys(Files);
        TQelIniFile& w = *ini;
        // Outside the template folder the key is not written. An existing Template key loaded from
        // the file therefore stays as it was.
        if (IsInTemplateFolder(fileName))
            w.WriteBool(Options, QStringLiteral("Template"), true);
        w.WriteString(Options, QStringLiteral("ProjectTitle"), FProjectTitle);
        w.WriteString(Options, QStringLiteral("LastSourceDir"), FLastSourceDir);
        w.WriteBool(Options, QStringLiteral("FolderAnnouncements"), FFolderAnnouncements);
        w.WriteString(Options, QStringLiteral("FolderAnnouncementsDir"), FFolderAnnouncementsDir);
        w.WriteBool(Options, QStringLiteral("FolderEndSignals"), FFolderEndSignals);
        w.WriteString(Options, QStringLiteral("FolderEndSignalFile"), FFolderEndSignalFile);
        w.WriteBool(Options, QStringLiteral("TrackAnnouncements"), FTrackAnnouncements);
        w.WriteString(Options, QStringLiteral("TrackAnnouncementsDir"), FTrackAnnouncementsDir);
        w.WriteBool(Options, QStringLiteral("TrackEndSignals"), FTrackEndSignals);
        w.WriteString(Options, QStringLiteral("TrackEndSignalFile"), FTrackEndSignalFile);
        w.WriteBool(Options, QStringLiteral("SpeakProjectTitle"), FSpeakProjectTitle);
        w.WriteBool(Options, QStringLiteral("SpeakProjectTitleAtTop"), FSpeakProjectTitleAtTop);
        w.WriteBool(Options, QStringLiteral("SpeakFoldersByName"), FSpeakFoldersByName);
        w.WriteBool(Options, QStringLiteral("SpeakAllFoldersByName"), FSpeakAllFoldersByName);
        w.WriteBool(Options, QStringLiteral("SpeakFoldersFromText"), FSpeakFoldersFromText);
        w.WriteBool(Options, QStringLiteral("SpeakTracksByName"), FSpeakTracksByName);
        w.WriteBool(Options, QStringLiteral("SpeakTracksFromText"), FSpeakTracksFromText);
        w.WriteInteger(Options, QStringLiteral("SpeechFileType"), FSpeechFileType);
        w.WriteString(Options, QStringLiteral("VoiceName"), FVoiceName);
        w.WriteString(Options, QStringLiteral("TargetPlayer"), FTargetPlayer);
        w.WriteInteger(Options, QStringLiteral("TargetStruct"), FTargetStruct);
        w.WriteInteger(Options, QStringLiteral("MultiLevelFolders"), FMultiLevelFolders);
        w.WriteBool(Options, QStringLiteral("SequenceFileNames"), FSequenceFileNames);
        w.WriteBool(Options, QStringLiteral("SixDigitSequence"), FSixDigitSequence);
        w.WriteBool(Options, QStringLiteral("SequenceBefore"), FSequenceBefore);
        w.WriteBool(Options, QStringLiteral("AllInOneFolder"), FAllInOneFolder);
        w.WriteBool(Options, QStringLiteral("ProjectAsTopFolder"), FProjectAsTopFolder);
        w.WriteBool(Options, QStringLiteral("IncludeHiddenFiles"), FIncludeHiddenFiles);
        w.WriteBool(Options, QStringLiteral("IncludeEmptyDirs"), FIncludeEmptyDirs);
        // Removed because IncludeEmptyDirs replaces it and is always written.
        w.DeleteKey(Options, QStringLiteral("IncludeEmptySubdirs"));
        w.DeleteKey(Options, QStringLiteral("RudaruzavOffSignal"));
        w.WriteString(Options, QStringLiteral("OnlyExts"), FOnlyExts);
        w.WriteBool(Options, QStringLiteral("OnlyExtsNotRoot"), FOnlyExtsNotRoot);
        w.WriteString(Options, QStringLiteral("ReportExts"), FReportExts);
        w.WriteBool(Options, QStringLiteral("StripTitleTags"), FStripTitleTags);
        w.WriteInteger(Options, QStringLiteral("DestinationSpaceFree"), FDestinationSpaceFree);
        w.WriteInteger(Options, QStringLiteral("DestinationSpaceWarn"), FDestinationSpaceWarn);
        w.WriteInteger(Options, QStringLiteral("MaxDriveSize"), FMaxDriveSize);
        w.WriteString(Options, QStringLiteral("SourceRewriteRules"), FSourceRewriteRules);
        w.WriteString(Options, QStringLiteral("TargetRewriteRules"), FTargetRewriteRules);
        w.WriteInteger(Options, QStringLiteral("InitializeDrive"), FInitializeDrive);
        w.WriteString(Options, QStringLiteral("FileSystem"), FFileSystem);
        w.WriteString(Options, QStringLiteral("AllocationSize"), FAllocationSize);
        w.WriteString(Options, QStringLiteral("DriveVolume"), FDriveVolume);
        w.WriteBool(Options, QStringLiteral("SetDriveVolume"), FSetDriveVolume);
        w.WriteBool(Options, QStringLiteral("TestDestinationDrive"), FTestDestinationDrive);
        w.WriteBool(Options, QStringLiteral("ProbeCapacity"), FProbeCapacity);
        w.WriteInteger(Options, QStringLiteral("OverwriteFiles"), FOverwriteFiles);
        w.WriteBool(Options, QStringLiteral("VerifyDontHalt"), FVerifyDontHalt);
        w.WriteBool(Options, QStringLiteral("DontVerifyOnAttach"), FDontVerifyOnAttach);
        w.WriteBool(Options, QStringLiteral("VerifyFileTime"), FVerifyFileTime);
        w.WriteInteger(Options, QStringLiteral("VerifyFileMD5"), FVerifyFileHash);
        w.WriteBool(Options, QStringLiteral("EjectAfterCopy"), FEjectAfterCopy);
        w.WriteBool(Options, QStringLiteral("WriteManifest"), FWriteManifest);
        w.WriteString(Options, QStringLiteral("ProjectNotes"), FProjectNotes);

        // The whole section is rewritten, so removed specs disappear. Each spec is written as
        // "source | target" with the description as its value, which is the same line form that
        // ParseFileSpecLine splits on load.
        w.EraseSection(Files);
        for (const auto& spec : FFileSpecList)
            w.WriteString(Files, spec->GetSourceSpec() + QStringLiteral(" | ") + spec->GetTargetSpec(),
                          spec->Description);
    } catch (...) {
        // A store that failed halfway is discarded without writing anything.
        ini->ClearModified();
        throw;
    }
    return ini;
}

void TVelmoProject::SetFileName(const QString& AFileName) {
    // Compared before the assignment, so the old folder is still in FFileName.
    const bool moved = HostDirOf(AFileName) != HostDirOf(FFileName);
    FFileName = AFileName;
    // Relative source folders are resolved against the project file's folder.
    if (moved && HasRelativeSourceDirs())
        UpdateSourceList();
    // An untitled project takes the file's name without its last extension: "Road Trip.velmo"
    // becomes "Road Trip". A name with no dot is used whole.
    if (FProjectUntitled) {
        const QString name = HostNameOf(AFileName);
        const qsizetype dot = name.lastIndexOf(u'.');
        FProjectTitle = dot < 0 ? name : name.left(dot);
        FProjectUntitled = false;
    }
}

// Relative sources name folders beside the project file: written into another folder, they are
// made relative to it, so that they name the same folders from there. Gives the source folders
// as they were.
std::vector<QString> TVelmoProject::RebaseRelativeSourceDirs(const QString& fileName) {
    std::vector<QString> before;
    const QString from = GetFileDir();
    const QString to = HostDirOf(fileName);
    // An unsaved project, an empty target folder or the same folder needs no rebasing; the empty
    // vector then means nothing to restore.
    if (from.isEmpty() || to.isEmpty() || from == to)
        return before;
    for (const auto& spec : FFileSpecList) {
        // Every folder is recorded, absolute ones too, so indices in the vector match
        // FFileSpecList when SaveToFile restores them.
        before.push_back(spec->FSourceDir);
        if (spec->FSourceDir.startsWith(HostSep))
            continue;
        // From "/a/proj" to "/a/other", a source "Music" becomes "../proj/Music". A source that
        // resolves to the new folder itself gives ".", which is stored as an empty folder.
        const QString dir = QDir(to).relativeFilePath(QDir(from).filePath(spec->FSourceDir));
        spec->FSourceDir = dir == QLatin1String(".") ? QString() : dir;
    }
    return before;
}

bool TVelmoProject::HasRelativeSourceDirs() const {
    // Any source folder not starting with the separator counts as relative, including an empty
    // one.
    return std::any_of(FFileSpecList.begin(), FFileSpecList.end(),
                       [](const auto& spec) { return !spec->FSourceDir.startsWith(HostSep); });
}
