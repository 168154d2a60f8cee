/*
 * Works out which drive steps a copy job runs, from the project's options and what is known of the
 * destination, and whether the operator must confirm a deletion first. CopyJobSteps builds the
 * step set together with a note that explains why a requested format became emptying.
 * AsksBeforeDeleting judges those steps, and WithoutClearing gives the set to fall back on when
 * the operator declines.
 */
#include "JobSteps.h"

#include "IVolumeServices.h"
#include "VelmoCopyDataMod.h"

TCopyJobSteps CopyJobSteps(const TVelmoProject& project, const TJobDestination& destination) {
    TCopyJobSteps result{{dsCopying, dsVerifying}, {}};
    if (project.FTestDestinationDrive)
        result.Steps.Include(dsTesting);
    // Value 1 adds dsDeletingDirs and value 2 adds dsEmptying. Values 3 and 4 format only the
    // whole volume of a removable drive; every other destination is emptied instead, with a note
    // saying why. Any other value adds no clearing step.
    switch (project.FInitializeDrive) {
    case 1:
        result.Steps.Include(dsDeletingDirs);
        break;
    case 2:
        result.Steps.Include(dsEmptying);
        break;
    case 3:
    case 4:
        if (destination.DriveType == dtRemote) {
            result.Steps.Include(dsEmptying);
            result.Note = destination.Drive +
                          QStringLiteral(" is a network drive and cannot be formatted, removing all folders "
                                         "and files instead.");
        } else if (destination.RootOrMountPoint && destination.DriveType == dtRemovable) {
            result.Steps.Include(dsFormatting);
        } else if (destination.RootOrMountPoint) {
            result.Steps.Include(dsEmptying);
            result.Note = destination.Drive +
                          QStringLiteral(" is not a removable drive and cannot be formatted, removing all "
                                         "folders and files instead.");
        } else {
            result.Steps.Include(dsEmptying);
            result.Note = destination.Drive +
                          QStringLiteral(" is not a root directory and cannot be formatted, removing all "
                                         "folders and files instead.");
        }
        break;
    default:
        break;
    }
    return result;
}

bool AsksBeforeDeleting(const TVelmoProject* project, TDriveStates steps, qint64 driveUsed,
                        bool fastCopyMode) {
    // Asking needs a project, a copy among the steps, any preparation option above zero and a
    // destination that already holds used bytes. Fast copy mode never asks.
    return project != nullptr && steps.Contains(dsCopying) && project->FInitializeDrive > 0 &&
           driveUsed > 0 && !fastCopyMode;
}

TDriveStates WithoutClearing(TDriveStates steps) {
    steps.Exclude(dsDeletingDirs);
    steps.Exclude(dsEmptying);
    steps.Exclude(dsFormatting);
    return steps;
}
