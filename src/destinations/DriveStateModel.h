#pragma once

#include <QString>
#include <QtGlobal>

#include "DriveStates.h"

class TVelmoProject;

// Sort rank of a state: 1 failed or removed, 2 other finished, 3 other idle, 4 executing,
// 0 for the rest (the size and overlap findings, shutting down).
int StateGroup(TDriveState state);

// What changes on the progress bar and the progress figures when a state is shown.
enum TBarChange { bcUnchanged, bcHidden, bcShownReset, bcShownKept };
enum TProgressChange { pcUnchanged, pcCountZero, pcAllZero, pcCountIsTotal };

// What a row needs to know to present its state.
struct TStateLookInput {
    const TVelmoProject* Project = nullptr;
    bool Master = false;
    bool Cancelled = false; // the cancel flag of the current or last job
};

// How a row presents a state: message numbers of its label and hint, the panel colour (none:
// unchanged), the progress bar and figures, and the system sound a copy job ends with.
struct TStateLook {
    int LabelMesg = 0;
    int HintMesg = 0;
    bool HasColour = false;
    quint32 Colour = 0;
    TBarChange Bar = bcUnchanged;
    quint32 BarColour = 0;
    TProgressChange Progress = pcUnchanged;
    QString Sound;
};

TStateLook DriveStateLook(TDriveState state, const TStateLookInput& input);

// The label and the hint of a state, translated or in English (useAlt); the hint names the path.
QString DriveStateLabel(TDriveState state, const TStateLookInput& input, bool useAlt);
QString DriveStateHint(TDriveState state, const TStateLookInput& input, const QString& drive, bool useAlt);

// "WARNING: " and the warnings' texts joined by "; "; empty without project or warnings.
QString DriveWarningText(TDriveWarnings warnings, const TVelmoProject* project, bool useAlt);

// The project names USB models as a pattern that the drive's model does not match.
bool USBModelMismatch(const TVelmoProject* project, const QString& usbModel);
// The project names drive sizes and the drive's size lies within none of them: an entry s
// accepts sizes from s * 7 / 8 up to s.
bool USBSizeMismatch(const TVelmoProject* project, qint64 driveSize);
