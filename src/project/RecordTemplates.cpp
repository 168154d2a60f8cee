/*
 * Fills "{{name}}" placeholders in template text for a planned file, a planned folder and the
 * project, and separately for the project's options. Each ParseRecord and ParseProjectOptions
 * builds an ordered list of name and value pairs from its fields and passes it to Expand. Expand
 * replaces every occurrence, ignoring letter case. File and folder records put the caller's prefix
 * in front of each name, while project texts use none. Text that matches no name, including
 * unknown placeholders, stays in place. An empty template returns at once, before any value is
 * computed.
 */
#include "VelmoCopyDataMod.h"

#include <utility>

#include "ProjectPaths.h"
#include "QelApplication.h"
#include "SequenceNumbers.h"
#include "TargetPaths.h"

namespace {
using TPlaceholders = QList<std::pair<QString, QString>>;

// Replaces each placeholder in list order, ignoring letter case; other text stays as it is.
QString Expand(const QString& text, const QString& prefix, const TPlaceholders& values) {
    QString result = text;
    // The closing braces are part of the searched text, so "{{FileDir}}" does not match inside
    // "{{FileDir1}}". With prefix "Src", "{{srcfilename}}" matches the FileName entry as well.
    for (const auto& [name, value] : values)
        result.replace(QStringLiteral("{{") + prefix + name + QStringLiteral("}}"), value,
                       Qt::CaseInsensitive);
    return result;
}

QString Flag(bool value) {
    // Boolean options appear in templates as "1" or "0".
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString DateText(TDateTime time, const QString& format) {
    // The format is a Qt date pattern; "yyyy-MM-dd" yields a four-digit year and two-digit month
    // and day, joined by hyphens.
    return QtFromDateTime(time).toString(format);
}
} // namespace

// Prefix goes between "{{" and each name, so with an empty Prefix the template uses "{{FilePath}}"
// directly.
QString TSourceRec::ParseRecord(const QString& S, const QString& Prefix) const {
    if (S.isEmpty())
        return S;
    // This is the folder of the target path with its trailing backslash removed. FileDir1 to
    // FileDir3 are cut from this folder, so the file name never appears among them.
    const QString fileDir = ExcludeTrailingTargetSep(TargetDirOf(TargetPath));
    // Source placeholders come from the host path. For "/music/a.mp3", SorsDir is "/music",
    // SorsName is "a.mp3" and SorsExt is ".mp3". A file at "/a.mp3" gives SorsDir "/", and a name
    // without a dot gives SorsExt "".
    return Expand(S, Prefix,
                  {
                      {QStringLiteral("FileSpecId"), QString::number(FileSpecId)},
                      {QStringLiteral("SorsPath"), SourcePath},
                      {QStringLiteral("SorsDir"), HostDirWithoutSep(SourcePath)},
                      {QStringLiteral("SorsName"), HostNameOf(SourcePath)},
                      {QStringLiteral("SorsExt"), HostExtOf(SourcePath)},
                      {QStringLiteral("FilePath"), TargetPath},
                      {QStringLiteral("FileDir"), fileDir},
                      {QStringLiteral("FileDir1"), TargetComponent(fileDir, 1)},
                      {QStringLiteral("FileDir2"), TargetComponent(fileDir, 2)},
                      {QStringLiteral("FileDir3"), TargetComponent(fileDir, 3)},
                      {QStringLiteral("FileName"), TargetNameOf(TargetPath)},
                      {QStringLiteral("FileExt"), TargetExtOf(TargetPath)},
                      {QStringLiteral("Dir1Seq"), Pad3(Dir1Id)},
                      {QStringLiteral("Dir2Seq"), Pad3(Dir2Id)},
                      {QStringLiteral("Dir3Seq"), Pad3(Dir3Id)},
                      {QStringLiteral("NameSeq"), Pad3(NameId)},
                      {QStringLiteral("FileSize"), QString::number(FileSize)},
                      {QStringLiteral("FileDate"), DateText(FileTime, QStringLiteral("yyyy-MM-dd"))},
                      {QStringLiteral("FileTime"), DateText(FileTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                  });
}

// Folder records use the same prefix rule. Their FileSize and counts are the folder record's own
// fields, so the same placeholder name gives the folder's value here and the file's value in a
// file template.
QString TSourceDirRec::ParseRecord(const QString& S, const QString& Prefix) const {
    if (S.isEmpty())
        return S;
    // Path is the folder's full target path, and Dir is what ParentDir() returns for it. The three
    // counts and FileSize are written as plain decimal numbers.
    return Expand(S, Prefix,
                  {
                      {QStringLiteral("Path"), TargetDir},
                      {QStringLiteral("Dir"), ParentDir()},
                      {QStringLiteral("Dir1"), TargetComponent(TargetDir, 1)},
                      {QStringLiteral("Dir2"), TargetComponent(TargetDir, 2)},
                      {QStringLiteral("Dir3"), TargetComponent(TargetDir, 3)},
                      {QStringLiteral("Dir1Seq"), Pad3(Dir1Id)},
                      {QStringLiteral("Dir2Seq"), Pad3(Dir2Id)},
                      {QStringLiteral("Dir3Seq"), Pad3(Dir3Id)},
                      {QStringLiteral("FolderCount"), QString::number(DirCount)},
                      {QStringLiteral("FileCount"), QString::number(FileCount)},
                      {QStringLiteral("TrackCount"), QString::number(TrackCount)},
                      {QStringLiteral("FileSize"), QString::number(FileSize)},
                  });
}

// "{{FirstTop}}" is the first entry's top folder, cut where the records' folder placeholders
// cut, at the first backslash.
QString TVelmoProject::ParseRecord(const QString& S) const {
    if (S.isEmpty())
        return S;
    // With an empty source list, first is "", so FirstTop and FirstDir both expand to "".
    const QString first = FSourceList.empty() ? QString() : FSourceList.front()->DerivePath;
    // Project placeholders take no prefix, so "{{ProgData}}" is matched as written, in any letter
    // case. FirstDir is the folder of the first entry's path without its trailing backslash.
    return Expand(S, QString(),
                  {
                      {QStringLiteral("ProgFiles"), ProgFilesDir()},
                      {QStringLiteral("ProgData"), ProgDataDir()},
                      {QStringLiteral("UserData"), UserDataDir()},
                      {QStringLiteral("FirstTop"), TargetComponent(first, 1)},
                      {QStringLiteral("FirstDir"), ExcludeTrailingTargetSep(TargetDirOf(first))},
                  });
}

QString TVelmoProject::ParseProjectOptions(const QString& S) const {
    if (S.isEmpty())
        return S;
    // Integer options widen to qint64 and print in decimal, while booleans go through Flag.
    const auto number = [](qint64 n) { return QString::number(n); };
    // Each value is the project's field at the time of the call, so after SetTargetPlayer has run,
    // the player's options show here. AllocationSize is filled from TargetAllocationSize() as a
    // number, not from the FAllocationSize text that SetTargetPlayer reads.
    return Expand(S, QString(),
                  {
                      {QStringLiteral("Template"), Flag(FTemplate)},
                      {QStringLiteral("ProjectTitle"), FProjectTitle},
                      {QStringLiteral("ProjectNotes"), FProjectNotes},
                      {QStringLiteral("LastSourceDir"), FLastSourceDir},
                      {QStringLiteral("TargetPlayer"), FTargetPlayer},
                      {QStringLiteral("MultiLevelFolders"), number(FMultiLevelFolders)},
                      {QStringLiteral("SequenceFileNames"), Flag(FSequenceFileNames)},
                      {QStringLiteral("SixDigitSequence"), Flag(FSixDigitSequence)},
                      {QStringLiteral("SequenceBefore"), Flag(FSequenceBefore)},
                      {QStringLiteral("AllInOneFolder"), Flag(FAllInOneFolder)},
                      {QStringLiteral("ProjectAsTopFolder"), Flag(FProjectAsTopFolder)},
                      {QStringLiteral("IncludeHiddenFiles"), Flag(FIncludeHiddenFiles)},
                      {QStringLiteral("IncludeEmptyDirs"), Flag(FIncludeEmptyDirs)},
                      {QStringLiteral("OnlyExts"), FOnlyExts},
                      {QStringLiteral("OnlyExtsNotRoot"), Flag(FOnlyExtsNotRoot)},
                      {QStringLiteral("ReportExts"), FReportExts},
                      {QStringLiteral("StripTitleTags"), Flag(FStripTitleTags)},
                      {QStringLiteral("FolderAnnouncements"), Flag(FFolderAnnouncements)},
                      {QStringLiteral("FolderAnnouncementsDir"), FFolderAnnouncementsDir},
                      {QStringLiteral("FolderEndSignals"), Flag(FFolderEndSignals)},
                      {QStringLiteral("FolderEndSignalFile"), FFolderEndSignalFile},
                      {QStringLiteral("TrackAnnouncements"), Flag(FTrackAnnouncements)},
                      {QStringLiteral("TrackAnnouncementsDir"), FTrackAnnouncementsDir},
                      {QStringLiteral("TrackEndSignals"), Flag(FTrackEndSignals)},
                      {QStringLiteral("TrackEndSignalFile"), FTrackEndSignalFile},
                      {QStringLiteral("SpeakProjectTitle"), Flag(FSpeakProjectTitle)},
                      {QStringLiteral("SpeakProjectTitleAtTop"), Flag(FSpeakProjectTitleAtTop)},
                      {QStringLiteral("SpeakFoldersByName"), Flag(FSpeakFoldersByName)},
                      {QStringLiteral("SpeakAllFoldersByName"), Flag(FSpeakAllFoldersByName)},
                      {QStringLiteral("SpeakFoldersFromText"), Flag(FSpeakFoldersFromText)},
                      {QStringLiteral("FSpeakTracksByName"), Flag(FSpeakTracksByName)},
                      {QStringLiteral("SpeakTracksFromText"), Flag(FSpeakTracksFromText)},
                      {QStringLiteral("SpeechFileType"), number(FSpeechFileType)},
                      {QStringLiteral("VoiceName"), FVoiceName},
                      {QStringLiteral("DestinationSpaceFree"), number(FDestinationSpaceFree)},
                      {QStringLiteral("DestinationSpaceWarn"), number(FDestinationSpaceWarn)},
                      {QStringLiteral("MaxDriveSize"), number(FMaxDriveSize)},
                      {QStringLiteral("SourceRewriteRules"), FSourceRewriteRules},
                      {QStringLiteral("TargetRewriteRules"), FTargetRewriteRules},
                      {QStringLiteral("InitializeDrive"), number(FInitializeDrive)},
                      {QStringLiteral("FileSystem"), FFileSystem},
                      {QStringLiteral("AllocationSize"), number(TargetAllocationSize())},
                      {QStringLiteral("DriveVolume"), FDriveVolume},
                      {QStringLiteral("SetDriveVolume"), Flag(FSetDriveVolume)},
                      {QStringLiteral("TestDestinationDrive"), Flag(FTestDestinationDrive)},
                      {QStringLiteral("OverwriteFiles"), number(FOverwriteFiles)},
                      {QStringLiteral("VerifyDontHalt"), Flag(FVerifyDontHalt)},
                      {QStringLiteral("DontVerifyOnAttach"), Flag(FDontVerifyOnAttach)},
                      {QStringLiteral("VerifyFileTime"), Flag(FVerifyFileTime)},
                      {QStringLiteral("VerifyFileMD5"), number(FVerifyFileHash)},
                      {QStringLiteral("EjectAfterCopy"), Flag(FEjectAfterCopy)},
                  });
}
