/*
 * Drives destination rows through copying, verifying, emptying, cancelling, ejecting and removal,
 * over the fixture's fake host and real folders. Each test starts a step and waits for the row's
 * worker before checking the row's state, label, colour and device log, and the host's main log,
 * questions and errors. Tables of cases run in one test, each case on a stick with its own name so
 * rows, folders and device numbers never collide, and SCOPED_TRACE names the failing case.
 */
#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "DestinationFixture.h"
#include "DriveThread.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

using DriveFrameTest = DestinationTest;

// Prints a log one entry per line in assertion failure messages.
QString Joined(const QStringList& lines) {
    return lines.join(u'\n');
}

TEST_F(DriveFrameTest, ArrivingStickIsScannedThenVerifiedWhenAttached) {
    const auto book = MakeBook();
    // qint64(8) << 30 is 8 GiB.
    const QString stick = Stick("e", qint64(8) << 30);
    // The list is given the mount folder without its trailing slash; the row reports it back with
    // one.
    FList->InitFrames({stick.chopped(1)});
    ASSERT_EQ(FList->Frames().size(), 1u);
    TDriveFrame* row = FList->Frames().front();
    // The first scan runs on a worker, so the state is only settled once it ends.
    WaitIdle(row);
    EXPECT_EQ(row->Drive(), stick);
    EXPECT_EQ(row->DriveState(), dsNotConnected);
    EXPECT_EQ(row->ConnectState(), csConnectable);
    EXPECT_EQ(row->ProjectComboItems(), QStringList({"Disabled", "No Project", "Set as Master", "Book"}));
    EXPECT_TRUE(row->DeviceLog().first().endsWith(" DNXCopy 1.2.3.4 device log"))
        << row->DeviceLog().first().toStdString();
    EXPECT_TRUE(row->DeviceLog().contains("Path:  " + stick));
    EXPECT_TRUE(row->DeviceLog().contains("Device:  /dev/sde"));
    EXPECT_TRUE(row->DeviceLog().filter("Mount Point").isEmpty());

    // Index 3 is "Book" in the combo list checked above: Disabled, No Project, Set as Master,
    // Book.
    row->SetProjectIndex(3);
    EXPECT_EQ(row->Project(), book.get());
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsEmpty);
    EXPECT_EQ(row->StateLabel(), "Empty");
    EXPECT_EQ(row->PanelColour(), 0xFFE0E0u);
    EXPECT_TRUE(row->Copyable());
    EXPECT_TRUE(FHost.MainLog.contains("Drive " + stick + " assigned to Book"));
    EXPECT_TRUE(
        FHost.MainLog.contains("Drive " + stick + " is Empty - " + stick + " holds no files or folders."));
}

TEST_F(DriveFrameTest, CopyEndsCompleteAndSavesTheDeviceLogOnTheDrive) {
    const auto book = MakeBook();
    Settings().LogToDevice = true;
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    row->CopyActionClick();
    EXPECT_TRUE(row->JobRunning());
    // Straight after the click the job may not have left the state it started from yet, so Empty
    // is accepted too.
    EXPECT_TRUE(row->Executing() || row->DriveState() == dsEmpty);
    WaitIdle(row);
    ASSERT_EQ(row->DriveState(), dsComplete) << Joined(row->DeviceLog()).toStdString();
    EXPECT_TRUE(Holds(stick, "Book/01 One.mp3"));
    EXPECT_EQ(row->ProgressCount(), row->ProgressTotal());
    EXPECT_TRUE(FHost.MainLog.contains("Copy " + stick + " selected"));
    EXPECT_TRUE(Joined(FHost.MainLog).contains("Drive " + stick + " information:\r\nPath:  " + stick));
    // With LogToDevice set, the log is saved at the stick's root under "DNXCopy <project>.log".
    QFile saved(stick + "DNXCopy Book.log");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Verify drive"));
    // Copying onto an empty stick asks the operator nothing.
    EXPECT_TRUE(FHost.Questions.isEmpty());
}

// A copy that leaves a manifest can be checked against it later, with the project still attached
// and the device log saved beside it; a stick without one offers nothing and says so.
TEST_F(DriveFrameTest, VerifyAgainstTheManifestOnTheDrive) {
    const auto book = MakeBook();
    book->FWriteManifest = true;
    Settings().LogToDevice = true;
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    EXPECT_FALSE(row->HasManifest());
    // With no manifest the action refuses at once: no job starts and the host gets exactly one
    // error.
    row->VerifyManifestActionClick();
    EXPECT_FALSE(row->JobRunning());
    ASSERT_EQ(FHost.Errors.size(), 1);
    EXPECT_TRUE(FHost.Errors[0].startsWith(stick + " holds no manifest")) << FHost.Errors[0].toStdString();

    row->CopyActionClick();
    WaitIdle(row);
    ASSERT_EQ(row->DriveState(), dsComplete) << Joined(row->DeviceLog()).toStdString();
    ASSERT_TRUE(QFile::exists(stick + "DNXCopy Book.log"));
    EXPECT_TRUE(row->HasManifest());
    row->VerifyManifestActionClick();
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsComplete) << Joined(row->DeviceLog()).toStdString();
    EXPECT_TRUE(FHost.MainLog.contains("Verify against manifest " + stick + " selected"));
    EXPECT_EQ(row->Project(), book.get());

    // FDir.Write takes a name relative to the temporary folder, so the stick path is made relative
    // first; the new file is not in the manifest.
    FDir.Write(QDir(FDir.Path()).relativeFilePath(stick) + "/Book/extra.mp3", "x");
    row->VerifyManifestActionClick();
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsDifferent);
    EXPECT_TRUE(row->DeviceLog().filter("File " + stick + "Book/extra.mp3 - unlisted [UNMATCHED]").size() ==
                1)
        << Joined(row->DeviceLog()).toStdString();
}

// The device log is written after the job, away from the main thread; a log that cannot be
// written (here a link planted in its place, never followed) is reported once it failed.
TEST_F(DriveFrameTest, AnUnwritableDeviceLogIsReported) {
    const auto book = MakeBook();
    Settings().LogToDevice = true;
    const QString stick = Stick("e", qint64(8) << 30);
    const QString elsewhere = FDir.Write("elsewhere.txt", "kept");
    // A link sits where the log goes and points at a file outside the stick.
    ASSERT_TRUE(QFile::link(elsewhere, stick + "DNXCopy Book.log"));
    TDriveFrame* row = AttachedRow(stick, book);
    row->CopyActionClick();
    WaitIdle(row);
    EXPECT_TRUE(FHost.MainLog.contains("Unable to write Log file to Drive " + stick + " [FAILED]"))
        << Joined(FHost.MainLog).toStdString();
    // The link's target keeps its content, so the log was never written through the link.
    EXPECT_EQ(FDir.Read("elsewhere.txt"), "kept");
}

TEST_F(DriveFrameTest, FailedStepEndsFailed) {
    const auto book = MakeBook();
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    // A source gone after attaching makes the copy step fail.
    QFile::remove(FDir.File("Book-src/a.mp3"));
    row->StartCopy(-1);
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsFailed) << Joined(row->DeviceLog()).toStdString();
    // Failed shows a different colour from Empty's 0xFFE0E0.
    EXPECT_EQ(row->PanelColour(), 0xFFB0B0u);
}

// A stick pulled out during a copy fails the job, which says in which step; the row keeps its
// state and log through the removal notice until the operator closes it, whether the job or the
// notice noticed first. Nothing is written into the folder the mount left behind.
TEST_F(DriveFrameTest, StickPulledDuringACopyEndsFailedWithItsLog) {
    const struct {
        const char* Name;
        bool FolderGone; // the job meets the missing folder before the notice comes
        const char* Reason;
    } cases[] = {{"notice first", false, " removed during copy"},
                 {"job first", true, " removed during copy of Book/"}};
    const auto book = MakeBook();
    Settings().LogToDevice = true;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Names "p1", "p2" give each case a fresh folder and device.
        const QString stick = Stick(QStringLiteral("p%1").arg(++n), qint64(8) << 30);
        TDriveFrame* row = AttachedRow(stick, book);
        bool pulled = false;
        // The job waits while its row shows the copy step: the stick goes at that moment.
        QObject::connect(row, &TDriveFrame::Changed, row, [this, row, &pulled, &c, &stick] {
            if (pulled || row->DriveState() != dsCopying)
                return;
            pulled = true;
            FHost.Volumes.Unmount(stick.chopped(1));
            if (c.FolderGone)
                QDir(stick).removeRecursively();
            else
                QTimer::singleShot(0, FList.get(),
                                   [this, &stick] { FList->RemoveFrames({stick.chopped(1)}); });
        });
        row->StartCopy(-1);
        WaitIdle(row);
        ASSERT_TRUE(pulled);
        // A second removal notice after the job still leaves the failed row in the list.
        FList->RemoveFrames({stick.chopped(1)});
        ASSERT_EQ(FList->FindFrame(stick), row);
        EXPECT_FALSE(FList->AnyJobRunning());
        EXPECT_EQ(row->DriveState(), dsFailed) << Joined(row->DeviceLog()).toStdString();
        EXPECT_EQ(row->StateLabel(), "Failed");
        EXPECT_EQ(row->Project(), book.get());
        const QStringList log = row->DeviceLog();
        EXPECT_TRUE(log.first().endsWith(" DNXCopy 1.2.3.4 device log"));
        EXPECT_EQ(log.filter(" Drive " + stick + c.Reason).size(), 1) << Joined(log).toStdString();
        // Exactly one Failed line reaches the main log, whichever side noticed the removal first.
        EXPECT_EQ(FHost.MainLog.filter("Drive " + stick + " is Failed").size(), 1);
        EXPECT_FALSE(QFile::exists(stick + "DNXCopy Book.log"));

        ASSERT_TRUE(row->DriveIsCloseable());
        row->CloseFolderActionClick();
        // Closing may take effect later, so the wait lasts until the list no longer finds the row.
        WaitUntil([this, &stick] { return FList->FindFrame(stick) == nullptr; });
    }
}

// Every way a running copy is given up: the job's own final state must not land on a row that
// changed under it, and a plain cancel shows the cancelled texts.
TEST_F(DriveFrameTest, CancelledFormsEndInTheirOwnState) {
    // Each case pairs a way of stopping the copy with the state the row must end in and whether it
    // keeps its project.
    const struct {
        const char* Name;
        std::function<void(DestinationTest&, TDriveFrame*, const QString&)> Cancel;
        TDriveState Expected;
        bool KeepsProject;
    } cases[] = {
        {"cancel", [](DestinationTest&, TDriveFrame* row, const QString&) { row->CancelActionClick(); },
         dsDifferent, true},
        {"detach", [](DestinationTest&, TDriveFrame* row, const QString&) { row->SetProject(nullptr); },
         dsNotConnected, false},
        {"disable",
         [](DestinationTest&, TDriveFrame* row, const QString&) { row->SetConnectState(csDisabled); },
         dsNotConnected, false},
        {"removed",
         [](DestinationTest& t, TDriveFrame*, const QString& stick) {
             t.FHost.Volumes.Unmount(stick.chopped(1));
             t.FList->RemoveFrames({stick.chopped(1)});
         },
         dsFailed, true},
    };
    const auto book = MakeBook();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString stick = Stick(QStringLiteral("s%1").arg(++n), qint64(8) << 30);
        // Part of the book is there already: neither empty nor complete when the copy stops.
        FDir.Write(QStringLiteral("s%1/a.mp3").arg(n), "top");
        TDriveFrame* row = AttachedRow(stick, book);
        row->StartCopy(7);
        ASSERT_TRUE(row->JobRunning());
        // The stop comes right after the start, while the job is still running.
        c.Cancel(*this, row, stick);
        WaitIdle(row);
        ASSERT_EQ(FList->FindFrame(stick), row);
        EXPECT_EQ(row->DriveState(), c.Expected) << Joined(row->DeviceLog()).toStdString();
        EXPECT_EQ(row->Project() != nullptr, c.KeepsProject);
        // The copy is stopped before the 5000-byte second file lands.
        EXPECT_FALSE(Holds(stick, "Book/02 Two.mp3"));
        // Only a plain cancel ends in Different, and it must be labelled "Cancelled".
        if (c.Expected == dsDifferent) {
            EXPECT_EQ(row->StateLabel(), "Cancelled");
        }
    }
}

TEST_F(DriveFrameTest, ProjectChangedDuringAJobGetsItsOwnCheckAfterwards) {
    // The planned paths still start with "Book", only the sources lie under "Second-src/".
    const auto second = MakeBook("Second");
    // "First" has no source list at all.
    const auto first = std::make_shared<TVelmoProject>("First");
    FHost.Projects << first;
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, second);
    row->StartCopy(-1);
    WaitIdle(row);
    ASSERT_EQ(row->DriveState(), dsComplete);

    row->SetProject(nullptr);
    row->SetProject(first);
    WaitIdle(row);
    row->StartCopy(7);
    // Detaching during the job shows NotConnected at once, before the job ends.
    row->SetProject(nullptr);
    EXPECT_EQ(row->DriveState(), dsNotConnected);
    // The old job still runs: the new project is taken, its check waits for the job's end.
    row->SetProject(second);
    EXPECT_EQ(row->Project(), second.get());
    // The first wait can end between the old job and the check waiting for it, so the second wait
    // covers that check.
    WaitIdle(row);
    WaitIdle(row);
    EXPECT_EQ(row->Project(), second.get());
    // Second's files are already on the stick from the first copy, so its check finds it Complete.
    EXPECT_EQ(row->DriveState(), dsComplete) << Joined(row->DeviceLog()).toStdString();
}

TEST_F(DriveFrameTest, DeletionQuestionIsAskedOnceAndItsAnswerDecides) {
    const auto book = MakeBook();
    // With this setting, copying onto a stick that holds files asks before erasing it.
    book->FInitializeDrive = 2;
    const struct {
        int Answer;
        bool Started;
        bool Empties;
    } cases[] = {{7, true, false}, {6, true, true}, {2, false, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        const QString stick = Stick(QStringLiteral("q%1").arg(++n), qint64(8) << 30, "MUSIC");
        // The leftover file makes the stick non-empty, so the question is asked.
        FDir.Write(QStringLiteral("q%1/old.txt").arg(n), "old");
        TDriveFrame* row = AttachedRow(stick, book);
        // Questions from attaching are dropped, so only the copy's question is counted.
        FHost.Questions.clear();
        FHost.Answers = {c.Answer};
        row->CopyActionClick();
        ASSERT_EQ(FHost.Questions.size(), 1);
        EXPECT_TRUE(FHost.Questions.first().startsWith("Copying will first erase all content on: " + stick +
                                                       " [MUSIC]\n\nYes: "));
        EXPECT_EQ(row->JobRunning(), c.Started);
        EXPECT_EQ(c.Started && row->ExecStates().Contains(dsEmptying), c.Empties);
        WaitIdle(row);
        // The book's top-level file appears only when the job ran.
        EXPECT_EQ(Holds(stick, "a.mp3"), c.Started);
        EXPECT_TRUE(row->Copyable());
    }
    // Questions are cleared in each case, so this counts the last case's only.
    EXPECT_EQ(FHost.Questions.size(), 1);
}

TEST_F(DriveFrameTest, EjectAfterCompleteCopyReleasesTheStickAndClosesAFolder) {
    const auto book = MakeBook();
    book->FEjectAfterCopy = true;
    const QString stick = Stick("e", qint64(8) << 30);
    const QString folder = Folder("dest");
    // A stick row and a folder row, both started without waiting for one another.
    for (const QString& drive : {stick, folder}) {
        TDriveFrame* row = FList->CreateFrame(drive, 1);
        row->SetProject(book);
        WaitIdle(row);
        row->StartCopy(-1);
    }
    // Ejecting the stick and closing the folder both take their rows out of the list.
    WaitUntil([this] { return FList->Frames().empty(); });
    EXPECT_TRUE(Holds(folder, "Book/01 One.mp3"));
    QStringList calls = FHost.Volumes.Calls;
    // Cache drops are left out, so only the order of the other calls is compared, from the second
    // call on.
    calls.removeIf([](const QString& call) { return call.startsWith("Drop caches "); });
    EXPECT_EQ(calls.mid(1), QStringList({"Lock", "Dismount", "Eject", "Close"}));
}

TEST_F(DriveFrameTest, FailedEjectIsReportedAndKeepsTheRow) {
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = FList->CreateFrame(stick, 1);
    WaitIdle(row);
    ASSERT_TRUE(row->DriveIsEjectable());
    // The stick's fake eject now fails with EIO.
    FLastStick->EjectError = EIO;
    row->EjectDriveActionClick();
    // One pass of events lets the failure be reported before the checks.
    QCoreApplication::processEvents();
    ASSERT_EQ(FList->FindFrame(stick), row);
    EXPECT_EQ(FHost.Errors.size(), 1);
    EXPECT_TRUE(FHost.MainLog.last().startsWith("Unable to eject Drive " + stick + " [FAILED]"));
}

TEST_F(DriveFrameTest, ChangesAfterAJobAreNoticedAndChecked) {
    const auto book = MakeBook();
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    row->StartCopy(-1);
    WaitIdle(row);
    ASSERT_EQ(row->DriveState(), dsComplete);
    // Watching starts some time after the job, so the file is removed only once it has begun.
    WaitUntil([row] { return row->Watching(); });
    ASSERT_TRUE(QFile::remove(stick + "Book/02 Two.mp3"));
    WaitUntil([row] { return row->DriveState() == dsDifferent; });
    EXPECT_TRUE(FHost.MainLog.contains("Drive " + stick + " change notification"));
    // A change notification ends watching until a later check.
    EXPECT_FALSE(row->Watching());
}

// What a log view of the row is told, with and without the errors-only filter.
TEST_F(DriveFrameTest, ErrorsOnlyLogViewLeavesOutPassedLines) {
    TDriveFrame* row = FList->CreateFrame(Stick("e", qint64(8) << 30), 1);
    WaitIdle(row);
    QStringList view;
    // Each added line loses its first 24 characters, the time stamp, so texts compare plainly.
    QObject::connect(row, &TDriveFrame::LogLineAdded, [&view](const QString& line) { view << line.mid(24); });
    // Appended text joins the last line after a space.
    QObject::connect(row, &TDriveFrame::LogLastLineAppended,
                     [&view](const QString& text) { view.last() += ' ' + text; });
    QObject::connect(row, &TDriveFrame::LogLastLineRemoved, [&view] { view.removeLast(); });
    QObject::connect(row, &TDriveFrame::LogReset, [&view](const QString& text) {
        // The header's first line is time-stamped, the text below it is not.
        view = text.split('\n');
        view.first() = view.first().mid(24);
    });
    for (const bool errorsOnly : {false, true}) {
        SCOPED_TRACE(errorsOnly);
        row->ShowLogActionClick(errorsOnly);
        row->ReplaceLogMessage("Header");
        row->AddLogMessage("Copy a");
        row->AppendLogMessage("[OK]");
        row->AddLogMessage("Copy b");
        row->AppendLogMessage("[FAILED] - Error 5");
        row->AddLogMessage("Verify c [OK]");
        const QStringList full = {"Header", "Copy a [OK]", "Copy b [FAILED] - Error 5", "Verify c [OK]"};
        // The view's first line is left out of the comparison.
        EXPECT_EQ(view.mid(1), errorsOnly ? QStringList({"Header", "Copy b [FAILED] - Error 5"}) : full);
        row->ReplaceLogMessage("Header");
        // Replacing the header resets the view to two lines.
        EXPECT_EQ(view.size(), 2);
    }
}

TEST_F(DriveFrameTest, HiddenRowsAndMasters) {
    const QString stick = Stick("e", qint64(8) << 30, "TALES");
    const QString folder = Folder("music/Jazz");
    TDriveFrame* row = FList->CreateFrame(stick, 1);
    TDriveFrame* folderRow = FList->CreateFrame(folder, 1);
    WaitIdle(row);
    WaitIdle(folderRow);
    Settings().HideMasterDrives = true;
    // Index 2 is "Set as Master": each row creates a project recorded as name, path and label, a
    // folder taking its last folder's name "Jazz".
    row->SetProjectIndex(2);
    folderRow->SetProjectIndex(2);
    EXPECT_EQ(FHost.CreatedProjects,
              QStringList({"TALES|" + stick + "|TALES", folder.chopped(1) + "|" + folder + "|Jazz"}));
    EXPECT_EQ(row->ConnectState(), csMaster);
    // A master row's combo list has three items.
    EXPECT_EQ(row->ProjectComboItems().size(), 3);
    EXPECT_TRUE(row->Hidden());
    // A hidden master is not counted among disk drives.
    EXPECT_EQ(FList->DiskDriveCount(), 0);

    Settings().HideMasterDrives = false;
    Settings().HideAbsentDrives = true;
    // Index 1 is "No Project".
    row->SetProjectIndex(1);
    WaitIdle(row);
    EXPECT_FALSE(row->Hidden());
    FHost.Volumes.Unmount(stick.chopped(1));
    // Unmounting is found by the online check, which marks the row Removed; with HideAbsentDrives
    // it hides, yet it stays in the list.
    EXPECT_FALSE(row->CheckDriveOnline());
    EXPECT_EQ(row->DriveState(), dsRemoved);
    EXPECT_TRUE(row->Hidden());
    EXPECT_EQ(FList->FindFrame(stick), row);
    EXPECT_TRUE(row->DriveIsCloseable());
    EXPECT_FALSE(row->DriveIsEjectable());
}

TEST_F(DriveFrameTest, ClosingDuringAJobDetachesTheWorker) {
    const auto book = MakeBook();
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    row->StartCopy(-1);
    const QPointer<TDriveCopyThread> worker = row->Thread();
    ASSERT_FALSE(worker.isNull());
    const int logged = int(FHost.MainLog.size());
    const int lines = int(row->DeviceLog().size());
    // Shutting down shows ShuttingDown at once while the worker is still running.
    FList->ShutDownAllThreads();
    EXPECT_EQ(row->DriveState(), dsShuttingDown);
    EXPECT_TRUE(FList->AnyJobRunning());
    WaitUntil([this] { return !FList->AnyJobRunning(); });
    // The worker object is gone once its job ends.
    EXPECT_TRUE(worker.isNull());
    // A detached worker adds nothing to the main log or the row's device log.
    EXPECT_EQ(FHost.MainLog.size(), logged);
    EXPECT_EQ(row->DeviceLog().size(), lines);
}

} // namespace
