/*
 * Tests the drive copy job from start to finish. Each test builds a project plan in a temporary
 * folder, runs a TDriveCopyThread against its "dest" folder through RunJob, and checks the row's
 * final state, the destination files and the device log lines. Some tests swap in IChunkIO
 * implementations that fail writes, cancel during a write or copy through the kernel, so the
 * error, cancel and fallback paths run without a real device. Other tests cover saving a device
 * log and stripping title tags with TagLib. RunJob waits in a local event loop until the row
 * reports its end, so every check after it sees a finished job.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include "DeviceLogFile.h"
#include "DriveThread.h"
#include "HeadlessDriveRow.h"
#include "PlannedEntries.h"
#include "Mp3Utils.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// A plan made by hand: files below "src", planned under the same relative paths.
class DriveJobTest : public ::testing::Test {
protected:
    // Holds both the planned sources below "src" and the "dest" destination, as the log checks
    // with FDir.File("src/a.mp3") show.
    TTempDir FDir;
    // One project is shared by every job a test runs, so a flag a test changes stays in force for
    // its later RunJob calls until it is set back.
    std::shared_ptr<TVelmoProject> FProject = std::make_shared<TVelmoProject>("Test Book");

    DriveJobTest() {
        UseCheckedJobDefaults(*FProject);
        // The destination must exist before the first job; tests that wipe it recreate it the same
        // way.
        QDir().mkpath(Dest());
    }

    QString Dest() const { return FDir.File("dest"); }

    void AddFile(const QString& planned, const QByteArray& bytes) {
        AddPlannedFile(*FProject, FDir, planned, bytes);
    }

    void AddFolder(const QString& planned) { AddPlannedFolder(*FProject, planned); }

    // A small book: two tracks in a folder, one in the top folder, an empty folder.
    void MakeBook() {
        // Planned paths use backslashes, yet the destination checks expect forward slashes below
        // Dest(), as the conversion in EveryLineArrivesInOrderBeforeTheEnd shows.
        AddFolder("Book\\");
        AddFile("Book\\01 One.mp3", QByteArray(70000, 'a'));
        AddFile("Book\\02 Two.mp3", QByteArray(5000, 'b'));
        AddFile("a.mp3", "top");
        // Book and Empty are the 2 folders, and the three tracks are the 3 files, in the "Totals:
        // 3 files in 2 folders" log lines.
        AddFolder("Empty\\");
    }

    // Runs one job on the destination to its end and returns its row.
    std::unique_ptr<THeadlessDriveRow> RunJob(TDriveStates steps, IChunkIO* io = nullptr,
                                              const std::function<void(TDriveCopyThread&)>& prepare = {}) {
        // The row is given the same destination with a trailing '/', which is why log lines read
        // Dest() + "/Book" and "Verify drive " + Dest() + "/".
        auto row = std::make_unique<THeadlessDriveRow>(TDriveRowValues{Dest() + '/', qint64(1) << 40, 0});
        auto* worker =
            new TDriveCopyThread(row.get(), Dest() + '/', QString(), QString(), steps, FProject, 4096);
        // The custom chunk IO is installed before Start, so every chunk of the job goes through
        // it.
        if (io != nullptr)
            worker->SetChunkIO(*io);
        // Runs before Start, so a hook such as TCancellingIO::Worker is in place before the first
        // write can reach it.
        if (prepare)
            prepare(*worker);
        QEventLoop loop;
        // Set before Start, so the job cannot end before the handler that quits the loop exists.
        row->OnDone = [&loop] { loop.quit(); };
        worker->Start();
        // Blocks until OnDone quits the loop, so the returned row holds the final state and log.
        loop.exec();
        return row;
    }

    // Joined lines serve both the contains checks and readable failure messages.
    static QString Log(const THeadlessDriveRow& row) { return row.DeviceLog().join('\n'); }
};

const TDriveStates CopyAndVerify{dsCopying, dsVerifying};
const TDriveStates VerifyOnly{dsVerifying};

// Copies the small book, verifies it, and then verifies the same destination a second time with no
// copy step.
TEST_F(DriveJobTest, CopyThenVerifyEndsComplete) {
    MakeBook();
    const auto row = RunJob(CopyAndVerify);
    ASSERT_EQ(row->State(), dsComplete) << Log(*row).toStdString();
    EXPECT_EQ(FDir.Read("dest/Book/01 One.mp3"), QByteArray(70000, 'a'));
    EXPECT_TRUE(QFileInfo(FDir.File("dest/Empty")).isDir());
    const QStringList log = row->DeviceLog();
    EXPECT_TRUE(log.contains("Copying project \"Test Book\" Totals: 3 files in 2 folders"))
        << Log(*row).toStdString();
    EXPECT_TRUE(log.contains("Create Dir \"" + Dest() + "/Book\""));
    EXPECT_TRUE(
        log.contains("Copy \"" + FDir.File("src/a.mp3") + "\" (3 bytes) -> \"" + Dest() + "/a.mp3\" [OK]"));
    EXPECT_TRUE(log.contains("Verify drive " + Dest() + "/ Totals: 3 files in 2 folders [OK]"));
    EXPECT_TRUE(log.contains("Check Dir: " + Dest() + "/Book [OK]"));
    EXPECT_TRUE(log.contains("Verify: " + Dest() + "/Book/02 Two.mp3 [OK]"));
    EXPECT_GT(row->ProgressCount(), 5);
    // The progress count may reach its total but must never go past it.
    EXPECT_LE(row->ProgressCount(), row->ProgressTotal());
    // A second look, verify only, finds the same.
    EXPECT_EQ(RunJob(VerifyOnly)->State(), dsComplete);
}

// Each damage of a good copy fails verification with its own text.
TEST_F(DriveJobTest, DamagedDestinationsFailWithTheirText) {
    MakeBook();
    // Bigger than one piece of the read-back, so that its check reads and hashes it in several.
    AddFile("Book\\03 Big.mp3", QByteArray(1536 * 1024, 'c'));
    struct TCase {
        const char* Name;
        std::function<void(const QString& dest)> Damage;
        QString Expected;
    };
    // Overwrites one byte with 'x' in place, so the size and the time checks still pass and only
    // the content comparison can catch it.
    const auto changeByte = [](const char* file, qint64 at) {
        return [file, at](const QString& d) {
            QFile f(d + file);
            f.open(QIODevice::ReadWrite);
            f.seek(at);
            f.write("x");
        };
    };
    // Each damage expects its own log text, so a case fails only when its own kind of mismatch is
    // reported.
    const QList<TCase> cases = {
        {"changed byte", changeByte("/Book/02 Two.mp3", 100), "- has different file content Source="},
        {"changed byte of a big file", changeByte("/Book/03 Big.mp3", 1200000),
         "03 Big.mp3 - has different file content Source="},
        {"truncated", [](const QString& d) { QFile::resize(d + "/Book/02 Two.mp3", 10); },
         "- is wrong size (10 instead of 5000 bytes) [UNMATCHED]"},
        {"wrong time",
         [](const QString& d) {
             QFile f(d + "/a.mp3");
             f.open(QIODevice::ReadWrite);
             // Moves the modification time back one hour while leaving the size and content as
             // they were.
             f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-3600),
                           QFileDevice::FileModificationTime);
         },
         "- has wrong date/time ("},
        {"missing file", [](const QString& d) { QFile::remove(d + "/a.mp3"); }, "[UNMATCHED]"},
        {"missing folder", [](const QString& d) { QDir(d + "/Empty").removeRecursively(); }, "[UNMATCHED]"},
        {"extra file in a folder", [](const QString& d) { QFile(d + "/Book/01").open(QIODevice::WriteOnly); },
         "/Book/01 - not in Project [UNMATCHED]"},
        {"extra folder", [](const QString& d) { QDir(d).mkpath("Other"); },
         "/Other - containing 0 files and 0 folders not in Project [UNMATCHED]"},
    };
    // Each case starts from a fresh, complete copy, so no damage carries over into the next case.
    for (const TCase& c : cases) {
        QDir(Dest()).removeRecursively();
        QDir().mkpath(Dest());
        ASSERT_EQ(RunJob(CopyAndVerify)->State(), dsComplete) << c.Name;
        c.Damage(Dest());
        // Set only for the verify run and cleared right after, so the copy step of the next case
        // runs with it off.
        FProject->FVerifyDontHalt = true;
        const auto row = RunJob(VerifyOnly);
        FProject->FVerifyDontHalt = false;
        EXPECT_EQ(row->State(), dsDifferent) << c.Name;
        EXPECT_TRUE(Log(*row).contains(c.Expected)) << c.Name << "\n" << Log(*row).toStdString();
    }
}

// What may stay beside the project depends on how the job prepares the destination.
TEST_F(DriveJobTest, ExtraContentByPreparation) {
    MakeBook();
    ASSERT_EQ(RunJob(CopyAndVerify)->State(), dsComplete);
    // Leaves a stray file at the top, one inside Book and an empty nested folder beside a
    // completed copy.
    FDir.Write("dest/extra.txt", "x");
    FDir.Write("dest/Book/a.mp", "x");
    QDir().mkpath(Dest() + "/Top/Sub");
    // With setting 0 the stray file in Book passes with an [OK] note; settings 1 and 2 each make a
    // stray file fail as [UNMATCHED].
    const struct {
        int Initialize;
        TDriveState State;
        const char* Text;
    } cases[] = {
        {0, dsComplete, "/Book/ - contains 1 files not in Project [OK]"},
        {1, dsDifferent, "/Book/a.mp - not in Project [UNMATCHED]"},
        {2, dsDifferent, "/extra.txt - not in Project [UNMATCHED]"},
    };
    // Every case verifies the same unchanged destination, so only FInitializeDrive differs between
    // them.
    for (const auto& c : cases) {
        FProject->FInitializeDrive = c.Initialize;
        FProject->FVerifyDontHalt = true;
        const auto row = RunJob(VerifyOnly);
        EXPECT_EQ(row->State(), c.State) << c.Initialize << Log(*row).toStdString();
        EXPECT_TRUE(Log(*row).contains(c.Text)) << c.Initialize << Log(*row).toStdString();
    }
}

// The device log saved in a folder destination is not content, even when nothing else may stay.
TEST_F(DriveJobTest, DeviceLogInFolderDestinationIsNotContent) {
    MakeBook();
    ASSERT_EQ(RunJob(CopyAndVerify)->State(), dsComplete);
    // SaveDeviceLog returns 0 when it succeeds, which is the precondition this test needs.
    ASSERT_EQ(SaveDeviceLog(Dest() + '/', DeviceLogFileName("Test Book"), {"line"}), 0);
    const auto row = RunJob(VerifyOnly);
    EXPECT_EQ(row->State(), dsComplete) << Log(*row).toStdString();
    // Only the three tracks are counted, so the saved log file is not counted as drive content.
    EXPECT_EQ(row->Result().DriveFileCount, 3);
}

// A device log is its lines in UTF-8, each ended by CR LF, however long it runs.
TEST(DeviceLogFile, SavesEveryLineInUtf8WithCrLf) {
    const TTempDir dir;
    // An empty first line and a line with non-ASCII characters, one of them outside the Basic
    // Multilingual Plane, test the UTF-8 encoding and the empty case.
    QStringList lines = {QString(), QStringLiteral("Verify: E:\\\u00c4rger \u266a \U0001D11E.mp3 - OK")};
    for (int i = 0; i < 50000; ++i)
        lines << QStringLiteral("Copy: E:\\Folder %1\\Track %1.mp3 - OK").arg(i);
    ASSERT_EQ(SaveDeviceLog(dir.Path() + '/', QStringLiteral("DNXCopy Book.log"), lines), 0);
    QFile saved(dir.File("DNXCopy Book.log"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Every line, the last one included, ends in CR LF, so the empty first line becomes a leading
    // CR LF.
    EXPECT_EQ(saved.readAll(), (lines.join("\r\n") + "\r\n").toUtf8());
}

// Fails every write after the first chunk, as a medium that fills up.
class TFullMedium : public IChunkIO {
public:
    ssize_t Read(int fd, char* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const char* buffer, size_t size) override {
        // The post-increment lets only the first call through; every later call fails with ENOSPC
        // set in errno.
        if (FWrites++ > 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, buffer, size);
    }

private:
    int FWrites = 0;
};

TEST_F(DriveJobTest, FullMediumFailsTheJobWithTheRealError) {
    MakeBook();
    TFullMedium medium;
    const auto row = RunJob(CopyAndVerify, &medium);
    EXPECT_EQ(row->State(), dsFailed);
    // The error code the job reports is the errno from the failing write, not a generic one.
    EXPECT_EQ(row->Result().ErrorCode, ENOSPC);
    EXPECT_TRUE(Log(*row).contains(
        QStringLiteral("02 Two.mp3\" [FAILED] - Error %1 - No space left on device").arg(ENOSPC)))
        << Log(*row).toStdString();
    // A failed copy ends the job before its verify step begins.
    EXPECT_FALSE(Log(*row).contains("Verify drive"));
}

// Cancels the job from inside its first write, as the operator would during a copy.
class TCancellingIO : public IChunkIO {
public:
    // RunJob's prepare callback must set this before the first Write, which dereferences it.
    TDriveCopyThread* Worker = nullptr;
    ssize_t Read(int fd, char* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const char* buffer, size_t size) override {
        // The cancel is requested before the chunk is written, and the write itself still goes
        // through.
        Worker->Cancel();
        return ::write(fd, buffer, size);
    }
};

// Lines are not waited for one by one: a job with far more lines than may wait at once still
// delivers every one, in the order written, and nothing after the row learnt that it ended.
TEST_F(DriveJobTest, EveryLineArrivesInOrderBeforeTheEnd) {
    QStringList planned;
    // Files are grouped in folders of 150: i=7 gives "Part 0\\007.mp3", and i=150 first adds "Part
    // 1\\" and then gives "Part 1\\150.mp3"; 400 files fill Part 0 to Part 2.
    for (int i = 0; i < 400; ++i) {
        if (i % 150 == 0)
            AddFolder(QString("Part %1\\").arg(i / 150));
        planned << QString("Part %1\\%2.mp3").arg(i / 150).arg(i, 3, 10, QChar('0'));
        // Each file holds its index as decimal text, so the contents and sizes differ from file to
        // file.
        AddFile(planned.last(), QByteArray::number(i));
    }
    const auto row = RunJob(CopyAndVerify);
    ASSERT_EQ(row->State(), dsComplete) << Log(*row).toStdString();
    const qsizetype linesAtEnd = row->DeviceLog().size();
    // Handling pending events after the end must add no lines, which shows that none were queued
    // after OnDone.
    QCoreApplication::processEvents();
    EXPECT_EQ(row->DeviceLog().size(), linesAtEnd);

    QStringList copied;
    QStringList verified;
    for (const QString& line : row->DeviceLog()) {
        if (line.startsWith("Copy \""))
            copied << line;
        else if (line.startsWith("Verify: "))
            verified << line;
    }
    ASSERT_EQ(copied.size(), planned.size());
    ASSERT_EQ(verified.size(), planned.size());
    // The i-th copy line and the i-th verify line must both name the i-th planned file, which
    // checks the order as well as the count.
    for (int i = 0; i < planned.size(); ++i) {
        const QString target = Dest() + '/' + QString(planned[i]).replace('\\', '/');
        EXPECT_TRUE(copied[i].endsWith("-> \"" + target + "\" [OK]")) << copied[i].toStdString();
        EXPECT_EQ(verified[i], "Verify: " + target + " [OK]");
    }
}

// A cancel during the first write gives dsDifferent with no error code, and the file being written
// does not remain at the destination.
TEST_F(DriveJobTest, CancelStopsTheCopyAndStillClassifies) {
    MakeBook();
    TCancellingIO io;
    const auto row = RunJob(CopyAndVerify, &io, [&io](TDriveCopyThread& w) { io.Worker = &w; });
    EXPECT_EQ(row->State(), dsDifferent) << Log(*row).toStdString();
    EXPECT_EQ(row->Result().ErrorCode, 0);
    EXPECT_TRUE(row->Result().Cancelled);
    EXPECT_TRUE(row->MainLog().contains("Drive " + Dest() + "/ Process Terminated"));
    EXPECT_FALSE(QFile::exists(Dest() + "/Book/02 Two.mp3"));
}

// Moves pieces of 4 KiB through the kernel; after the first piece it answers with Refusal
// (0: never) as a destination that cannot take kernel copies, or one that is full.
class TKernelCopyIO : public IChunkIO {
public:
    explicit TKernelCopyIO(int refusal) : FRefusal(refusal) {}
    ssize_t Read(int fd, char* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const char* buffer, size_t size) override { return ::write(fd, buffer, size); }
    ssize_t CopyRange(int sourceFd, int targetFd, size_t size) override {
        // The first call always goes through; every later call fails with the refusal, unless the
        // refusal is 0.
        if (FCalls++ > 0 && FRefusal != 0) {
            errno = FRefusal;
            return -1;
        }
        // Null offsets make the kernel use and advance both file positions, and each call moves at
        // most 4096 bytes.
        return ::copy_file_range(sourceFd, nullptr, targetFd, nullptr, std::min<size_t>(size, 4096), 0);
    }

private:
    const int FRefusal;
    int FCalls = 0;
};

// A refusal halfway through a file leaves the rest to reads and writes; a real error fails.
TEST_F(DriveJobTest, KernelCopiesFallBackOrFail) {
    const struct {
        int Refusal;
        TDriveState State;
    } cases[] = {{0, dsComplete}, {EXDEV, dsComplete}, {EOPNOTSUPP, dsComplete}, {ENOSPC, dsFailed}};
    MakeBook();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Refusal);
        QDir(Dest()).removeRecursively();
        QDir().mkpath(Dest());
        // A fresh object for each case restarts the call count, so the first copy of each job goes
        // through.
        TKernelCopyIO io(c.Refusal);
        const auto row = RunJob(CopyAndVerify, &io);
        EXPECT_EQ(row->State(), c.State) << Log(*row).toStdString();
        if (c.State == dsComplete) {
            EXPECT_EQ(FDir.Read("dest/Book/01 One.mp3"), QByteArray(70000, 'a'));
            EXPECT_EQ(FDir.Read("dest/Book/02 Two.mp3"), QByteArray(5000, 'b'));
        } else {
            // A real error is reported with its own code, here ENOSPC, in both the result and the
            // log.
            EXPECT_EQ(row->Result().ErrorCode, c.Refusal);
            EXPECT_TRUE(Log(*row).contains(QStringLiteral("01 One.mp3\" [FAILED] - Error %1").arg(c.Refusal)))
                << Log(*row).toStdString();
        }
    }
}

TEST_F(DriveJobTest, PathsNeverLeaveTheDestination) {
    AddFile("Book\\x.mp3", "x");
    QDir().mkpath(FDir.File("outside"));
    // Book in the destination becomes a symlink to a folder outside it, so following the planned
    // path would write outside the destination.
    ASSERT_EQ(::symlink(FDir.File("outside").toUtf8().constData(), (Dest() + "/Book").toUtf8().constData()),
              0);
    const auto row = RunJob(CopyAndVerify);
    EXPECT_EQ(row->State(), dsFailed);
    EXPECT_FALSE(QFile::exists(FDir.File("outside/x.mp3")));

    // A planned path that climbs with ".." would resolve to FDir/x.mp3; the job must fail without
    // creating that file.
    FProject->FSourceList.front()->DerivePath = "..\\x.mp3";
    EXPECT_EQ(RunJob(CopyAndVerify)->State(), dsFailed);
    EXPECT_FALSE(QFile::exists(FDir.File("x.mp3")));
}

TEST_F(DriveJobTest, JobEndedByAnErrorLeavesNoExecutingState) {
    MakeBook();
    ASSERT_EQ(RunJob(CopyAndVerify)->State(), dsComplete);
    // One source is removed after a complete copy, and every stored FileHash is cleared, so the
    // job is expected to fail and log "ERROR: ".
    QFile::remove(FDir.File("src/a.mp3"));
    for (auto& item : FProject->FSourceList)
        item->FileHash.clear();
    const auto row = RunJob(VerifyOnly);
    EXPECT_EQ(row->State(), dsFailed);
    EXPECT_TRUE(row->MainLog().join('\n').contains("ERROR: "));
}

TEST_F(DriveJobTest, NoProjectIsNotConnected) {
    // Without a project the job cannot compare anything, yet the row still counts the files
    // already on the destination.
    FProject.reset();
    FDir.Write("dest/x", "1");
    const auto row = RunJob({});
    EXPECT_EQ(row->State(), dsNotConnected);
    EXPECT_EQ(row->Result().DriveFileCount, 1);
}

// An MPEG audio frame header (MPEG-1 layer III, 128 kbit/s, 44.1 kHz) with a silent body.
QByteArray AudioFrames() {
    // Four copies of one 417-byte frame make 1668 bytes of audio with no tags.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    return frame.repeated(4);
}

// Writes the audio frames and then adds ID3v1 and/or ID3v2 tags with the same title and artist, as
// the flags choose.
QString MakeMp3(const TTempDir& dir, const QString& name, bool v1, bool v2) {
    const QString file = dir.Write(name, AudioFrames());
    TagLib::MPEG::File f(QFile::encodeName(file).constData());
    int tags = 0;
    if (v2) {
        f.ID3v2Tag(true)->setTitle("Title");
        f.ID3v2Tag()->setArtist("Artist");
        tags |= TagLib::MPEG::File::ID3v2;
    }
    if (v1) {
        f.ID3v1Tag(true)->setTitle("Title");
        f.ID3v1Tag()->setArtist("Artist");
        tags |= TagLib::MPEG::File::ID3v1;
    }
    // Saves the chosen tags as ID3v2 version 3, keeping any other tag and writing no duplicates.
    f.save(tags, TagLib::File::StripNone, TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
    return file;
}

TEST(Mp3UtilsTest, StripsOnlyTheTitleAndKeepsTheTags) {
    TTempDir dir;
    const QString both = MakeMp3(dir, "both.mp3", true, true);
    // Only the title goes; the artist stays in both tags, and the ID3v2 tag keeps version 3.
    ASSERT_TRUE(StripTitleTags(both));
    {
        TagLib::MPEG::File f(QFile::encodeName(both).constData());
        ASSERT_TRUE(f.hasID3v2Tag() && f.hasID3v1Tag());
        EXPECT_EQ(f.ID3v2Tag()->header()->majorVersion(), 3u);
        EXPECT_TRUE(f.ID3v2Tag()->frameList("TIT2").isEmpty());
        EXPECT_EQ(f.ID3v2Tag()->artist(), "Artist");
        EXPECT_TRUE(f.ID3v1Tag()->title().isEmpty());
        EXPECT_EQ(f.ID3v1Tag()->artist(), "Artist");
    }
    const QString onlyV1 = MakeMp3(dir, "v1.mp3", true, false);
    ASSERT_TRUE(StripTitleTags(onlyV1));
    TagLib::MPEG::File f(QFile::encodeName(onlyV1).constData());
    // Stripping a file that had only an ID3v1 tag must not add an ID3v2 tag.
    EXPECT_FALSE(f.hasID3v2Tag());

    const QString bare = dir.Write("bare.mp3", AudioFrames());
    const QString other = MakeMp3(dir, "tagged.wav", true, true);
    const QByteArray before = dir.Read("tagged.wav");
    // An untagged file and a tagged file named .wav are both refused, and their bytes stay exactly
    // as they were.
    EXPECT_FALSE(StripTitleTags(bare));
    EXPECT_FALSE(StripTitleTags(other));
    EXPECT_EQ(dir.Read("bare.mp3"), AudioFrames());
    EXPECT_EQ(dir.Read("tagged.wav"), before);
}

// A stripped copy is judged against the stripped source, so a second copy leaves it alone.
TEST_F(DriveJobTest, StrippedCopiesVerifyAndAreNotCopiedAgain) {
    const QString mp3 = MakeMp3(FDir, "tagged.mp3", true, true);
    QFile file(mp3);
    file.open(QIODevice::ReadOnly);
    AddFile("t.mp3", file.readAll());
    // With these settings the second job finds the stripped copy equal to the stripped source and
    // skips it instead of copying it again.
    FProject->FStripTitleTags = true;
    FProject->FInitializeDrive = 0;
    FProject->FOverwriteFiles = 1;
    const auto first = RunJob(CopyAndVerify);
    ASSERT_EQ(first->State(), dsComplete) << Log(*first).toStdString();
    TagLib::MPEG::File copy(QFile::encodeName(Dest() + "/t.mp3").constData());
    EXPECT_TRUE(copy.ID3v2Tag()->title().isEmpty());
    const auto again = RunJob(CopyAndVerify);
    EXPECT_EQ(again->State(), dsComplete);
    EXPECT_TRUE(Log(*again).contains("bypassed, target file already exists [OK]"))
        << Log(*again).toStdString();
}

} // namespace
