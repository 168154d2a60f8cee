/*
 * Checks the run report: a recorder attached to the drive list emits a record for each job that
 * ends, or each drive that is refused, and appends that record as a CSV line to a report file,
 * which gets a header first. The first two tests run real jobs on fake sticks through the shared
 * destination fixture and compare the emitted records with the lines read back from the file. The
 * rest call the static line writer, the file append and the slot namer directly, with no jobs.
 */
#include <QFile>

#include "DestinationFixture.h"
#include "IVolumeServices.h"
#include "RunReport.h"
#include "SlotNames.h"
#include "VelmoConst.h"
#include "VelmoCopyDataMod.h"

namespace {

using RunReportTest = DestinationTest;

// Reads the report back as lines. A failed open is recorded as a test failure, but the function
// still returns: readAll on the unopened file gives an empty text, which splits into one empty
// element, and that element is dropped, so the result is an empty list.
QList<QByteArray> ReportLines(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QList<QByteArray> lines = f.readAll().split('\n');
    // The file ends with a newline, so splitting leaves one empty last element; dropping it makes
    // the count equal the number of lines written.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every copy or verify of a row adds its line as it ends, named by the drive's slot; a second
// report on the same file (a station started again) adds to the lines already there.
TEST_F(RunReportTest, EachFinishedJobAddsALineNamedByItsSlot) {
    const auto book = MakeBook();
    // Attaching only looks: the two copies are the jobs.
    book->FDontVerifyOnAttach = true;
    const QString report = FDir.File("runs/DNXCopy runs.csv");
    QList<TRunRecord> records;
    std::string failedLog;
    const QString stick = Stick("e", qint64(8) << 30, "TALES");
    // This port path is what the hint, the record and the CSV line below expect to see shortened
    // to the slot name "14.0-3.2".
    FLastStick->Slot = {"/dev/sde1", "pci-0000:00:14.0-usb-0:3.2:1.0-scsi-0:0:0:0", {}};
    FLastStick->USB = {"Acme Flash", "0042"};
    {
        // Each block makes its own recorder over the same file. The second must append below the
        // existing lines rather than write a new header, so the file ends with one header and two
        // job lines.
        TRunRecorder recorder(*FList, TRunReport(report));
        QObject::connect(&recorder, &TRunRecorder::Recorded,
                         [&records](const TRunRecord& r) { records << r; });
        TDriveFrame* row = AttachedRow(stick, book);
        EXPECT_TRUE(row->DetailsHint().contains("Slot:  14.0-3.2")) << row->DetailsHint().toStdString();
        row->CopyActionClick();
        WaitIdle(row);
        ASSERT_EQ(row->DriveState(), dsComplete);
    }
    {
        TRunRecorder recorder(*FList, TRunReport(report));
        QObject::connect(&recorder, &TRunRecorder::Recorded,
                         [&records](const TRunRecord& r) { records << r; });
        // Removing a planned source file makes the second copy on the same row fail, which gives a
        // record with a reason taken from the log.
        QFile::remove(FDir.File("Book-src/a.mp3"));
        TDriveFrame* row = FList->FindFrame(stick);
        row->CopyActionClick();
        WaitIdle(row);
        ASSERT_EQ(row->DriveState(), dsFailed);
        failedLog = row->DeviceLog().join('\n').toStdString();
    }
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].Slot, "14.0-3.2");
    EXPECT_EQ(records[0].Device, "/dev/sde1");
    EXPECT_EQ(records[0].Model, "Acme Flash");
    EXPECT_EQ(records[0].Label, "TALES");
    EXPECT_EQ(records[0].Capacity, qint64(8) << 30);
    EXPECT_EQ(records[0].Files, 3);
    EXPECT_EQ(records[0].Reason, "");
    EXPECT_EQ(records[1].State, "Failed");
    EXPECT_TRUE(records[1].Reason.startsWith("ERROR: Cannot open ")) << failedLog;
    EXPECT_TRUE(records[1].Reason.endsWith("a.mp3: No such file or directory")) << failedLog;

    const QList<QByteArray> lines = ReportLines(report);
    // The header plus one line for each of the two records, across both recorders.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0] + '\n', TRunReport::HeaderLine());
    // Line() ends its text with a newline, which splitting removed from the file's lines, hence
    // the trimmed comparison.
    EXPECT_EQ(lines[1], TRunReport::Line(records[0]).trimmed());
    EXPECT_EQ(lines[2], TRunReport::Line(records[1]).trimmed());
    // 8589934592 is 8 << 30, the capacity given to the fake stick, written out in bytes.
    EXPECT_TRUE(
        lines[1].contains(",14.0-3.2,/dev/sde1,Acme Flash,0042,8589934592,FAT32,TALES,Complete,3,75003,"))
        << lines[1].toStdString();
}

// A drive that Fast Copy mode leaves alone is a line too: it leaves the station unworked.
TEST_F(RunReportTest, ADriveAFastModeLeavesAloneIsALine) {
    MakeBook();
    // In this mode, adding a frame is enough to run its job, so each AddFrame below gives one
    // record without any click.
    Settings().OperatingMode = 1;
    QList<TRunRecord> records;
    TRunRecorder recorder(*FList, TRunReport(FDir.File("runs.csv")));
    QObject::connect(&recorder, &TRunRecorder::Recorded, [&records](const TRunRecord& r) { records << r; });
    const QString first = Stick("e", qint64(1) << 30);
    FList->AddFrame(first, 1);
    WaitIdle(FList->FindFrame(first));
    const QString huge = Stick("f", qint64(64) << 30);
    // The 64 GiB stick is refused rather than worked; its record carries the device and a reason
    // that starts with the size in GB.
    FList->AddFrame(huge, 1);
    WaitIdle(FList->FindFrame(huge));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].State, "Complete");
    EXPECT_EQ(records[1].State, "Refused");
    EXPECT_EQ(records[1].Device, huge);
    EXPECT_TRUE(records[1].Reason.startsWith("size out of range: 64GB")) << records[1].Reason.toStdString();
    // The header plus the two lines, the refused drive included.
    EXPECT_EQ(ReportLines(FDir.File("runs.csv")).size(), 3);
}

// Texts from the drive or the log stay one field each, and none becomes a spreadsheet formula.
TEST(RunReportLine, TextsStayFields) {
    TRunRecord r;
    // Ended is 4 seconds after Started, which the line shows as 4.0. With 8000000 bytes over those
    // 4 seconds, the rate is 2,000,000 bytes a second, shown as 2.00.
    r.Started = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0));
    r.Ended = r.Started.addSecs(4);
    r.Slot = "7";
    r.Device = "/dev/sdb1";
    r.Model = "Acme, \"Pro\"";
    r.Serial = "=HYPERLINK(\"x\")";
    r.Label = "A\nB";
    r.State = "Failed";
    r.Bytes = 8000000;
    r.Reason = "-1 files";
    // The model's comma and quotes make it a quoted field with each quote doubled. The serial
    // starts with '=' and the reason with '-', so each gets a leading apostrophe, quoted too where
    // it holds quotes. The label's newline stays inside its quotes, and the capacity and file
    // system left unset come out as 0 and an empty field.
    EXPECT_EQ(TRunReport::Line(r),
              "2026-12-13 10:00:00,2026-12-13 10:00:04,7,/dev/sdb1,\"Acme, \"\"Pro\"\"\","
              "\"'=HYPERLINK(\"\"x\"\")\",0,,\"A\nB\",Failed,0,8000000,4.0,2.00,'-1 files\n");
}

TEST(RunReportLine, AReportThatCannotBeWrittenSaysWhy) {
    TTempDir dir;
    const QString blocker = dir.Write("file", "x");
    // A regular file is used as the report's folder, so the append cannot create the report, and
    // it returns a non-empty error text.
    EXPECT_NE(TRunReport(blocker + "/runs.csv").Append(TRunRecord()), QString());
}

// A drive is named by the operator's name for its port, else by a short form of the port's path,
// else by its image file, else by its device.
TEST(SlotNames, NameADriveByWhereItSits) {
    TTempDir dir;
    // Besides the one port entry, the file holds a comment line and a line with no '='. Load skips
    // both and still names that port "7".
    const QString file = dir.Write("slots.ini", "# hub on the left\n[Slots]\n"
                                                "pci-0000:00:14.0-usb-0:1.4:1.0-scsi-0:0:0:0 = 7\n"
                                                "broken line\n");
    const TSlotNames names = TSlotNames::Load(file);
    const struct {
        TDriveSlot Slot;
        const char* Name;
    } cases[] = {
        {{"/dev/sdb1", "pci-0000:00:14.0-usb-0:1.4:1.0-scsi-0:0:0:0", {}}, "7"},
        {{"/dev/sdc1", "pci-0000:00:14.0-usb-0:3.2:1.0-scsi-0:0:0:0", {}}, "14.0-3.2"},
        {{"/dev/sdd1", "pci-0000:00:1c.0-pci-0000:03:00.0-usb-0:1:1.0-scsi-0:0:0:0", {}}, "03:00.0-1"},
        {{"/dev/mmcblk0p1", "pci-0000:00:1e.6-platform-mmc-0", {}}, "1e.6-platform-mmc-0"},
        {{"/dev/loop3", {}, "/srv/images/stick 1.img"}, "stick 1.img"},
        {{"/dev/sde1", {}, {}}, "sde1"},
        {{{}, {}, {}}, ""},
    };
    // The expected names are traced from the cases. The first port path shortens to "14.0-3.2".
    // With a second PCI bridge in the path, the last bridge's "03:00.0" is kept. With no port
    // path, the name is the image file's name, then the device name after "/dev/". With nothing
    // set, the name is empty.
    for (const auto& c : cases)
        EXPECT_EQ(names.NameOf(c.Slot), c.Name) << c.Slot.PortPath.toStdString();
    // A missing names file gives names with no operator entries, so the first port falls back to
    // its short form "14.0-1.4".
    EXPECT_EQ(TSlotNames::Load(dir.File("missing.ini")).NameOf(cases[0].Slot), "14.0-1.4");
}

} // namespace
