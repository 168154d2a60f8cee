#include <QFile>
#include <QFileInfo>

#include "DestinationFixture.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

// What a row keeps of a job once it ended: the files on the destination and its device log.
using JobRecordTest = DestinationTest;

QString Joined(const QStringList& lines) {
    return lines.join(u'\n');
}

// A planned file named like the device log is content: the log does not replace it, and says so.
TEST_F(JobRecordTest, DeviceLogNeverReplacesAPlannedFile) {
    const auto book = MakeBook();
    book->FInitializeDrive = 2;
    const QString source = FDir.Write("Book-src/DNXCopy Book.log", "planned content");
    auto item = std::make_unique<TSourceRec>(0, source, "DNXCopy Book.log", 15,
                                             DateTimeFromQt(QFileInfo(source).lastModified()), QString(),
                                             false, false);
    item->DerivePath = "DNXCopy Book.log";
    book->FSourceList.push_back(std::move(item));
    book->FSourceFileCount += 1;
    Settings().LogToDevice = true;
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    row->CopyActionClick();
    WaitIdle(row);
    EXPECT_EQ(row->DriveState(), dsComplete) << Joined(row->DeviceLog()).toStdString();
    EXPECT_EQ(row->DriveFileCount(), 4);
    EXPECT_EQ(FDir.Read("e/DNXCopy Book.log"), "planned content");
    EXPECT_TRUE(FHost.MainLog.contains("Log file not written to Drive " + stick +
                                       ": the project copies a file named \"DNXCopy Book.log\" there"))
        << Joined(FHost.MainLog).toStdString();
}

// A job that failed halfway shows the files it left on the destination, not none.
TEST_F(JobRecordTest, FailedRowCountsWhatTheDestinationHolds) {
    const auto book = MakeBook();
    const QString stick = Stick("e", qint64(8) << 30);
    TDriveFrame* row = AttachedRow(stick, book);
    // The last planned file cannot be read: the two before it were written.
    QFile::remove(FDir.File("Book-src/a.mp3"));
    row->CopyActionClick();
    WaitIdle(row);
    ASSERT_EQ(row->DriveState(), dsFailed) << Joined(row->DeviceLog()).toStdString();
    EXPECT_EQ(row->DriveFileCount(), 2);
    EXPECT_EQ(row->DriveDirCount(), 1);
}

} // namespace
