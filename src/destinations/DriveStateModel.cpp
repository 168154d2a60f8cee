/*
 * Maps each drive state to how a destination row presents it, ranks states for sorting, and checks
 * a drive's USB model and size against the project's lists. Look packs message numbers, an
 * optional panel colour, the bar and progress changes and an optional sound into a TStateLook.
 * DriveStateLook picks these per state, with the project, the master flag and the cancel flag
 * choosing between variants. DriveStateLabel and DriveStateHint take that look and turn its
 * message numbers into text, filling in the path and, for dsDriveTooBig, the project's maximum
 * size.
 */
#include "DriveStateModel.h"

#include <optional>

#include "QelRegex.h"
#include "QelStrings.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

constexpr quint32 BarColour = 0xB8FFFF;
constexpr quint32 VerifyBarColour = 0xFFFFA0;
constexpr quint32 FindingColour = 0xFF80FF;
constexpr quint32 ProblemColour = 0xFFB0B0;

// A missing colour leaves HasColour false and Colour 0. Only bcShownReset gets a bar colour here;
// the other bar modes leave BarColour 0 unless the caller sets it afterwards, as dsVerifying does.
// A null sound leaves Sound empty.
TStateLook Look(int label, int hint, std::optional<quint32> colour, TBarChange bar, TProgressChange progress,
                const char* sound = nullptr) {
    TStateLook look;
    look.LabelMesg = label;
    look.HintMesg = hint;
    look.HasColour = colour.has_value();
    look.Colour = colour.value_or(0);
    look.Bar = bar;
    if (bar == bcShownReset)
        look.BarColour = BarColour;
    look.Progress = progress;
    if (sound != nullptr)
        look.Sound = QString::fromLatin1(sound);
    return look;
}

// True only for a project whose source list has entries; it picks one of the three dsEmpty
// colours.
bool PlansContent(const TVelmoProject* project) {
    return project != nullptr && !project->FSourceList.empty();
}

// The project's FMaxDriveSize as decimal text, or "0" without a project, for the dsDriveTooBig
// label and hint.
QString MaxSizeGB(const TVelmoProject* project) {
    return QString::number(project != nullptr ? project->FMaxDriveSize : 0);
}

} // namespace

// The sets are tested in this order, so a state found in more than one set takes the rank of the
// first match.
int StateGroup(TDriveState state) {
    if (FailedOrRemovedStates.Contains(state))
        return 1;
    if (FinishedStates.Contains(state))
        return 2;
    if (IdleStates.Contains(state))
        return 3;
    if (ExecutingStates.Contains(state))
        return 4;
    return 0;
}

// A state with no case of its own here (dsShuttingDown) gets a default look whose message numbers
// are 0; the label and hint functions turn that into empty text.
TStateLook DriveStateLook(TDriveState state, const TStateLookInput& input) {
    switch (state) {
    case dsUnknown:
        return Look(1000, 1001, 0xECFFE8, bcHidden, pcAllZero);
    case dsStarting:
        return Look(1010, 1011, std::nullopt, bcUnchanged, pcUnchanged);
    case dsTesting:
        return Look(1020, 1021, 0xFFD080, bcHidden, pcUnchanged);
    case dsWaiting:
        return Look(1030, 1031, 0xC0B8FF, bcShownReset, pcUnchanged);
    case dsFormatting:
        return Look(1040, input.Project != nullptr && input.Project->FInitializeDrive > 3 ? 1042 : 1041,
                    0xC0B8FF, bcShownReset, pcUnchanged);
    case dsEmptying:
        return Look(1050, 1051, 0xA6CAF0, bcShownReset, pcUnchanged);
    case dsDeletingDirs:
        return Look(1050, 1052, 0xA6CAF0, bcShownReset, pcUnchanged);
    case dsCopying:
        return Look(1060, 1061, 0xA6CAF0, bcShownReset, pcUnchanged);
    // Look sets a bar colour only for bcShownReset, so the verify colour is set afterwards while
    // the bar keeps its progress.
    case dsVerifying: {
        TStateLook look = Look(1070, 1071, 0xA6CAF0, bcShownKept, pcUnchanged);
        look.BarColour = VerifyBarColour;
        return look;
    }
    case dsCancelling:
        return Look(1080, 1081, std::nullopt, bcUnchanged, pcUnchanged);
    case dsEmpty:
        // Three colours: one without a project, one when the project has sources, and one when its
        // source list is empty.
        return Look(1090, 1091,
                    input.Project == nullptr      ? 0xE8E8E8
                    : PlansContent(input.Project) ? 0xFFE0E0
                                                  : 0xE8FFD0,
                    bcHidden, pcCountZero);
    case dsNotConnected:
        return Look(1180, 1181, input.Master ? 0xFFFFFF : 0xE8E8E8, bcHidden, pcAllZero);
    case dsFailed:
        return Look(1100, 1101, ProblemColour, bcHidden, pcCountZero, "SYSTEMHAND");
    case dsOverSize:
        return Look(1110, 1111, FindingColour, bcHidden, pcCountZero, "SYSTEMEXCLAMATION");
    case dsFileTooBig:
        return Look(1210, 1211, FindingColour, bcHidden, pcCountZero, "SYSTEMEXCLAMATION");
    case dsDriveTooBig:
        return Look(1120, 1121, FindingColour, bcHidden, pcCountZero, "SYSTEMEXCLAMATION");
    case dsDirOverlap:
        return Look(1130, 1131, FindingColour, bcHidden, pcCountZero, "SYSTEMEXCLAMATION");
    // A cancelled job uses the same label and hint pair for dsDifferent and dsUnverified.
    case dsDifferent:
        return Look(input.Cancelled ? 1140 : 1150, input.Cancelled ? 1141 : 1151, ProblemColour, bcHidden,
                    pcCountZero, "SYSTEMHAND");
    case dsWrongFormat:
        return Look(1220, 1221, 0x80FFD0, bcHidden, pcCountIsTotal, "SYSTEMHAND");
    case dsComplete:
        return Look(1170, 1171, 0xC0FF80, bcHidden, pcCountIsTotal, "SYSTEMASTERISK");
    case dsUnverified:
        return Look(input.Cancelled ? 1140 : 1160, input.Cancelled ? 1141 : 1161, ProblemColour, bcHidden,
                    pcCountZero, "SYSTEMHAND");
    case dsRemoved:
        return Look(1190, 1191, 0xECFFE8, bcHidden, pcAllZero);
    case dsLost:
        return Look(1200, 1201, ProblemColour, bcHidden, pcAllZero);
    case dsShuttingDown:
        break;
    }
    return {};
}

// Looks the state up again to find its label number. dsDriveTooBig is the only label that is
// formatted, with the project's size as its one argument.
QString DriveStateLabel(TDriveState state, const TStateLookInput& input, bool useAlt) {
    const TStateLook look = DriveStateLook(state, input);
    if (look.LabelMesg == 0)
        return {};
    if (state == dsDriveTooBig)
        return FormatMesg(look.LabelMesg, {MaxSizeGB(input.Project)}, useAlt);
    return GetMesg(look.LabelMesg, useAlt);
}

// The path is always the first argument. dsDriveTooBig adds the project's size as a second one.
QString DriveStateHint(TDriveState state, const TStateLookInput& input, const QString& drive, bool useAlt) {
    const TStateLook look = DriveStateLook(state, input);
    if (look.HintMesg == 0)
        return {};
    if (state == dsDriveTooBig)
        return FormatMesg(look.HintMesg, {drive, MaxSizeGB(input.Project)}, useAlt);
    return FormatMesg(look.HintMesg, {drive}, useAlt);
}

// Without a project this is empty even when warnings are set. The over-size text comes before the
// mismatch text, which names the project's title. The prefix falls back to "Warning" and is
// upper-cased.
QString DriveWarningText(TDriveWarnings warnings, const TVelmoProject* project, bool useAlt) {
    if (project == nullptr)
        return {};
    QStringList parts;
    if (warnings.Contains(dwOverSize))
        parts << GetMesg(1700, useAlt);
    if (warnings.Contains(dwProjectMismatch))
        parts << FormatMesg(1701, {project->FProjectTitle}, useAlt);
    if (parts.isEmpty())
        return {};
    return GetLanguageText(QStringLiteral("Dialogs"), QStringLiteral("Warning"), QStringLiteral("Warning"),
                           useAlt)
               .toUpper() +
           QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

// An empty pattern or an empty model counts as no mismatch. The pattern is compiled on every call,
// with roNotEmpty.
bool USBModelMismatch(const TVelmoProject* project, const QString& usbModel) {
    if (project == nullptr || project->FUSBModels.isEmpty() || usbModel.isEmpty())
        return false;
    try {
        return !TQelRegex(project->FUSBModels, roNotEmpty).Matches(usbModel);
    } catch (const EQelRegexError&) {
        // A pattern that cannot run accepts no model.
        return true;
    }
}

// Entries are split on ';' and empty ones are skipped, and an entry that parses to 0 or less is
// ignored. Example: an entry worth 8000 accepts 7000 (8000 * 7 / 8) up to 8000, so a drive of 7500
// returns false and one of 8100 returns true. When no entry parses, the result is true. An unknown
// size of 0 or less returns false.
bool USBSizeMismatch(const TVelmoProject* project, qint64 driveSize) {
    if (project == nullptr || project->FUSBSizes.isEmpty() || driveSize <= 0)
        return false;
    for (const QString& entry : project->FUSBSizes.split(u';', Qt::SkipEmptyParts)) {
        const qint64 size = ParseSizeText(entry);
        if (size > 0 && size >= driveSize && driveSize >= size * 7 / 8)
            return false;
    }
    return true;
}
