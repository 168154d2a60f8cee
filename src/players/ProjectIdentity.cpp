/*
 * Decides whether two loaded projects count as one project. Both must have the same file name, and
 * the same title when both are untitled. After that, one tuple comparison covers the listed
 * persisted options, and the file spec lists must match position by position.
 */
#include "ProjectIdentity.h"

#include <tuple>

#include "VelmoCopyDataMod.h"

namespace {

// std::tie builds a tuple of references, so a single == compares every field in this order. Any
// option left out of this list is ignored by IsSameProject.
auto ComparedOptions(const TVelmoProject& p) {
    return std::tie(
        p.FProjectNotes, p.FTargetPlayer, p.FMultiLevelFolders, p.FSequenceFileNames, p.FSixDigitSequence,
        p.FSequenceBefore, p.FAllInOneFolder, p.FProjectAsTopFolder, p.FIncludeHiddenFiles,
        p.FIncludeEmptyDirs, p.FOnlyExts, p.FOnlyExtsNotRoot, p.FReportExts, p.FStripTitleTags,
        p.FDestinationSpaceFree, p.FDestinationSpaceWarn, p.FMaxDriveSize, p.FSourceRewriteRules,
        p.FTargetRewriteRules, p.FFolderAnnouncements, p.FFolderAnnouncementsDir, p.FFolderEndSignals,
        p.FFolderEndSignalFile, p.FTrackAnnouncements, p.FTrackAnnouncementsDir, p.FTrackEndSignals,
        p.FTrackEndSignalFile, p.FSpeakProjectTitle, p.FSpeakProjectTitleAtTop, p.FSpeakFoldersByName,
        p.FSpeakAllFoldersByName, p.FSpeakFoldersFromText, p.FSpeakTracksByName, p.FSpeakTracksFromText,
        p.FSpeechFileType, p.FVoiceName, p.FInitializeDrive, p.FFileSystem, p.FAllocationSize, p.FDriveVolume,
        p.FSetDriveVolume, p.FTestDestinationDrive, p.FOverwriteFiles, p.FVerifyDontHalt,
        p.FDontVerifyOnAttach, p.FVerifyFileTime, p.FVerifyFileHash, p.FEjectAfterCopy, p.FWriteManifest,
        p.FProbeCapacity);
}

// Order matters: the same specs in a different order compare unequal. Every list entry is
// dereferenced, so each one must point to a record.
bool SameFileSpecs(const TVelmoProject& a, const TVelmoProject& b) {
    if (a.FFileSpecList.size() != b.FFileSpecList.size())
        return false;
    for (size_t i = 0; i < a.FFileSpecList.size(); ++i) {
        const TFileSpecRec& x = *a.FFileSpecList[i];
        const TFileSpecRec& y = *b.FFileSpecList[i];
        if (x.GetSourceSpec() != y.GetSourceSpec() || x.GetTargetSpec() != y.GetTargetSpec())
            return false;
    }
    return true;
}

} // namespace

bool IsSameProject(const TVelmoProject* a, const TVelmoProject* b) {
    if (!a || !b || a->FFileName != b->FFileName)
        return false;
    // Titles are compared only when both projects are untitled. A titled project is identified by
    // its file and options alone.
    if (a->FProjectUntitled && b->FProjectUntitled && a->FProjectTitle != b->FProjectTitle)
        return false;
    return ComparedOptions(*a) == ComparedOptions(*b) && SameFileSpecs(*a, *b);
}
