/*
 * Exercises the drive list pane, which shows one view per drive frame of its list, over fake
 * volumes mounted at folders of a temporary tree. The fixture loads the English message file,
 * resets the global settings, adds a project named Book to the fake host and builds the pane. Each
 * test makes sticks, waits for their frames' jobs, then drives the views through their actions,
 * combo, menu, tooltip and drag-and-drop events. It reads labels and colours back by object name.
 * The destructor waits for every job before the pane is destroyed, and it restores the default
 * settings.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>

#include "DriveFrame.h"
#include "DriveFrameView.h"
#include "DriveList.h"
#include "DriveListFrame.h"
#include "FakeDestinationHost.h"
#include "OpenProjects.h"
#include "QelTranslate.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// The list pane over sticks that are folders of a temporary tree.
class DriveListFrameTest : public ::testing::Test {
protected:
    DriveListFrameTest() {
        // The English message file makes the state texts, captions and log lines compared below
        // come out in English.
        const QString english = QStringLiteral(DNX_SOURCE_DIR "/data/English.lng");
        OpenLanguageFile(english, english);
        Settings() = TVelmoSettings{};
        Settings().SoundNotifications = false;
        FHost.Volumes.MountSystemDisk();
        // The project gets one source entry of size 0 with no source path. Attaching it makes a
        // row show "Empty" in the test below.
        FBook->FSourceList.push_back(std::make_unique<TSourceRec>(0, QString(), QStringLiteral("Book\\"), 0,
                                                                  0, QString(), false, false));
        FHost.Projects << FBook;
        FPane = std::make_unique<TDriveListFrame>(FHost);
        FPane->resize(760, 330);
    }
    ~DriveListFrameTest() override {
        // Every frame's job must end before the pane, which owns the list, is destroyed. The
        // settings go back to defaults so the next test starts from them.
        for (TDriveFrame* frame : List().Frames())
            WaitIdle(frame);
        FPane.reset();
        Settings() = TVelmoSettings{};
    }

    TDriveList& List() const { return FPane->List(); }

    // Each stick is a real folder named after the stick, with device "/dev/sd" plus the name, and
    // a device number taken from FNextDevice so that no two sticks share a volume.
    TDriveFrame* Stick(const QString& name, qint64 size, const QString& label) {
        const QString path = FDir.File(name);
        QDir().mkpath(path);
        TFakeVolume stick;
        stick.Mount = {path, QStringLiteral("/dev/sd") + name, FNextDevice++, true};
        // The size is split into 4096-byte clusters, and the third value is 8 clusters fewer. For
        // 8 << 30 bytes, that gives 2097152 and 2097144.
        stick.FreeSpace = TDiskFreeSpace{4096, size / 4096, size / 4096 - 8};
        stick.Information = TVolumeInformation{label, 0x1234abcd, QStringLiteral("FAT32"), {}};
        FHost.Volumes.Mount(stick);
        // InitFrames creates the row for the mount path, and the row's first look at the drive
        // runs as a job, so the frame is returned only after that job ends.
        List().InitFrames({path});
        TDriveFrame* frame = List().FindFrame(path);
        WaitIdle(frame);
        return frame;
    }

    static void WaitIdle(const TDriveFrame* frame) {
        // Polls every 5 ms through a fresh event loop so that the job's queued calls into the
        // frame get delivered. There is no limit on rounds: the wait lasts as long as the job.
        while (frame->JobRunning()) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // Finds a view's child by object name. The result is null when no child has that name, and the
    // callers use it without checking.
    template <typename T> T* Child(const TDriveFrameView* view, const char* name) const {
        return view->findChild<T*>(QString::fromLatin1(name));
    }

    QList<TDriveFrameView*> ViewsInOrder() const {
        QList<TDriveFrameView*> views = FPane->findChildren<TDriveFrameView*>();
        // findChildren does not follow the layout, so sorting by y gives the rows in screen order,
        // top first.
        std::sort(views.begin(), views.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return views;
    }

    TTempDir FDir;
    TFakeDestinationHost FHost;
    std::shared_ptr<TVelmoProject> FBook = std::make_shared<TVelmoProject>(QStringLiteral("Book"));
    std::unique_ptr<TDriveListFrame> FPane;
    // Starts at 10 and grows by one per stick, so each fake volume has its own device number.
    quint64 FNextDevice = 10;
};

// The row's menu offers the manifest check only while the drive holds a manifest; the menu looks
// each time it opens.
TEST_F(DriveListFrameTest, MenuOffersTheManifestCheckWhereOneIsPresent) {
    TDriveFrame* frame = Stick("e", qint64(8) << 30, "MUSIC");
    WaitIdle(frame);
    TDriveFrameView* view = FPane->View(frame);
    ASSERT_NE(view, nullptr);
    auto* menu = view->findChild<QMenu*>("PopupMenu1");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->actions().contains(view->VerifyManifestAction));
    // Whether the check is offered is decided when the menu is about to show, so the test emits
    // that signal itself, once before the manifest exists and once after.
    emit menu->aboutToShow();
    EXPECT_FALSE(view->VerifyManifestAction->isVisible());
    FDir.Write("e/a.mp3", "a");
    // With a.mp3 and a manifest file listing it on the stick, the action becomes visible.
    // Triggering it runs a check job, after which the row reads Complete.
    FDir.Write("e/DNXCopy.md5", "0cc175b9c0f1b6a831c399e269772661  a.mp3\n");
    emit menu->aboutToShow();
    EXPECT_TRUE(view->VerifyManifestAction->isVisible());
    view->VerifyManifestAction->trigger();
    WaitIdle(frame);
    EXPECT_EQ(Child<QLabel>(view, "StateLabel")->text(), "Complete");
}

TEST_F(DriveListFrameTest, RowShowsItsStateAndTakesAProjectFromItsCombo) {
    TDriveFrame* frame = Stick("e", qint64(8) << 30, "MUSIC");
    TDriveFrameView* view = FPane->View(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Child<QLabel>(view, "DriveLabel")->text(), frame->Drive());
    // Without a project, the row reads "Not Connected" and hides its copy action.
    EXPECT_EQ(Child<QLabel>(view, "StateLabel")->text(), "Not Connected");
    EXPECT_TRUE(Child<QLabel>(view, "InfoLabel")->text().startsWith("[MUSIC] "));
    EXPECT_FALSE(view->CopyAction->isVisible());
    auto* combo = view->ProjectCombo;
    // The combo holds four entries with "No Project" selected, and the Book project is at index 3.
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), "No Project");

    // Changing the index alone does not attach anything. The view reacts to activated, the signal
    // a user's choice emits, so the test emits it after setting the index.
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    EXPECT_EQ(frame->Project(), FBook.get());
    WaitIdle(frame);
    EXPECT_EQ(Child<QLabel>(view, "StateLabel")->text(), "Empty");
    // The panel's light red background is checked along with the Empty state it is shown with.
    EXPECT_EQ(view->findChild<QFrame*>("Panel1")->palette().color(QPalette::Window),
              QColor(0xFF, 0xE0, 0xE0));
    EXPECT_TRUE(view->CopyAction->isVisible());
    EXPECT_FALSE(view->CancelAction->isVisible());
    EXPECT_EQ(combo->currentText(), "Book");
}

// The row's hint is made when the pointer asks for it, from the drive's details at that moment.
TEST_F(DriveListFrameTest, RowHintShowsTheDetailsOfTheDriveWhenAsked) {
    TDriveFrame* frame = Stick("e", qint64(8) << 30, "MUSIC");
    TDriveFrameView* view = FPane->View(frame);
    ASSERT_NE(view, nullptr);
    FPane->show();
    auto* panel = view->findChild<QFrame*>("Panel1");
    // The tooltip request goes straight to the panel. The pane answers it with the frame's
    // DetailsHint at that moment, so the shown text equals a fresh call.
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(panel, &ask);
    EXPECT_EQ(QToolTip::text(), frame->DetailsHint());
    EXPECT_TRUE(QToolTip::text().contains(frame->Drive())) << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// A project panel dropped on a row attaches its project, unless the project cannot be copied.
TEST_F(DriveListFrameTest, ProjectDroppedOnARowIsAttached) {
    TDriveFrame* frame = Stick("e", qint64(8) << 30, "MUSIC");
    OpenProjects().Add(FBook.get());
    QMimeData data;
    data.setData(ProjectDragMimeType, ProjectDragData(FBook.get()));
    // Each drop sends a drag enter and then a drop, both as link actions carrying the project's
    // drag data, to the row's view.
    const auto drop = [&] {
        QDragEnterEvent enter(QPoint(20, 20), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(FPane->View(frame), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(FPane->View(frame), &drop);
    };
    // With CriticalError set, the dropped project is not attached, and the row stays without one.
    FBook->CriticalError = true;
    drop();
    EXPECT_EQ(frame->Project(), nullptr);
    FBook->CriticalError = false;
    drop();
    EXPECT_EQ(frame->Project(), FBook.get());
    // The project leaves the open projects again, and the job its attach started must end before
    // the fixture is torn down.
    OpenProjects().Remove(FBook.get());
    WaitIdle(frame);
}

TEST_F(DriveListFrameTest, AnEmptyPaneSaysHowDestinationsAppear) {
    FPane->show();
    const auto* hint = FPane->findChild<QLabel*>("EmptyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    // The hint's text is a message from the loaded language file.
    EXPECT_EQ(hint->text(), GetMesg(1846));
    // Drive() ends with '/'. Removing it gives the mount path that Unmount and RemoveFrames take.
    const QString path = Stick("a", qint64(8) << 30, "A")->Drive().chopped(1);
    EXPECT_FALSE(hint->isVisible());
    FHost.Volumes.Unmount(path);
    List().RemoveFrames({path});
    // The hint's visibility is checked only after pending events are processed, following the
    // row's removal.
    QCoreApplication::processEvents();
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(DriveListFrameTest, PaneFollowsTheListsRowsCaptionAndOrder) {
    TDriveFrame* b = Stick("b", qint64(8) << 30, "B");
    TDriveFrame* a = Stick("a", qint64(8) << 30, "A");
    FPane->show();
    // Both sticks count as disks; folder destinations would be counted apart.
    EXPECT_EQ(FPane->findChild<QLabel*>("ListLabel")->text(), "Drives (2 disks, 0 folders)");
    ASSERT_EQ(ViewsInOrder().size(), 2);
    // The row of "a" comes first although "b" was made first, before any sort by state.
    EXPECT_EQ(ViewsInOrder().first()->Frame(), a);

    b->SetDriveState(dsFailed);
    EXPECT_TRUE(FPane->findChild<QTextBrowser*>("DriveStateSummaryInfo")->toHtml().contains("1 Failed"));
    // Sorting by state moves the Failed row to the top, which shows once pending events have run.
    FPane->SortByStateAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ViewsInOrder().first()->Frame(), b);

    const QString path = a->Drive().chopped(1);
    FHost.Volumes.Unmount(path);
    List().RemoveFrames({path});
    ASSERT_EQ(ViewsInOrder().size(), 1);
    EXPECT_EQ(FPane->findChild<QLabel*>("ListLabel")->text(), "Drives (1 disks, 0 folders)");
}

// With DNX_SCREENSHOT_DIR set, the pane with rows in several states is saved as a picture.
TEST_F(DriveListFrameTest, ScreenshotOfRowsInSeveralStates) {
    FBook->FTargetDirCount = 1;
    TDriveFrame* complete = Stick("sdb", qint64(8) << 30, "AUDIO 1");
    TDriveFrame* copying = Stick("sdc", qint64(8) << 30, "AUDIO 2");
    TDriveFrame* failed = Stick("sdd", qint64(16) << 30, "AUDIO 3");
    TDriveFrame* idle = Stick("sde", qint64(4) << 30, "SPARE");
    TDriveFrame* small = Stick("sdf", qint64(1) << 30, "OLD");
    // The idle stick gets no project, so its combo still reads "No Project" below.
    for (TDriveFrame* frame : {complete, copying, failed, small})
        frame->SetProject(FBook);
    // The attach jobs end before the states are set by hand, so the states set below are the last
    // ones the rows get.
    for (TDriveFrame* frame : List().Frames())
        WaitIdle(frame);
    complete->UpdateProgress(100, 100);
    complete->SetDriveState(dsComplete);
    copying->SetDriveState(dsCopying);
    copying->UpdateProgress(45, 100);
    failed->SetDriveState(dsFailed);
    small->SetDriveState(dsOverSize);
    small->AddDriveWarning(dwProjectMismatch);
    FPane->SetColors(QColor(0xF0, 0xF4, 0xFF), QColor(0xC8, 0xD4, 0xF0));
    FPane->show();
    QCoreApplication::processEvents();

    EXPECT_EQ(FPane->View(copying)->CancelAction->isVisible(), true);
    EXPECT_EQ(FPane->View(idle)->ProjectCombo->currentText(), "No Project");
    EXPECT_TRUE(FPane->View(small)->findChild<QLabel*>("WarningImage")->isVisible());
    // Without the variable, the test ends after its checks and saves no picture.
    const QString dir = qEnvironmentVariable("DNX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    EXPECT_TRUE(FPane->grab().save(dir + "/destination-list.png"));
}

} // namespace
