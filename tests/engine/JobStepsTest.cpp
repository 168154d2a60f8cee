/*
 * Checks how a copy job's steps are chosen and when deleting needs the operator's consent.
 * CopyJobSteps maps the project's initialize choice and test flag, together with the destination's
 * kind, to an ordered step list and a note, which explains any fallback from formatting to
 * emptying. AsksBeforeDeleting decides whether to ask before clearing. WithoutClearing gives the
 * steps left when the operator declines. Each case builds a fresh project, so no setting carries
 * over from one case to the next.
 */
#include <gtest/gtest.h>

#include "IVolumeServices.h"
#include "JobSteps.h"
#include "VelmoCopyDataMod.h"

namespace {

TEST(JobSteps, CopyStepsFollowTheProjectsPreparation) {
    // The folder is the only destination with false as its third field, and its formatting case
    // gets the "not a root directory" note.
    const TJobDestination folder{"/media/dest/", dtFixed, false, 1};
    const TJobDestination volume{"/media/stick/", dtRemovable, true, 1};
    const TJobDestination network{"/net/share/", dtRemote, true, 1};
    const TJobDestination disk{"/srv/disk/", dtFixed, true, 1};
    const struct {
        int Initialize;
        bool Test;
        TJobDestination Destination;
        TDriveStates Steps;
        // Empty when the requested steps are kept as asked; otherwise the message logged for the
        // fallback to emptying.
        const char* Note;
    } cases[] = {
        {0, false, volume, {dsCopying, dsVerifying}, ""},
        {0, true, folder, {dsTesting, dsCopying, dsVerifying}, ""},
        {1, false, folder, {dsDeletingDirs, dsCopying, dsVerifying}, ""},
        {2, false, volume, {dsEmptying, dsCopying, dsVerifying}, ""},
        {3, false, volume, {dsFormatting, dsCopying, dsVerifying}, ""},
        {4, true, volume, {dsTesting, dsFormatting, dsCopying, dsVerifying}, ""},
        {3,
         false,
         folder,
         {dsEmptying, dsCopying, dsVerifying},
         "/media/dest/ is not a root directory and cannot be formatted, removing all folders and files "
         "instead."},
        {4,
         false,
         network,
         {dsEmptying, dsCopying, dsVerifying},
         "/net/share/ is a network drive and cannot be formatted, removing all folders and files instead."},
        {3,
         false,
         disk,
         {dsEmptying, dsCopying, dsVerifying},
         "/srv/disk/ is not a removable drive and cannot be formatted, removing all folders and files "
         "instead."},
    };
    // A change of one setting, such as initialize 3, can give different steps on different
    // destinations: formatting on the volume, but emptying with a note on the folder, the network
    // share or the fixed disk.
    for (const auto& c : cases) {
        TVelmoProject project("Book");
        project.FInitializeDrive = c.Initialize;
        project.FTestDestinationDrive = c.Test;
        const TCopyJobSteps chosen = CopyJobSteps(project, c.Destination);
        EXPECT_EQ(chosen.Steps, c.Steps) << c.Initialize << ' ' << c.Destination.Drive.toStdString();
        EXPECT_EQ(chosen.Note, QString::fromUtf8(c.Note)) << c.Initialize;
    }
}

// The question comes only when a copy would delete something that is there.
TEST(JobSteps, DeletionQuestion) {
    TVelmoProject project("Book");
    project.FInitializeDrive = 2;
    const TDriveStates copy{dsEmptying, dsCopying, dsVerifying};
    // This is the asking case. Each of the next four lines changes one argument from it (no
    // project, no clearing step, a zero count, true last argument), and each gets no question.
    EXPECT_TRUE(AsksBeforeDeleting(&project, copy, 1, false));
    EXPECT_FALSE(AsksBeforeDeleting(nullptr, copy, 1, false));
    EXPECT_FALSE(AsksBeforeDeleting(&project, {dsVerifying}, 1, false));
    EXPECT_FALSE(AsksBeforeDeleting(&project, copy, 0, false));
    EXPECT_FALSE(AsksBeforeDeleting(&project, copy, 1, true));
    // With initialize 0 the project clears nothing, so the listed emptying step alone does not
    // bring up the question.
    project.FInitializeDrive = 0;
    EXPECT_FALSE(AsksBeforeDeleting(&project, copy, 1, false));

    // Declining drops formatting, emptying and folder deletion, but keeps testing, copying and
    // verifying in their order.
    const TDriveStates declined =
        WithoutClearing({dsTesting, dsFormatting, dsEmptying, dsDeletingDirs, dsCopying, dsVerifying});
    EXPECT_EQ(declined, (TDriveStates{dsTesting, dsCopying, dsVerifying}));
}

} // namespace
