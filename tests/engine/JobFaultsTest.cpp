#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include "DriveThread.h"
#include "DriveUtils.h"
#include "FileSizeLimit.h"
#include "HeadlessDriveRow.h"
#include "HostServices.h"
#include "HostTools.h"
#include "IVolumeServices.h"
#include "PlannedEntries.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// Reads and writes of one worker, with a fault planted at one moment of the copy; every call
// runs on that worker's thread.
class TFaultIO : public IChunkIO {
public:
    // Runs before the given read (counted from 1) or write of the job.
    std::function<void()> BeforeRead;
    std::function<void()> BeforeWrite;
    int AtRead = 0;
    int AtWrite = 0;
    // The error that read fails with instead of reading, 0 for none.
    int ReadError = 0;
    // The largest piece one read returns, so that a file is read in several pieces.
    size_t ReadPiece = size_t(-1);

    ssize_t Read(int fd, char* buffer, size_t size) override {
        if (++FReads == AtRead) {
            if (BeforeRead)
                BeforeRead();
            if (ReadError != 0) {
                errno = ReadError;
                return -1;
            }
        }
        return ::read(fd, buffer, qMin(size, ReadPiece));
    }
    ssize_t Write(int fd, const char* buffer, size_t size) override {
        if (++FWrites == AtWrite && BeforeWrite)
            BeforeWrite();
        return ::write(fd, buffer, size);
    }

private:
    int FReads = 0;
    int FWrites = 0;
};

// A destination of a run: its folder, its faults, and what the main thread does with each
// completed device log line of its job (the worker may be cancelled or abandoned from there).
struct TDestination {
    using TOnLine =
        std::function<void(TDriveCopyThread& worker, THeadlessDriveRow& row, const QString& line)>;
    TDestination(QString path, TFaultIO* io = nullptr, TOnLine onLine = {})
        : Path(std::move(path)), IO(io), OnLine(std::move(onLine)) {}
    QString Path;
    TFaultIO* IO;
    TOnLine OnLine;
    // Whether the destination is still there when its job asks; by default, while its folder is.
    std::function<bool()> Online;
};

// A small book planned onto several folder destinations at once, each job run to its end by the
// real worker with a headless row, as the command-line tool runs them.
class JobFaultsTest : public ::testing::Test {
protected:
    TTempDir FDir;
    std::shared_ptr<TVelmoProject> FProject = std::make_shared<TVelmoProject>("Fault Book");

    JobFaultsTest() {
        UseCheckedJobDefaults(*FProject);
        AddFolder("Book\\");
        AddFile("Book\\01 One.mp3", QByteArray(70000, 'a'));
        AddFile("Book\\02 Two.mp3", QByteArray(50000, 'b'));
        AddFile("Book\\03 Three.mp3", QByteArray(30000, 'c'));
        AddFile("end.mp3", "end");
    }

    void AddFile(const QString& planned, const QByteArray& bytes) {
        AddPlannedFile(*FProject, FDir, planned, bytes);
    }

    void AddFolder(const QString& planned) { AddPlannedFolder(*FProject, planned); }

    QString Source(const QString& planned) const {
        return FDir.File("src/" + QString(planned).replace('\\', '/'));
    }

    // A new empty destination folder.
    QString NewDest(const QString& name) const {
        QDir().mkpath(FDir.File(name));
        return FDir.File(name);
    }

    // Runs one job per destination, all at once, until every worker ended and was freed, abandoned
    // ones included.
    std::vector<std::unique_ptr<THeadlessDriveRow>> Run(const std::vector<TDestination>& destinations,
                                                        TDriveStates steps) {
        std::vector<std::unique_ptr<THeadlessDriveRow>> rows;
        std::vector<TDriveCopyThread*> workers;
        QEventLoop loop;
        int running = int(destinations.size());
        for (const TDestination& d : destinations) {
            auto row = std::make_unique<THeadlessDriveRow>(TDriveRowValues{d.Path + '/', qint64(1) << 40, 0});
            row->OnCheckOnline = d.Online ? d.Online : [path = d.Path] { return QFileInfo(path).isDir(); };
            auto* worker =
                new TDriveCopyThread(row.get(), d.Path + '/', QString(), QString(), steps, FProject, 4096);
            if (d.IO != nullptr)
                worker->SetChunkIO(*d.IO);
            if (d.OnLine) {
                worker->SetLinesWaited();
                row->OnDeviceLine = [worker, r = row.get(), on = d.OnLine](const QString& line) {
                    on(*worker, *r, line);
                };
            }
            QObject::connect(worker, &QObject::destroyed, &loop, [&running, &loop] {
                if (--running == 0)
                    loop.quit();
            });
            rows.push_back(std::move(row));
            workers.push_back(worker);
        }
        for (TDriveCopyThread* worker : workers)
            worker->Start();
        loop.exec();
        return rows;
    }

    static QString Log(const THeadlessDriveRow& row) { return row.DeviceLog().join('\n'); }

    // A destination shown Complete holds every planned file with its source's present content.
    void ExpectCompleteOnlyWhenCopied(const THeadlessDriveRow& row, const QString& dest) const {
        if (row.State() != dsComplete)
            return;
        for (const auto& item : FProject->FSourceList) {
            const QString target = dest + '/' + QString(item->DerivePath).replace('\\', '/');
            if (item->DerivePath.endsWith('\\')) {
                EXPECT_TRUE(QFileInfo(target).isDir()) << target.toStdString();
                continue;
            }
            QFile copy(target);
            QFile source(item->SourcePath);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << target.toStdString() << "\n"
                                                        << Log(row).toStdString();
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), source.readAll()) << target.toStdString();
        }
    }

    // Healthy destinations beside a faulty one: each ends Complete with the whole book.
    void ExpectHealthy(const std::vector<std::unique_ptr<THeadlessDriveRow>>& rows, const QStringList& dests,
                       size_t from) const {
        for (size_t i = from; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->State(), dsComplete) << Log(*rows[i]).toStdString();
            ExpectCompleteOnlyWhenCopied(*rows[i], dests[int(i)]);
        }
    }
};

const TDriveStates CopyAndVerify{dsCopying, dsVerifying};

// A source that cannot be read fails the job that met it with the system's error, and only it.
TEST_F(JobFaultsTest, UnreadableSourceFailsOnlyItsJob) {
    TFaultIO bad;
    bad.AtRead = 3; // the first piece of the second file
    bad.ReadError = EIO;
    const QStringList dests{NewDest("d1"), NewDest("d2"), NewDest("d3")};
    const auto rows = Run({{dests[0], &bad, {}}, {dests[1]}, {dests[2]}}, CopyAndVerify);
    EXPECT_EQ(rows[0]->State(), dsFailed);
    EXPECT_EQ(rows[0]->Result().ErrorCode, EIO);
    EXPECT_TRUE(Log(*rows[0]).contains(
        QStringLiteral("02 Two.mp3\" [FAILED] - Error %1 - Input/output error").arg(EIO)))
        << Log(*rows[0]).toStdString();
    ExpectHealthy(rows, dests, 1);
}

// A source that is missing when its turn comes fails every job with "not found", and leaves no
// empty file in its place.
TEST_F(JobFaultsTest, MissingSourceFailsTheJobs) {
    ASSERT_TRUE(QFile::remove(Source("Book\\03 Three.mp3")));
    const QStringList dests{NewDest("d1"), NewDest("d2")};
    const auto rows = Run({{dests[0]}, {dests[1]}}, CopyAndVerify);
    for (int i = 0; i < int(rows.size()); ++i) {
        EXPECT_EQ(rows[i]->State(), dsFailed);
        EXPECT_EQ(rows[i]->Result().ErrorCode, ENOENT);
        EXPECT_TRUE(
            Log(*rows[i]).contains(QStringLiteral("03 Three.mp3\" [FAILED] - Error %1 - ").arg(ENOENT)))
            << Log(*rows[i]).toStdString();
        EXPECT_TRUE(QFileInfo::exists(dests[i] + "/Book/02 Two.mp3"));
        EXPECT_FALSE(QFileInfo::exists(dests[i] + "/Book/03 Three.mp3"));
    }
}

// A source changed while it is being copied leaves a copy the verify pass must not accept: by
// its content, its time or its size, whichever the change touched.
TEST_F(JobFaultsTest, SourceChangedDuringCopyIsReported) {
    const QString planned = "Book\\01 One.mp3";
    const struct {
        const char* Name;
        bool CheckTime;
        std::function<void(QFile&)> Change;
        const char* Expected;
    } cases[] = {
        {"bytes already copied", false, [](QFile& f) { f.write("zz"); },
         "01 One.mp3 - has different file content"},
        {"bytes already copied, times checked", true, [](QFile& f) { f.write("zz"); }, "01 One.mp3 - has "},
        {"grown", false, [](QFile& f) { f.seek(f.size()), f.write("more"); },
         "01 One.mp3 - is wrong size (70004 instead of 70000 bytes)"},
    };
    for (const auto& c : cases) {
        FDir.Write("src/Book/01 One.mp3", QByteArray(70000, 'a'));
        for (auto& item : FProject->FSourceList)
            item->FileHash.clear();
        FProject->FVerifyFileTime = c.CheckTime;
        TFaultIO io;
        io.ReadPiece = 1000;
        io.AtRead = 2;
        const QString source = Source(planned);
        io.BeforeRead = [&c, source] {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            c.Change(f);
        };
        const QString dest = FDir.File(QString("dest %1").arg(c.Name));
        QDir().mkpath(dest);
        const auto rows = Run({{dest, &io, {}}}, CopyAndVerify);
        EXPECT_NE(rows[0]->State(), dsComplete) << c.Name;
        EXPECT_TRUE(Log(*rows[0]).contains(c.Expected)) << c.Name << "\n" << Log(*rows[0]).toStdString();
        ExpectCompleteOnlyWhenCopied(*rows[0], dest);
    }
}

// A file system that fills up fails its job with the real error and leaves the others alone.
TEST_F(JobFaultsTest, FullDestinationFailsOnlyItsJob) {
    const QString small = NewDest("small");
    // A small file system where the host allows mounting one; else a limit on file sizes.
    const bool mounted = ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") == 0;
    std::unique_ptr<TFileSizeLimit> limit;
    if (!mounted)
        limit = std::make_unique<TFileSizeLimit>(60000);
    const QStringList dests{small, NewDest("d2"), NewDest("d3")};
    FProject->FSourceList[1]->FileSize = 70000;
    const auto rows = Run({{dests[0]}, {dests[1]}, {dests[2]}}, CopyAndVerify);
    limit.reset();
    if (mounted)
        ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
    EXPECT_EQ(rows[0]->State(), dsFailed);
    const int expected = mounted ? ENOSPC : EFBIG;
    EXPECT_EQ(rows[0]->Result().ErrorCode, expected);
    EXPECT_TRUE(Log(*rows[0]).contains(QStringLiteral("[FAILED] - Error %1 - ").arg(expected)))
        << Log(*rows[0]).toStdString();
    EXPECT_FALSE(Log(*rows[0]).contains("Verify drive"));
    if (!mounted)
        return; // the limit holds for every destination of the process: only the first one is judged
    ExpectHealthy(rows, dests, 1);
}

// A destination taken away while its files are written fails its job, whose log says in which
// step; the others finish as if nothing happened.
TEST_F(JobFaultsTest, DestinationRemovedDuringCopy) {
    const struct {
        const char* Name;
        int AtWrite;
        const char* Reason;
    } cases[] = {{"first file", 1, " removed during copy of Book/02 Two.mp3"},
                 {"last file", 4, " removed during copy"}};
    for (const auto& c : cases) {
        const QStringList dests{NewDest(QString("gone %1").arg(c.Name)),
                                NewDest(QString("ok %1").arg(c.Name))};
        TFaultIO io;
        io.AtWrite = c.AtWrite;
        io.BeforeWrite = [d = dests[0]] { QDir(d).removeRecursively(); };
        const auto rows = Run({{dests[0], &io, {}}, {dests[1]}}, CopyAndVerify);
        EXPECT_EQ(rows[0]->State(), dsFailed) << c.Name << "\n" << Log(*rows[0]).toStdString();
        EXPECT_TRUE(rows[0]->Done()) << c.Name;
        EXPECT_TRUE(rows[0]->MainLog().contains("Drive " + dests[0] + '/' + c.Reason))
            << c.Name << "\n"
            << Log(*rows[0]).toStdString();
        EXPECT_FALSE(QFileInfo::exists(dests[0])) << c.Name;
        ExpectHealthy(rows, dests, 1);
    }
}

// A mounted file system taken off its mount point while its files are written: the job may go on
// through what it holds open, but the destination is no longer where the operator put it. As the
// window's rows judge it (the same volume still mounted there), the job ends Failed and says
// why; nothing lands in the folder left behind; the destinations beside it complete.
TEST_F(JobFaultsTest, MountedDestinationUnmountedDuringCopy) {
    if (const QString unavailable = MountingUnavailable(); !unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    const std::unique_ptr<IVolumeServices> volumes = CreateHostVolumeServices();
    const struct {
        const char* Name;
        int AtWrite;
    } cases[] = {{"first file", 1}, {"last file", 4}};
    for (const auto& c : cases) {
        TMountedImage image;
        ASSERT_EQ(image.Format("mkfs.ext4", {"-q"}, 16), QString()) << c.Name;
        if (const QString failure = image.AttachLoop(); !failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        if (const QString failure = image.Mount("mount"); !failure.isEmpty())
            GTEST_SKIP() << "cannot mount here: " << failure.toStdString();
        const QString root = image.MountPoint();
        // An empty volume: only the unmount may keep the job from completing.
        ASSERT_TRUE(QDir(root).rmdir("lost+found")) << c.Name;
        const quint64 device = HostVolumeDevice(*volumes, root);
        ASSERT_NE(device, HostVolumeDevice(*volumes, FDir.Path())) << c.Name;

        TFaultIO io;
        io.AtWrite = c.AtWrite;
        std::optional<QString> unmountFailure;
        io.BeforeWrite = [&image, &unmountFailure] { unmountFailure = image.UnmountLazily(); };
        TDestination mounted(root, &io);
        mounted.Online = [&volumes, root, device] { return DriveAvailable(*volumes, root, device); };
        const QStringList dests{root, NewDest(QString("beside %1").arg(c.Name)),
                                NewDest(QString("also beside %1").arg(c.Name))};
        const auto rows = Run({mounted, {dests[1]}, {dests[2]}}, CopyAndVerify);

        ASSERT_EQ(unmountFailure, QString()) << c.Name;
        EXPECT_EQ(rows[0]->State(), dsFailed) << c.Name << "\n" << Log(*rows[0]).toStdString();
        EXPECT_EQ(rows[0]->MainLog().filter(" removed during copy").size(), 1) << c.Name << "\n"
                                                                               << Log(*rows[0]).toStdString();
        EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            << c.Name << ": written into the folder left behind";
        ExpectHealthy(rows, dests, 1);
    }
}

// The operator cancels one job while it is in a step: that job stops, is still scanned and
// classified, and is never Complete; the other job goes on to Complete.
TEST_F(JobFaultsTest, CancelDuringEachStep) {
    const TDriveStates prepareAndCopy{dsTesting, dsEmptying, dsCopying, dsVerifying};
    const struct {
        const char* Step;
        const char* Line; // the first device log line of the step that cancels
        bool Terminated;  // whether the job was stopped before its final pass
    } cases[] = {
        {"test", "Test drive ", true},
        {"emptying", "Empty drive ", true},
        {"copy", "Copy \"", true},
        {"start of verify", "Verify drive ", false},
        {"folder check", "Check Dir: ", false},
        {"file check", "Verify: ", false},
    };
    for (const auto& c : cases) {
        const QStringList dests{NewDest(QString("cancel %1").arg(c.Step)),
                                NewDest(QString("go on %1").arg(c.Step))};
        for (const QString& dest : dests)
            for (const char* old : {"old/a.txt", "old/deeper/b.txt", "c.txt"})
                FDir.Write(QDir(FDir.Path()).relativeFilePath(dest) + '/' + old, "old");
        bool cancelled = false;
        const auto cancel = [&cancelled, &c](TDriveCopyThread& worker, THeadlessDriveRow&,
                                             const QString& line) {
            if (!cancelled && line.contains(c.Line)) {
                cancelled = true;
                worker.Cancel();
            }
        };
        const auto rows = Run({{dests[0], nullptr, cancel}, {dests[1]}}, prepareAndCopy);
        ASSERT_TRUE(cancelled) << c.Step;
        EXPECT_EQ(rows[0]->State(), dsDifferent) << c.Step << "\n" << Log(*rows[0]).toStdString();
        EXPECT_TRUE(rows[0]->Result().Cancelled) << c.Step;
        EXPECT_EQ(rows[0]->Result().ErrorCode, 0) << c.Step << "\n" << Log(*rows[0]).toStdString();
        EXPECT_EQ(rows[0]->MainLog().contains("Drive " + dests[0] + "/ Process Terminated"), c.Terminated)
            << c.Step;
        ExpectHealthy(rows, dests, 1);
    }
}

// Closing the program abandons the jobs: an abandoned worker writes no further line and never
// tells its row it ended; the job beside it, not abandoned, completes.
TEST_F(JobFaultsTest, AbandonedJobReportsNothingMore) {
    const QStringList dests{NewDest("closed"), NewDest("kept")};
    int linesAtClose = -1;
    const auto close = [&linesAtClose](TDriveCopyThread& worker, THeadlessDriveRow& row,
                                       const QString& line) {
        if (linesAtClose < 0 && line.contains("Copy \"")) {
            worker.Detach();
            // The line whose start completed this one is added after this call.
            linesAtClose = int(row.DeviceLog().size()) + 1;
        }
    };
    const auto rows = Run({{dests[0], nullptr, close}, {dests[1]}}, CopyAndVerify);
    ASSERT_GE(linesAtClose, 0);
    EXPECT_FALSE(rows[0]->Done());
    EXPECT_EQ(int(rows[0]->DeviceLog().size()), linesAtClose) << Log(*rows[0]).toStdString();
    EXPECT_FALSE(Log(*rows[0]).contains("Verify drive"));
    ExpectHealthy(rows, dests, 1);
}

} // namespace
