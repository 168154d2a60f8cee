/*
 * Checks how records expand their {{Name}} placeholders for a planned entry, a planned folder and
 * the project, how the source list is written as CSV, how file records of a folder or one file
 * load, and how plan totals are worded. The second argument of ParseRecord is a prefix that a
 * placeholder must carry to expand. The ListExport and Totals suites use the project and temporary
 * folder of TPlanTest.
 */
#include "PlanFixture.h"

#include <QFile>
#include <QLocale>

#include "FileScan.h"
#include "PlanTotals.h"
#include "QelApplication.h"

namespace {

TEST(RecordTemplates, PlannedEntry) {
    // The source path is slash-separated and the destination path backslash-separated; Sors
    // placeholders read the first, File placeholders the second.
    TSourceRec rec(2, "/audio/Book 1/CD 2/03.mp3", "Book 1\\CD 2\\03.mp3", 1234,
                   DateTimeFromQt(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10))), "", false, false);
    rec.Dir1Id = 4;
    rec.Dir2Id = -1;
    rec.NameId = 12;
    EXPECT_EQ(rec.ParseRecord("{{FileSpecId}}|{{SorsPath}}|{{SorsDir}}|{{SorsName}}|{{SorsExt}}", ""),
              "2|/audio/Book 1/CD 2/03.mp3|/audio/Book 1/CD 2|03.mp3|.mp3");
    // The destination has only two folder levels, so FileDir3 comes out empty.
    EXPECT_EQ(
        rec.ParseRecord("{{FilePath}}|{{FileDir}}|{{FileDir1}}|{{FileDir2}}|{{FileDir3}}|{{FileName}}", ""),
        "Book 1\\CD 2\\03.mp3|Book 1\\CD 2|Book 1|CD 2||03.mp3");
    // Names match in any letter case; sequence numbers pad to three digits, and a Dir2Id of -1
    // becomes "0-1".
    EXPECT_EQ(rec.ParseRecord("{{fileext}} {{Dir1Seq}} {{Dir2Seq}} {{NameSeq}} {{FileSize}}", ""),
              ".mp3 004 0-1 012 1234");
    // FileDate gives the date alone; FileTime gives the date and the time with seconds.
    EXPECT_EQ(rec.ParseRecord("{{FileDate}} / {{FileTime}}", ""), "2024-05-06 / 2024-05-06 07:08:10");
    // A second entry's placeholders wait for the expansion with their prefix.
    EXPECT_EQ(rec.ParseRecord("{{FileName}} {{AFileName}} {{Other}}", ""), "03.mp3 {{AFileName}} {{Other}}");
    // With prefix "A", only A-prefixed names expand, in any case, and the bare name stays.
    EXPECT_EQ(rec.ParseRecord("{{FileName}} {{afilename}}", "A"), "{{FileName}} 03.mp3");
    EXPECT_EQ(rec.ParseRecord("", ""), "");
}

TEST(RecordTemplates, PlannedFolder) {
    TSourceDirRec dir("Series\\Book 1\\CD 2");
    dir.Dir1Id = 1;
    dir.Dir2Id = 2;
    dir.Dir3Id = 3;
    dir.DirCount = 4;
    dir.FileCount = 5;
    dir.TrackCount = 6;
    dir.FileSize = 7;
    EXPECT_EQ(dir.ParseRecord("{{Path}}|{{Dir}}|{{Dir1}}|{{Dir2}}|{{Dir3}}", ""),
              "Series\\Book 1\\CD 2|Series\\Book 1|Series|Book 1|CD 2");
    // With prefix B, each Dir sequence pads to three digits, BFolderCount reads DirCount 4, and
    // the bare {{Dir1}} stays.
    EXPECT_EQ(dir.ParseRecord("{{BDir1Seq}}{{BDir2Seq}}{{BDir3Seq}} {{BFolderCount}} {{BFileCount}} "
                              "{{BTrackCount}} {{BFileSize}} {{Dir1}}",
                              "B"),
              "001002003 4 5 6 7 {{Dir1}}");
    // An empty folder path gives empty fields and no error.
    EXPECT_EQ(TSourceDirRec("").ParseRecord("[{{Path}}|{{Dir1}}]", ""), "[|]");
}

TEST(RecordTemplates, ProjectOptionsAndFolders) {
    TSettingsGuard guard;
    TVelmoProject project("Options");
    project.FMultiLevelFolders = 2;
    project.FSpeakTracksByName = true;
    project.FVerifyFileHash = 3;
    project.FAllocationSize = "16K";
    // 16K becomes 16 * 1024 = 16384; VerifyFileMD5 reads FVerifyFileHash; the true flag prints as
    // 1 under its field name, while the name without F is no placeholder and stays.
    EXPECT_EQ(project.ParseProjectOptions("{{ProjectTitle}} {{multilevelfolders}} {{AllocationSize}} "
                                          "{{VerifyFileMD5}} {{FSpeakTracksByName}} {{SpeakTracksByName}}"),
              "Options 2 16384 3 1 {{SpeakTracksByName}}");
    project.FAllocationSize = "1M";
    // An M suffix is not converted here: the placeholder gives 0.
    EXPECT_EQ(project.ParseProjectOptions("{{AllocationSize}}"), "0");

    EXPECT_EQ(project.ParseRecord("[{{FirstTop}}|{{FirstDir}}]"), "[|]");
    project.AddSourceRec(0, "/a/x.mp3", "Top\\Sub\\x.mp3", 1, 0, {}, false, false);
    project.SourceItem(0).DerivePath = "001_Top\\002_Sub\\001_x.mp3";
    // Both come from DerivePath, not from the destination Top\Sub\x.mp3: FirstTop is its first
    // folder, FirstDir its folder part.
    EXPECT_EQ(project.ParseRecord("{{FirstTop}}|{{FirstDir}}|{{ProgFiles}}"),
              "001_Top|001_Top\\002_Sub|" + ProgFilesDir());
}

class ListExport : public TPlanTest {};

// The list is read by people in a spreadsheet: one header, one line per entry, values quoted
// as they are.
TEST_F(ListExport, FileFormat) {
    // Quotes inside a name appear unchanged between the field's outer quotes.
    FProject->AddSourceRec(0, "/m/say \"hi\".mp3", "A\\say \"hi\".mp3", 12, 0, "ab12", false, false);
    FProject->AddSourceRec(1, "/m/E/", "E\\", 0, 0, {}, false, false);
    // Afterwards DerivePath equals TargetPath for both entries, as the expected columns show.
    FProject->UpdateTargetList();
    TSourceRec& first = FProject->SourceItem(0);
    first.Excepted = true;
    first.Failures = 2;
    first.FailText = "Too long\r\nBad name";
    // Times read as the desktop shows them: the locale's short date and long time, no zone.
    const QLocale saved;
    // German short dates read dd.MM.yy, so the zero file time prints as 30.12.99.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool written = FProject->ExportSourceList(FDir.File("list.csv"));
    // Restored before the ASSERT so a failed export cannot leave the German locale to later tests.
    QLocale::setDefault(saved);
    ASSERT_TRUE(written);
    const QByteArray bytes = FDir.Read("list.csv");
    const QByteArray time = "30.12.99 00:00:00";
    // UTF-8 byte-order mark and CRLF line ends; numbers and 0/1 flags stand bare, text is quoted.
    // FileSpecId is the index given to AddSourceRec plus one, and the CRLF of FailText stays
    // inside its quotes.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF"
                     "FileSpecId,SourcePath,TargetPath,DerivePath,FileSize,FileTime,FileHash,ExactTarget,"
                     "Duplicate,Excepted,Excluded,Failures,FailText\r\n"
                     "1,\"/m/say \"hi\".mp3\",\"A\\say \"hi\".mp3\",\"A\\say \"hi\".mp3\",12,\"" +
                         time +
                         "\",\"ab12\",0,0,1,0,2,\"Too long\r\nBad name\"\r\n"
                         "2,\"/m/E/\",\"E\\\",\"E\\\",0,\"" +
                         time + "\",\"\",0,0,0,0,0,\"\"\r\n");
    // A destination folder that does not exist makes the export throw rather than return false.
    EXPECT_THROW(FProject->ExportSourceList(FDir.File("missing/list.csv")), std::runtime_error);
}

TEST_F(ListExport, FileRecordsOfAFolderOrOneFile) {
    for (const char* name : {"b.mp3", "A.mp3", ".c.mp3", "Sub/d.mp3"})
        FDir.Write(QStringLiteral("sounds/") + name, "x");
    TFileRecList list;
    // Without recursion the subfolder's file is skipped but the dot file is kept.
    LoadFileRecList(list, FDir.File("sounds"), "*.*", false);
    QStringList names;
    for (const auto& rec : list)
        names << rec->FileName;
    EXPECT_EQ(names, QStringList({".c.mp3", "A.mp3", "b.mp3"}));
    EXPECT_EQ(list.front()->GetFilePath(), FDir.File("sounds/.c.mp3"));

    // Loading again into the same list with recursion leaves seven records, the subfolder's file
    // last.
    LoadFileRecList(list, FDir.File("sounds"), "*.*", true);
    EXPECT_EQ(list.size(), 7u);
    EXPECT_EQ(list.back()->GetFilePath(), FDir.File("sounds/Sub/d.mp3"));

    TFileRecList one;
    // A file path gives one record whose FileDir is its folder with a trailing slash; the one byte
    // written gives FileSize 1.
    LoadFileRecList(one, FDir.File("sounds/b.mp3"), {}, false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->FileDir, FDir.File("sounds") + '/');
    EXPECT_EQ(one[0]->FileSize, 1);
    // A missing file and an empty path add nothing and do not throw.
    LoadFileRecList(one, FDir.File("sounds/missing.mp3"), {}, false);
    LoadFileRecList(one, {}, {}, false);
    EXPECT_EQ(one.size(), 1u);
}

class Totals : public TPlanTest {};

TEST_F(Totals, PlanTotalsText) {
    // As the cases show: one file is singular, zero folders drop the folder part, 2048 bytes read
    // 2KB, the last flag with 4096 gives "none of 4KB", duplicates and excluded counts follow "not
    // copied", and the seventh flag wraps them in bold dark red HTML.
    EXPECT_EQ(PlanTotalsText(1, 0, 0, 0, 0, 0, false, false), "1 file");
    EXPECT_EQ(PlanTotalsText(12, 1, 0, 0, 2048, 0, false, false), "12 files in 1 folder (2KB)");
    EXPECT_EQ(PlanTotalsText(0, 3, 0, 0, 0, 4096, false, true), "0 files in 3 folders (none of 4KB)");
    EXPECT_EQ(PlanTotalsText(5, 2, 1, 0, 0, 0, false, false),
              "5 files in 2 folders - not copied: 1 duplicate");
    EXPECT_EQ(PlanTotalsText(5, 0, 2, 3, 0, 0, true, false),
              "5 files - not copied: <font color=\"#a00000\"><b>2 duplicates</b></font>, "
              "<font color=\"#a00000\"><b>3 excluded</b></font>");
}

} // namespace
