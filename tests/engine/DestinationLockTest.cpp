#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "DestinationLock.h"
#include "DriveThread.h"
#include "HeadlessDriveRow.h"
#include "PlannedEntries.h"
#include "TempDir.h"
#include "VelmoCopyDataMod.h"

namespace {

TFd OpenFolder(const QString& path) {
    return TFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A lock is held by an open file, not by a process: one held here stands for a job of another
// program, which the file names.
TEST(DestinationLockTest, ASecondJobOnTheSameFolderIsRefusedWithItsHolder) {
    TTempDir dir;
    auto project = std::make_shared<TVelmoProject>("Locked");
    UseCheckedJobDefaults(*project);
    AddPlannedFile(*project, dir, "a.mp3", "content");
    QDir().mkpath(dir.File("dest"));
    // The same folder by another path, as a bind mount gives it.
    ASSERT_TRUE(QFile::link(dir.File("dest"), dir.File("alias")));
    const QString alias = dir.File("alias") + '/';
    {
        const TDestinationLock other(OpenFolder(dir.File("dest")).Get());
        ASSERT_TRUE(other.Held()) << other.FilePath().toStdString();
        EXPECT_FALSE(TDestinationLock(OpenFolder(alias).Get()).Held());
        EXPECT_TRUE(TDestinationLock(OpenFolder(dir.File("src")).Get()).Held());

        const auto row = RunFolderJob(project, alias, {dsCopying, dsVerifying});
        EXPECT_EQ(row->State(), dsFailed);
        const QString expected = "Drive " + alias + " refused: another job runs on it, in " +
                                 QString::fromLocal8Bit(program_invocation_short_name) +
                                 QStringLiteral(" (process %1)").arg(::getpid());
        EXPECT_TRUE(row->DeviceLog().contains(expected)) << row->DeviceLog().join('\n').toStdString();
        EXPECT_FALSE(QFile::exists(dir.File("dest/a.mp3")));
    }
    EXPECT_EQ(RunFolderJob(project, alias, {dsCopying, dsVerifying})->State(), dsComplete);
}

} // namespace
