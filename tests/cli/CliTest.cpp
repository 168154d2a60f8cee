#include "CliFixture.h"

namespace {

TEST_F(CliTest, BadCommandLinesGiveUsageAndExitTwo) {
    const QList<QStringList> cases = {{}, {"frobnicate"}, {"show"}, {"show", "a", "b"}, {"resave", "a"}};
    for (const QStringList& args : cases) {
        const TRun r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.contains("Usage: dnxcopy-cli")) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
    }
    const TRun help = Run({"help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains("resave PROJECT OUT"));
}

TEST_F(CliTest, UnreadableProjectGivesOneLineAndExitOne) {
    FDir.Write("folder.dnxcopy/inside", "x");
    for (const QString& name : {FDir.File("missing.dnxcopy"), FDir.File("folder.dnxcopy")}) {
        const TRun r = Run({"show", name});
        EXPECT_EQ(r.ExitCode, 1) << name.toStdString();
        EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

// An old hand-written file: legacy keys migrate, foreign entries stay where they were, and the
// written keys follow in their fixed order.
TEST_F(CliTest, ShowPrintsWhatSavingWouldWrite) {
    const QString file = FDir.Write(
        "old.velmo", Bom + Lines({"[Earlier Section]", "Foreign=kept", "", "[VelmoCopy Project Options]",
                                  "ProjectTitle=Old Book", "Unknown=stays here", "IncludeEmptySubdirs=1",
                                  "DeleteExistingFiles=1", "LeaveRootFiles=1", "VerifyFileMD5=7",
                                  "RudaruzavOffSignal=1", "OnlyExts= .MP3;;WAV , ogg", "",
                                  "[VelmoCopy Project Files]", "/src/a/*.* | A\\=first", ""}));
    const TRun r = Run({"show", file});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_FALSE(r.Out.startsWith(Bom));
    const QList<QByteArray> lines = r.Out.split('\n');
    EXPECT_EQ(lines[0], "[Earlier Section]\r");
    EXPECT_EQ(lines[1], "Foreign=kept\r");
    EXPECT_EQ(lines[4], "ProjectTitle=Old Book\r");
    EXPECT_EQ(lines[5], "Unknown=stays here\r");
    EXPECT_TRUE(lines.contains("IncludeEmptyDirs=1\r"));
    EXPECT_TRUE(lines.contains("InitializeDrive=1\r"));
    EXPECT_TRUE(lines.contains("VerifyFileMD5=3\r"));
    EXPECT_TRUE(lines.contains("OnlyExts=mp3;wav;ogg\r"));
    EXPECT_TRUE(lines.contains("DeleteExistingFiles=1\r"));
    EXPECT_FALSE(r.Out.contains("IncludeEmptySubdirs"));
    EXPECT_FALSE(r.Out.contains("RudaruzavOffSignal"));
    EXPECT_TRUE(r.Out.endsWith("[VelmoCopy Project Files]\r\n/src/a/*.* | A\\=first\r\n\r\n"));
    EXPECT_EQ(r.Out.count('\n'), r.Out.count("\r\n"));
    // Showing changes nothing on disk.
    EXPECT_FALSE(FDir.Read("old.velmo").contains("IncludeEmptyDirs"));
}

TEST_F(CliTest, ResaveWritesExactlyWhatShowPrints) {
    const QString source =
        FDir.Write("in.dnxcopy", Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=Tales",
                                              "SingleLevelFolders=1", "", "[Notes]", "Owner=desk 4", ""}));
    const QString out = FDir.File("out/copy.dnxcopy");
    FDir.Write("out/copy.dnxcopy", "older content");
    const TRun shown = Run({"show", source});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err.toStdString();
    const TRun r = Run({"resave", source, out});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(FDir.Read("out/copy.dnxcopy"), Bom + shown.Out);
    EXPECT_TRUE(shown.Out.contains("MultiLevelFolders=1\r\n"));
    EXPECT_TRUE(shown.Out.contains("[Notes]\r\nOwner=desk 4\r\n"));
    EXPECT_FALSE(FDir.Read("in.dnxcopy").contains("MultiLevelFolders"));
}

TEST_F(CliTest, PlayersListsTheShippedDefinitions) {
    const TRun r = Run({"players"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QList<QByteArray> lines = r.Out.split('\n');
    EXPECT_TRUE(lines[0].startsWith("Custom\t"));
    // Each line: code, title, structures.
    for (const QByteArray& line : lines.mid(0, lines.size() - 1))
        EXPECT_EQ(line.count('\t'), 2) << line.toStdString();
}

TEST_F(CliTest, DrivesNeverOffersTheSystemVolumes) {
    const TRun r = Run({"drives"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QList<QByteArray> lines = r.Out.split('\n');
    EXPECT_TRUE(lines[0].startsWith("Mount point"));
    for (const QByteArray& line : lines.mid(1)) {
        const QByteArray mount = line.split(' ').value(0);
        for (const char* system : {"/", "/boot", "/usr", "/var", "/home"})
            EXPECT_NE(mount, system) << line.toStdString();
    }
}

TEST_F(CliTest, ResaveIntoMissingFolderFails) {
    const QString source =
        FDir.Write("in.dnxcopy", Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=X", ""}));
    const TRun r = Run({"resave", source, FDir.File("no/such/folder/out.dnxcopy")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.count('\n'), 1);
}

} // namespace
