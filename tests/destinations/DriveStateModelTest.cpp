/*
 * Tests the drive state model's pure functions, then how disabled drives are stored. The model
 * functions cover state groups, labels, hints and looks, warning texts, and the USB size and model
 * checks. The fixture opens the English language file, so the expected texts are English. It also
 * provides a project named "Book" that each test adjusts before calling the functions.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "DisabledDrives.h"
#include "DriveStateModel.h"
#include "QelTranslate.h"
#include "VelmoCopyDataMod.h"

namespace {

class DriveStateModelTest : public ::testing::Test {
protected:
    DriveStateModelTest() {
        // The same English file is given as both arguments of OpenLanguageFile.
        const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
        OpenLanguageFile(english, english);
    }
    TVelmoProject FProject{QStringLiteral("Book")};
};

TEST_F(DriveStateModelTest, StateGroupsRankFailedFirstAndFindingsBeforeAll) {
    const struct {
        TDriveState State;
        int Group;
    } cases[] = {
        {dsFailed, 1},     {dsRemoved, 1},     {dsLost, 1},       {dsComplete, 2},
        {dsDifferent, 2},  {dsWrongFormat, 2}, {dsEmpty, 3},      {dsNotConnected, 3},
        {dsUnverified, 3}, {dsStarting, 3},    {dsCopying, 4},    {dsCancelling, 4},
        {dsWaiting, 4},    {dsOverSize, 0},    {dsDirOverlap, 0}, {dsShuttingDown, 0},
    };
    // Each state has a fixed group: failures are group 1, findings such as Complete or Different
    // are 2, idle states 3 and running ones 4. Over Size, Dir Overlap and Shutting Down are group
    // 0, which the list's sort places first.
    for (const auto& c : cases)
        EXPECT_EQ(StateGroup(c.State), c.Group) << int(c.State);
}

TEST_F(DriveStateModelTest, CancelledJobsShowTheCancelledTexts) {
    for (const TDriveState state : {dsDifferent, dsUnverified}) {
        // With the third field of the context set, Different and Unverified both read as
        // Cancelled; unset, they keep their own labels.
        EXPECT_EQ(DriveStateLabel(state, {&FProject, false, true}, false), "Cancelled");
        EXPECT_EQ(DriveStateHint(state, {&FProject, false, true}, "/media/a/", false),
                  "The work on /media/a/ was cancelled before it was complete.");
    }
    EXPECT_EQ(DriveStateLabel(dsDifferent, {&FProject, false, false}, false), "Different");
    EXPECT_EQ(DriveStateLabel(dsUnverified, {&FProject, false, false}, false), "Unverified");
}

TEST_F(DriveStateModelTest, LooksFollowTheProjectAndTheJob) {
    FProject.FMaxDriveSize = 32;
    EXPECT_EQ(DriveStateLabel(dsDriveTooBig, {&FProject}, false), "Over 32 GB");
    EXPECT_EQ(DriveStateHint(dsDriveTooBig, {&FProject}, "/media/a/", false),
              "/media/a/ is larger than 32 GB, the largest drive this player accepts.");
    // An empty destination is a problem only when the project has something to put there.
    EXPECT_EQ(DriveStateLook(dsEmpty, {nullptr}).Colour, 0xE8E8E8u);
    EXPECT_EQ(DriveStateLook(dsEmpty, {&FProject}).Colour, 0xE8FFD0u);
    FProject.FSourceList.push_back(
        std::make_unique<TSourceRec>(0, QString(), QStringLiteral("Book\\"), 0, 0, QString(), false, false));
    EXPECT_EQ(DriveStateLook(dsEmpty, {&FProject}).Colour, 0xFFE0E0u);
    EXPECT_EQ(DriveStateLook(dsNotConnected, {nullptr, true}).Colour, 0xFFFFFFu);
    FProject.FInitializeDrive = 4;
    // The formatting hint's message number follows the project's drive initialisation: 4 gives
    // 1042, 3 gives 1041.
    EXPECT_EQ(DriveStateLook(dsFormatting, {&FProject}).HintMesg, 1042);
    FProject.FInitializeDrive = 3;
    EXPECT_EQ(DriveStateLook(dsFormatting, {&FProject}).HintMesg, 1041);
    EXPECT_FALSE(DriveStateLook(dsCancelling, {}).HasColour);
    EXPECT_EQ(DriveStateLook(dsComplete, {}).Progress, pcCountIsTotal);
    EXPECT_EQ(DriveStateLook(dsVerifying, {}).Bar, bcShownKept);
}

TEST_F(DriveStateModelTest, WarningTextNamesEachWarning) {
    TDriveWarnings both;
    both.Include(dwOverSize);
    both.Include(dwProjectMismatch);
    EXPECT_EQ(
        DriveWarningText(both, &FProject, true),
        "WARNING: Little free space will remain; This drive is not a model or size accepted for project "
        "\"Book\"");
    // Without a project no warning text is given, even when warnings are set.
    EXPECT_EQ(DriveWarningText(both, nullptr, true), "");
    EXPECT_EQ(DriveWarningText({}, &FProject, true), "");
}

// 16GB is 17,179,869,184 bytes, and an eighth below it is 15,032,385,536. So 15,500,000,000 fits,
// 15,000,000,000 is too small, and one byte over 16GB is too big. An empty list or an unknown size
// of 0 never mismatches.
TEST_F(DriveStateModelTest, USBSizesAcceptAnEighthBelowEachEntry) {
    const struct {
        const char* Sizes;
        qint64 DriveSize;
        bool Mismatch;
    } cases[] = {
        {"16GB", 15'500'000'000, false},
        {"16GB", 15'000'000'000, true},
        {"16GB", 17'179'869'184, false},
        {"16GB", 17'179'869'185, true},
        {"8gb;16GB", 7'600'000'000, false},
        {"4000000000", 3'600'000'000, false},
        {"1024 bytes", 1000, false},
        {"", 15'000'000'000, false},
        {"16GB", 0, false},
    };
    for (const auto& c : cases) {
        FProject.FUSBSizes = QString::fromLatin1(c.Sizes);
        EXPECT_EQ(USBSizeMismatch(&FProject, c.DriveSize), c.Mismatch) << c.Sizes << " " << c.DriveSize;
    }
    EXPECT_FALSE(USBSizeMismatch(nullptr, 1));
}

// Patterns are case sensitive and must match some text: "x*" matches only an empty string, and
// "(unclosed" matches nothing. An unread model or an empty pattern is never a mismatch.
TEST_F(DriveStateModelTest, USBModelIsACaseSensitivePatternThatMustMatchSomething) {
    const struct {
        const char* Models;
        const char* Model;
        bool Mismatch;
    } cases[] = {
        {"Flash ?Disk", "Generic Flash Disk 8.07", false},
        {"flash disk", "Generic Flash Disk 8.07", true},
        {"x*", "Generic Flash Disk", true}, // only empty matches
        {"(unclosed", "Generic Flash Disk", true},
        {"Flash", "", false}, // no model read
        {"", "Generic Flash Disk", false},
    };
    for (const auto& c : cases) {
        FProject.FUSBModels = QString::fromLatin1(c.Models);
        EXPECT_EQ(USBModelMismatch(&FProject, QString::fromLatin1(c.Model)), c.Mismatch) << c.Models;
    }
}

TEST(DisabledDrivesTest, AnyPathSurvivesTheStoredForm) {
    const QStringList drives = {"/media/a/", "/srv/odd|name/", "/srv/100%|/", "/srv/%7C/", "/srv/%257C/"};
    const QString text = JoinDisabledDrives(drives);
    // Exactly one '|' per drive means any '|' or '%' inside a path is encoded, and the split
    // restores every path exactly.
    EXPECT_EQ(text.count(u'|'), drives.size());
    EXPECT_EQ(SplitDisabledDrives(text), drives);
    // A trailing separator adds no empty entry, and empty text gives an empty list.
    EXPECT_EQ(SplitDisabledDrives("/media/a/|/media/b/|"), QStringList({"/media/a/", "/media/b/"}));
    EXPECT_TRUE(SplitDisabledDrives("").isEmpty());
}

} // namespace
