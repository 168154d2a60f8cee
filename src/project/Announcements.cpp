/*
 * Plans the extra items a project inserts around folders and tracks: spoken clips of the project
 * title, of folder and track names or of ".speak" text files, and files taken in turn from the
 * announcement and end-signal lists. Each item becomes a source record whose target name places it
 * next to the folder or track it belongs to. The title, folder, track and listed-file methods call
 * CountInsertion(Index) after each item they add, so the caller's running index covers the
 * insertions. Speech clips are rendered into the speech cache before they are recorded. Listed
 * files rotate through their lists through per-list indexes that move on only when a file is
 * actually added.
 */
#include "VelmoCopyDataMod.h"

#include <QFileInfo>

#include "FileScan.h"
#include "ProjectPaths.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "SpeechClips.h"
#include "TargetPaths.h"
#include "WordLists.h"

// Injected names are chosen so that the players' name order plays them at their moment: "!"
// sorts before the tracks of a folder, "zz~" after them, and a track's own items go between
// DecName(track) and the track.

namespace {

// A path without a separator is returned whole, as a single section.
QString LastComponent(const QString& folder) {
    return folder.section(TargetSep, -1);
}

// For example, "Rock/Live" gives "Rock" and "Rock" gives empty; that empty result ends the parent
// recursion in AddNextFolderSpeech.
QString ParentFolder(const QString& folder) {
    const qsizetype sep = folder.lastIndexOf(TargetSep);
    return sep < 0 ? QString() : folder.left(sep);
}

QString BaseName(const QString& sourcePath) {
    const QString name = HostNameOf(sourcePath);
    return name.left(name.size() - HostExtOf(name).size());
}

QString WithExt(const QString& path, const QString& ext) {
    return path.left(path.size() - TargetExtOf(path).size()) + ext;
}

// An index past the end or below zero wraps to the first file, which cycles the list. The list
// must not be empty; every caller checks that first.
const TFileRec& NextListedFile(const TFileRecList& list, int& listIndex) {
    if (listIndex >= int(list.size()) || listIndex < 0)
        listIndex = 0;
    return *list[std::size_t(listIndex)];
}

} // namespace

// Every clip added through here is flagged as injected.
bool TVelmoProject::AddSpeech(int AFileSpecId, const QString& SpeechText, const QString& TargetPath,
                              bool SpeechIsFile) {
    return AddSpeechClip(AFileSpecId, SpeechText, TargetPath, SpeechIsFile, true);
}

// Returns false without adding anything when the target is already planned, leaves the
// destination, or is filtered out. Throws EProjectError when no clip file came out of the speech
// step.
bool TVelmoProject::AddSpeechClip(int AFileSpecId, const QString& SpeechText, const QString& TargetPath,
                                  bool SpeechIsFile, bool Injected) {
    // A speech file type of 1 makes WAV clips, and any other value makes MP3 clips.
    const QString target =
        WithExt(TargetPath, FSpeechFileType == 1 ? QStringLiteral(".wav") : QStringLiteral(".mp3"));
    // Targets are compared case-folded, so "A.wav" and "a.wav" count as one place. A second clip
    // for a planned target is refused and never replaces the first.
    if (FPlannedTargets.contains(CaseFolded(target)))
        return false;
    // The clip cache mirrors the target tree, so a target that would leave the destination would
    // also leave the cache.
    if (!IsSafeTargetPath(target)) {
        ReportMessage(FormatMesg(1916, {target}));
        return false;
    }
    // Filtered like any file, before it is made; a path in the speech cache would tell the
    // operator nothing, so a refusal names the text file, else the clip's target.
    if (!AcceptFileExt(target, target)) {
        if (WordInList(TargetExtOf(target), FReportExts))
            ReportMessage(FormatMesg(1902, {SpeechIsFile ? SpeechText : target}));
        return false;
    }
    // The cleaned project title comes first and the target follows with host separators, so clips
    // of different projects stay apart inside the cache folder.
    const QString clip =
        JoinHostPath(CleanFileName(FProjectTitle, true), QString(target).replace(TargetSep, HostSep));
    const QString clipFile = SpeechClips().TempDir() + clip;
    if (FSpeechFileType == 1)
        SpeechClips().MakeWavFromText(SpeechText, clipFile, SpeechIsFile, FVoiceChangeTime);
    else
        SpeechClips().MakeMp3FromText(SpeechText, clipFile, SpeechIsFile, FVoiceChangeTime);
    // The make calls return nothing here, so the file's presence is the only sign that a clip was
    // made.
    const QFileInfo info(clipFile);
    if (!info.isFile())
        throw EProjectError(FormatMesg(1919, {target, clipFile}));
    AddSourceRec(AFileSpecId, clipFile, target, info.size(),
                 DosFileTime(info.lastModified().toSecsSinceEpoch()), QString(), false, Injected);
    // The text file is named only for clips made from a file; a clip spoken from a name reports
    // none.
    ReportFileAddition(target, SpeechIsFile ? SpeechText : QString());
    return true;
}

bool TVelmoProject::AddProjectTitleSpeech(int AFileSpecId, int& Index, const QString& TargetPath) {
    if (!FSpeakProjectTitle || FProjectTitle.isEmpty() || TargetPath.isEmpty())
        return false;
    // With FSpeakProjectTitleAtTop, the clip goes into the first component of the target path
    // ("Rock" for "Rock/Live"), else into TargetPath itself.
    const QString folder = FSpeakProjectTitleAtTop ? TargetPath.section(TargetSep, 0, 0) : TargetPath;
    // "!!title" sorts before any "!name" clip because "!" sorts before letters and digits.
    if (!AddSpeech(AFileSpecId, FProjectTitle, JoinTargetPath(folder, QStringLiteral("!!title.")), false))
        return false;
    CountInsertion(Index);
    return true;
}

void TVelmoProject::AddNextFolderSpeech(int AFileSpecId, int& Index, const QString& SourcePath,
                                        const QString& TargetPath, bool RecurseParents) {
    // The recursion reaches the top folder first, so for "Rock/Live" the clips of "Rock" are added
    // before those of "Live".
    if (RecurseParents) {
        const QString parent = ParentFolder(TargetPath);
        if (!parent.isEmpty())
            AddNextFolderSpeech(AFileSpecId, Index, SourcePath, parent, true);
    }
    const QString name = LastComponent(TargetPath);
    const QString text = HostDirOf(SourcePath) + QStringLiteral("$.speak");
    if (FSpeakFoldersByName &&
        AddSpeech(AFileSpecId, name, JoinTargetPath(TargetPath, u'!' + name + QStringLiteral("~n.")), false))
        CountInsertion(Index);
    if (FSpeakFoldersFromText && QFileInfo(text).isFile() &&
        AddSpeech(AFileSpecId, text, JoinTargetPath(TargetPath, u'!' + name + QStringLiteral("~t.")), true))
        CountInsertion(Index);
}

// An entry without a name (an empty folder planned as such) has nothing to speak.
void TVelmoProject::AddNextTrackSpeech(int AFileSpecId, int& Index, const QString& SourcePath,
                                       const QString& TargetPath) {
    if (!FSpeakTracksByName && !FSpeakTracksFromText)
        return;
    const QString base = BaseName(SourcePath);
    // The text file is the source path with its extension replaced, so "/m/01 Song.mp3" gives
    // "/m/01 Song.speak".
    const QString text =
        SourcePath.left(SourcePath.size() - HostExtOf(SourcePath).size()) + QStringLiteral(".speak");
    // Both clips of a track share the DecName(base) prefix and differ only in "~n" or "~t".
    const QString before = DecName(base);
    if (FSpeakTracksByName && !base.isEmpty() &&
        AddSpeech(AFileSpecId, base, JoinTargetPath(TargetPath, before + QStringLiteral("~n.")), false))
        CountInsertion(Index);
    // The clip of a found text is walked by that text, which is not its own track's text again.
    if (FSpeakTracksFromText && !base.isEmpty() && text != SourcePath && QFileInfo(text).isFile() &&
        AddSpeech(AFileSpecId, text, JoinTargetPath(TargetPath, before + QStringLiteral("~t.")), true))
        CountInsertion(Index);
}

void TVelmoProject::AddNextFolderAnnouncement(int AFileSpecId, int& Index, const QString& TargetPath) {
    if (!FFolderAnnouncements || FFolderAnnouncementList.empty())
        return;
    // The chosen file is named "!" + folder + "~a" + its own extension, so "Rock/Live" with
    // "bell.mp3" gives "!Live~a.mp3".
    const TFileRec& file = NextListedFile(FFolderAnnouncementList, FFolderAnnouncementIndex);
    AddNextListedFile(AFileSpecId, Index, file, FFolderAnnouncementIndex, TargetPath,
                      u'!' + LastComponent(TargetPath) + QStringLiteral("~a") + HostExtOf(file.FileName));
}

void TVelmoProject::AddNextFolderEndSignal(int AFileSpecId, int& Index, const QString& TargetPath) {
    if (!FFolderEndSignals || FFolderEndSignalList.empty())
        return;
    const TFileRec& file = NextListedFile(FFolderEndSignalList, FFolderEndSignalIndex);
    // An end signal keeps the listed file's own name behind "zz~", so it is placed after the
    // folder's tracks.
    AddNextListedFile(AFileSpecId, Index, file, FFolderEndSignalIndex, TargetPath,
                      QStringLiteral("zz~") + file.FileName);
}

void TVelmoProject::AddNextTrackAnnouncement(int AFileSpecId, int& Index, const QString& SourcePath,
                                             const QString& TargetPath) {
    if (!FTrackAnnouncements || FTrackAnnouncementList.empty())
        return;
    const TFileRec& file = NextListedFile(FTrackAnnouncementList, FTrackAnnouncementIndex);
    AddNextListedFile(AFileSpecId, Index, file, FTrackAnnouncementIndex, TargetPath,
                      DecName(BaseName(SourcePath)) + QStringLiteral("~a") + HostExtOf(file.FileName));
}

void TVelmoProject::AddNextTrackEndSignal(int AFileSpecId, int& Index, const QString& SourcePath,
                                          const QString& TargetPath) {
    if (!FTrackEndSignals || FTrackEndSignalList.empty())
        return;
    const TFileRec& file = NextListedFile(FTrackEndSignalList, FTrackEndSignalIndex);
    // For example, "/m/01 Song.mp3" with "ding.mp3" gives "01 Song.zz~.mp3", placed right after
    // that track's own name.
    AddNextListedFile(AFileSpecId, Index, file, FTrackEndSignalIndex, TargetPath,
                      BaseName(SourcePath) + QStringLiteral(".zz~") + HostExtOf(file.FileName));
}

// ListIndex moves on only when AddSourcePath accepts the file, so a refused file is offered again
// at the next folder or track. The report shows the listed file's own name under F, not the
// injected name.
void TVelmoProject::AddNextListedFile(int AFileSpecId, int& Index, const TFileRec& File, int& ListIndex,
                                      const QString& F, const QString& Name) {
    if (!AddSourcePath(AFileSpecId, File.GetFilePath(), JoinTargetPath(F, Name), File.FileSize, File.FileTime,
                       File.FileHash, false, true))
        return;
    ReportFileAddition(JoinTargetPath(F, File.FileName), QString());
    ++ListIndex;
    CountInsertion(Index);
}
