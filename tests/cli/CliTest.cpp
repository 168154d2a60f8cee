/*
 * Exercises the command line as a whole: usage and help, reading, showing and resaving project
 * files, the players and drives listings, and a new project copied into a folder. Each test starts
 * the built tool through the fixture, with private user and shared folders, and compares its exit
 * code, stdout and stderr. Exit code 2 marks a bad command line. Exit code 1 marks a project that
 * cannot be read or an output that cannot be written, reported on exactly one stderr line.
 */
#include "CliFixture.h"

namespace {

TEST_F(CliTest, BadCommandLinesGiveUsageAndExitTwo) {
    // No arguments, an unknown command, show with too few and too many arguments, and resave with
    // one argument.
    const QList<QStringList> cases = {{}, {"frobnicate"}, {"show"}, {"show", "a", "b"}, {"resave", "a"}};
    for (const QStringList& args : cases) {
        const TRun r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.contains("Usage: dnxcopy-cli")) << args.join(' ').toStdString();
        // Usage for a bad command line goes only to stderr.
        EXPECT_TRUE(r.Out.isEmpty());
    }
    // Plain help is a request, not an error: exit 0 on stdout, and it lists every command, resave
    // included.
    const TRun help = Run({"help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains("resave PROJECT OUT"));
}

// "help NAME" and "NAME --help" print the same usage of that command, and nothing else runs.
TEST_F(CliTest, HelpExplainsEachCommand) {
    for (const char* name :
         {"new", "show", "resave", "players", "drives", "plan", "check", "copy", "verify"}) {
        const TRun help = Run({"help", name});
        EXPECT_EQ(help.ExitCode, 0) << name;
        EXPECT_TRUE(help.Out.startsWith(QByteArray("Usage: dnxcopy-cli ") + name)) << help.Out.toStdString();
        EXPECT_TRUE(help.Err.isEmpty()) << name;
        // Both forms must print the same bytes, so the help text has one source per command.
        const TRun asked = Run({name, "--help"});
        EXPECT_EQ(asked.ExitCode, 0) << name;
        EXPECT_EQ(asked.Out, help.Out) << name;
    }
    // The short flag is handled before the arguments are checked: neither the project nor the
    // destination exists, yet verify's usage is printed.
    EXPECT_TRUE(Run({"verify", "-h", "missing.dnxcopy", "nowhere"}).Out.contains("--content"));
}

TEST_F(CliTest, UnreadableProjectGivesOneLineAndExitOne) {
    // Writing a file inside makes folder.dnxcopy a directory, so its name looks like a project but
    // it cannot be read as one.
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
    // The foreign section comes before the options, with an unknown key and legacy keys. In the
    // expected output IncludeEmptySubdirs becomes IncludeEmptyDirs and RudaruzavOffSignal is
    // dropped. VerifyFileMD5=7 comes back as 3, and " .MP3;;WAV , ogg" becomes "mp3;wav;ogg":
    // lowercase, trimmed, dots and empty items gone, joined by ";".
    const QString file = FDir.Write(
        "old.velmo", Bom + Lines({"[Earlier Section]", "Foreign=kept", "", "[VelmoCopy Project Options]",
                                  "ProjectTitle=Old Book", "Unknown=stays here", "IncludeEmptySubdirs=1",
                                  "DeleteExistingFiles=1", "LeaveRootFiles=1", "VerifyFileMD5=7",
                                  "RudaruzavOffSignal=1", "OnlyExts= .MP3;;WAV , ogg", "",
                                  "[VelmoCopy Project Files]", "/src/a/*.* | A\\=first", ""}));
    const TRun r = Run({"show", file});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_FALSE(r.Out.startsWith(Bom));
    // Splitting at '\n' keeps each '\r'. Index 4 is ProjectTitle after the foreign section, its
    // blank line and the options header, and the unknown key stays right after it.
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
    // The files section comes last, its entry kept word for word with its value, followed by one
    // blank line.
    EXPECT_TRUE(r.Out.endsWith("[VelmoCopy Project Files]\r\n/src/a/*.* | A\\=first\r\n\r\n"));
    // Equal counts mean every line break is CRLF.
    EXPECT_EQ(r.Out.count('\n'), r.Out.count("\r\n"));
    // Showing changes nothing on disk.
    EXPECT_FALSE(FDir.Read("old.velmo").contains("IncludeEmptyDirs"));
}

TEST_F(CliTest, ResaveWritesExactlyWhatShowPrints) {
    // The legacy SingleLevelFolders=1 is expected back as MultiLevelFolders=1, and the Notes
    // section after the options must survive.
    const QString source =
        FDir.Write("in.dnxcopy", Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=Tales",
                                              "SingleLevelFolders=1", "", "[Notes]", "Owner=desk 4", ""}));
    const QString out = FDir.File("out/copy.dnxcopy");
    // The output path already holds other content, so the comparison below shows it is replaced,
    // not appended to.
    FDir.Write("out/copy.dnxcopy", "older content");
    const TRun shown = Run({"show", source});
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err.toStdString();
    const TRun r = Run({"resave", source, out});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    // show prints without the BOM, and resave writes the BOM followed by exactly those bytes.
    EXPECT_EQ(FDir.Read("out/copy.dnxcopy"), Bom + shown.Out);
    EXPECT_TRUE(shown.Out.contains("MultiLevelFolders=1\r\n"));
    EXPECT_TRUE(shown.Out.contains("[Notes]\r\nOwner=desk 4\r\n"));
    // Resaving leaves the source file as it was.
    EXPECT_FALSE(FDir.Read("in.dnxcopy").contains("MultiLevelFolders"));
}

TEST_F(CliTest, PlayersListsTheShippedDefinitions) {
    const TRun r = Run({"players"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    const QList<QByteArray> lines = r.Out.split('\n');
    // Each line is tab-separated, and Custom comes first.
    EXPECT_TRUE(lines[0].startsWith("Custom\t"));
    // Each line: code, title, structures.
    for (const QByteArray& line : lines.mid(0, lines.size() - 1))
        EXPECT_EQ(line.count('\t'), 2) << line.toStdString();
}

// With nothing to offer (as on a machine without removable media) one line says so and why.
TEST_F(CliTest, DrivesNeverOffersTheSystemVolumes) {
    const TRun r = Run({"drives"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    // Without removable volumes the tool prints one fixed sentence instead of a table.
    if (!r.Out.startsWith("Mount point")) {
        EXPECT_EQ(r.Out, "No removable drives to offer: no removable volume is mounted (folders and image "
                         "files can be given as destinations instead).\n");
        return;
    }
    const QList<QByteArray> lines = r.Out.split('\n');
    // The header, at least one volume, and the empty element after the final newline.
    EXPECT_GT(lines.size(), 2);
    for (const QByteArray& line : lines.mid(1)) {
        // A volume's mount point is the line's first space-separated field.
        const QByteArray mount = line.split(' ').value(0);
        for (const char* system : {"/", "/boot", "/usr", "/var", "/home"})
            EXPECT_NE(mount, system) << line.toStdString();
    }
}

TEST_F(CliTest, ResaveIntoMissingFolderFails) {
    const QString source =
        FDir.Write("in.dnxcopy", Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=X", ""}));
    // Several missing folders in the output path mean the write fails; they are not created.
    const TRun r = Run({"resave", source, FDir.File("no/such/folder/out.dnxcopy")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.count('\n'), 1);
}

// Relative sources are written relative to the new file: both files plan the same entries.
TEST_F(CliTest, ResaveIntoAnotherFolderPlansTheSameEntries) {
    FDir.Write("a/src/Book/01.mp3", "one");
    FDir.Write("a/src/loose.mp3", "two");
    // The relative sources are resolved against the project's folder a.
    const QString source =
        FDir.Write("a/p.dnxcopy", Bom + Lines({"[VelmoCopy Project Options]", "ProjectTitle=Moved",
                                               "MultiLevelFolders=2", "", "[VelmoCopy Project Files]",
                                               "src/Book | Book\\", "src/loose.mp3 | ", ""}));
    QDir().mkpath(FDir.File("b/c"));
    const QString out = FDir.File("b/c/q.dnxcopy");
    ASSERT_EQ(Run({"resave", source, out}).ExitCode, 0);
    // Written relative to b/c, the same file becomes ../../a/src/loose.mp3.
    EXPECT_TRUE(FDir.Read("b/c/q.dnxcopy").contains("../../a/src/loose.mp3 | "));
    const auto entries = [this](const QString& project) {
        const TRun r = Run({"plan", project, "--export", "-"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        QStringList lines;
        // The source column spells the same file two ways in the two projects. Comparing from the
        // third comma field on tests only what the plans do with it.
        for (const QString& line : QString::fromUtf8(r.Out).split("\r\n", Qt::SkipEmptyParts).mid(1))
            // From the target column on; the source column spells the same file two ways.
            lines << line.section(',', 2);
        return lines;
    };
    const QStringList before = entries(source);
    EXPECT_EQ(before.size(), 2) << before.join('\n').toStdString();
    EXPECT_EQ(entries(out), before);
}

// "new" writes the file the window saves for the same choices; a copy made from it holds the
// tree it was given.
TEST_F(CliTest, NewWritesAProjectThatCopiesItsTree) {
    FDir.Write("music/Book/01 Start.mp3", QByteArray(5000, '1'));
    FDir.Write("music/Book/02 End.mp3", "end");
    FDir.Write("music/Tune.mp3", "tune");
    QDir().mkpath(FDir.File("dest"));
    const QString project = FDir.File("Tales.dnxcopy");
    const TRun made = Run({"new", project, FDir.File("music"), "--title", "Evening Tales", "--player",
                           "custom", "--folder", "Tales"});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    const QString text = QString::fromUtf8(FDir.Read("Tales.dnxcopy"));
    // The decoded BOM comes first, then the options header with the title as its first key.
    EXPECT_TRUE(text.startsWith("\uFEFF[VelmoCopy Project Options]\r\nProjectTitle=Evening Tales\r\n"));
    EXPECT_TRUE(text.contains("\r\nTargetPlayer=Custom\r\n"));
    EXPECT_TRUE(
        text.endsWith("[VelmoCopy Project Files]\r\n" + FDir.File("music") + "/*.* | Tales\\=\r\n\r\n"))
        << text.toStdString();
    // What show prints is what the program saves: the file is exactly in the program's form.
    EXPECT_EQ(Bom + Run({"show", project}).Out, FDir.Read("Tales.dnxcopy"));

    // Without --force, an existing project is not overwritten and the exit code is 1.
    EXPECT_EQ(Run({"new", project, FDir.File("music")}).ExitCode, 1);
    EXPECT_EQ(Run({"new", project, FDir.File("music"), "--force"}).ExitCode, 0);
    // Without --title the title comes from the project file's name, Tales, not from the source
    // folder music. Without --folder the spec's target is the root.
    EXPECT_TRUE(FDir.Read("Tales.dnxcopy").contains("ProjectTitle=Tales\r\n"));
    EXPECT_TRUE(FDir.Read("Tales.dnxcopy").contains("/music/*.* | =\r\n"));

    // Every source file must arrive with identical bytes, the 5000-byte one included.
    const TRun copy = Run({"copy", project, FDir.File("dest")});
    ASSERT_EQ(copy.ExitCode, 0) << copy.Out.toStdString() << copy.Err.toStdString();
    for (const char* name : {"Book/01 Start.mp3", "Book/02 End.mp3", "Tune.mp3"})
        EXPECT_EQ(FDir.Read(QString("dest/") + name), FDir.Read(QString("music/") + name)) << name;
}

} // namespace
