#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DriveThread.h"
#include "HeadlessDriveRow.h"
#include "PlannedEntries.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Jobs onto a destination that already holds files the job may keep: only what the job wrote
// itself is known to be a copy without reading it back.
class KeptFilesTest : public ::testing::Test {
protected:
    TTempDir FDir;
    std::shared_ptr<TVelmoProject> FProject = std::make_shared<TVelmoProject>("Kept");

    KeptFilesTest() {
        UseCheckedJobDefaults(*FProject);
        // The defaults a new project has: nothing deleted, nothing replaced, no content check.
        FProject->FInitializeDrive = 0;
        FProject->FOverwriteFiles = 0;
        FProject->FVerifyFileHash = 0;
        FProject->FVerifyFileTime = false;
        AddPlannedFile(*FProject, FDir, "Book\\01 One.mp3", "one-source");
        AddPlannedFile(*FProject, FDir, "Book\\02 Two.mp3", "two-source");
        QDir().mkpath(FDir.File("dest"));
    }

    std::unique_ptr<THeadlessDriveRow> RunJob(TDriveStates steps) {
        return RunFolderJob(FProject, FDir.File("dest") + '/', steps);
    }

    static std::string Log(const THeadlessDriveRow& row) { return row.DeviceLog().join('\n').toStdString(); }
};

// A file of the right size with other bytes is not an exact copy, however the job met it.
TEST_F(KeptFilesTest, AFileTheJobDidNotWriteIsComparedByContent) {
    const struct {
        const char* Name;
        int Overwrite;
        TDriveStates Steps;
        TDriveState State;
        QByteArray After; // what the kept file holds once the job ended
    } cases[] = {
        {"never replace, copy", 0, {dsCopying, dsVerifying}, dsDifferent, "one-forged"},
        {"verify only", 0, {dsVerifying}, dsDifferent, "one-forged"},
        {"replace when changed", 1, {dsCopying, dsVerifying}, dsComplete, "one-source"},
    };
    for (const auto& c : cases) {
        FProject->FOverwriteFiles = c.Overwrite;
        QDir(FDir.File("dest")).removeRecursively();
        FDir.Write("dest/Book/01 One.mp3", "one-forged");
        FDir.Write("dest/Book/02 Two.mp3", "two-source");
        const auto row = RunJob(c.Steps);
        EXPECT_EQ(row->State(), c.State) << c.Name << "\n" << Log(*row);
        EXPECT_EQ(FDir.Read("dest/Book/01 One.mp3"), c.After) << c.Name;
        const bool told =
            row->DeviceLog().join('\n').contains("01 One.mp3 - has different file content Source=");
        EXPECT_EQ(told, c.State == dsDifferent) << c.Name << "\n" << Log(*row);
    }
}

// Kept files equal to their sources pass, and what the job wrote keeps its cheap checks.
TEST_F(KeptFilesTest, EqualKeptFilesAndWrittenFilesPass) {
    FDir.Write("dest/Book/01 One.mp3", "one-source");
    const auto row = RunJob({dsCopying, dsVerifying});
    EXPECT_EQ(row->State(), dsComplete) << Log(*row);
    EXPECT_TRUE(row->DeviceLog().join('\n').contains("01 One.mp3\" bypassed, target file already exists"));
    EXPECT_EQ(FDir.Read("dest/Book/02 Two.mp3"), "two-source");
}

} // namespace
