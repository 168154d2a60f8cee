#pragma once

#include <QString>
#include <QtGlobal>

#include "DriveStates.h"

class TVelmoProject;

// What a destination row knows about a destination when it chooses a job's steps.
struct TJobDestination {
    QString Drive;                 // path with a trailing separator, as the row shows it
    quint16 DriveType = 0;         // dtRemote and kin; a removable drive of the system counts as fixed
    bool RootOrMountPoint = false; // a whole volume: only a removable one may be formatted
    qint64 DriveUsed = 0;          // used bytes as the row last read them
};

// The steps of a copy job and the device log line that explains a format turned into emptying.
struct TCopyJobSteps {
    TDriveStates Steps;
    QString Note;
};

// The steps a copy asks for, from the project's test and preparation options.
TCopyJobSteps CopyJobSteps(const TVelmoProject& project, const TJobDestination& destination);
// Whether the operator must be asked before the job deletes what the destination holds.
bool AsksBeforeDeleting(const TVelmoProject* project, TDriveStates steps, qint64 driveUsed,
                        bool fastCopyMode);
// The steps left when the operator declines the deletion: copy without clearing.
TDriveStates WithoutClearing(TDriveStates steps);
